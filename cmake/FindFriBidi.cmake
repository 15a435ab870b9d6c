# FindFriBidi: the FriBidi bidirectional text library, through pkg-config.
# Gives the imported target FriBidi::FriBidi and FriBidi_FOUND, FriBidi_VERSION.
include(${CMAKE_CURRENT_LIST_DIR}/ImportedPkgModule.cmake)
orbel_import_pkg_module(FriBidi fribidi fribidi.h fribidi)
