# FindHarfBuzz: the HarfBuzz text shaping library, through pkg-config.
# Gives the imported target HarfBuzz::HarfBuzz and HarfBuzz_FOUND, HarfBuzz_VERSION.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_HarfBuzz QUIET harfbuzz)
endif()
find_path(HarfBuzz_INCLUDE_DIR hb.h HINTS ${PC_HarfBuzz_INCLUDE_DIRS} PATH_SUFFIXES harfbuzz)
find_library(HarfBuzz_LIBRARY NAMES harfbuzz HINTS ${PC_HarfBuzz_LIBRARY_DIRS})
set(HarfBuzz_VERSION ${PC_HarfBuzz_VERSION})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(HarfBuzz REQUIRED_VARS HarfBuzz_LIBRARY HarfBuzz_INCLUDE_DIR
  VERSION_VAR HarfBuzz_VERSION)
if(HarfBuzz_FOUND AND NOT TARGET HarfBuzz::HarfBuzz)
  add_library(HarfBuzz::HarfBuzz UNKNOWN IMPORTED)
  set_target_properties(HarfBuzz::HarfBuzz PROPERTIES
    IMPORTED_LOCATION "${HarfBuzz_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${HarfBuzz_INCLUDE_DIR}")
endif()
mark_as_advanced(HarfBuzz_INCLUDE_DIR HarfBuzz_LIBRARY)
