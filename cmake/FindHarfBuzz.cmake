# FindHarfBuzz: the HarfBuzz text shaping library, through pkg-config.
# Gives the imported target HarfBuzz::HarfBuzz and HarfBuzz_FOUND, HarfBuzz_VERSION.
include(${CMAKE_CURRENT_LIST_DIR}/ImportedPkgModule.cmake)
orbel_import_pkg_module(HarfBuzz harfbuzz hb.h harfbuzz)
