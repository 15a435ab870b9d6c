# FindFriBidi: the FriBidi bidirectional text library, through pkg-config.
# Gives the imported target FriBidi::FriBidi and FriBidi_FOUND, FriBidi_VERSION.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_FriBidi QUIET fribidi)
endif()
find_path(FriBidi_INCLUDE_DIR fribidi.h HINTS ${PC_FriBidi_INCLUDE_DIRS} PATH_SUFFIXES fribidi)
find_library(FriBidi_LIBRARY NAMES fribidi HINTS ${PC_FriBidi_LIBRARY_DIRS})
set(FriBidi_VERSION ${PC_FriBidi_VERSION})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(FriBidi REQUIRED_VARS FriBidi_LIBRARY FriBidi_INCLUDE_DIR
  VERSION_VAR FriBidi_VERSION)
if(FriBidi_FOUND AND NOT TARGET FriBidi::FriBidi)
  add_library(FriBidi::FriBidi UNKNOWN IMPORTED)
  set_target_properties(FriBidi::FriBidi PROPERTIES
    IMPORTED_LOCATION "${FriBidi_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${FriBidi_INCLUDE_DIR}")
endif()
mark_as_advanced(FriBidi_INCLUDE_DIR FriBidi_LIBRARY)
