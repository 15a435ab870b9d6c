# What other programs use: the libraries as the CMake package Orbel (target Orbel::Orbel) and the
# pkg-config module orbel, the public headers under include/orbel with their paths in the tree,
# the programs with the demo's desktop entry and icon, and a Debian package of all of it.
#
# Sections: libraries - system libraries - headers - CMake package - pkg-config - programs -
# Debian package
include(CMakePackageConfigHelpers)
set(ORBEL_SUMMARY "Self-painted check box and radio button control with its small class library for X11")

# ---- libraries
# Every installed library, in link order (a library before the ones it uses). A library that an
# installed one links but that is missing here makes install(EXPORT) fail at configure time.
set(ORBEL_LIBRARIES orbel platform_ui platform_window platform_backend_choice platform_backend_headless
  platform_backend_scale platform_graphics platform_core)
if(ORBEL_WITH_X11)
  list(INSERT ORBEL_LIBRARIES 4 platform_backend_x11)
endif()

set(ORBEL_SOVERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
set(ORBEL_PC_LIBS "")
foreach(lib IN LISTS ORBEL_LIBRARIES)
  # Files carry the project's name (liborbel-ui.a, not libplatform_ui.a); the CMake names are
  # Orbel::platform_ui etc., and Orbel::Orbel is the control with everything below it.
  string(REGEX REPLACE "^platform_(backend_)?" "orbel-" file_name "${lib}")
  set_target_properties(${lib} PROPERTIES
    OUTPUT_NAME ${file_name}
    POSITION_INDEPENDENT_CODE ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${ORBEL_SOVERSION}
    INSTALL_RPATH "$ORIGIN")
  string(APPEND ORBEL_PC_LIBS " -l${file_name}")
endforeach()
set_target_properties(orbel PROPERTIES EXPORT_NAME Orbel)

# The public headers: the control's and the platform layer's (the accessibility bridge's
# interface to the program included), without the X11 backend's (Xlib stays inside the
# library). The header tests include every one of them.
file(GLOB_RECURSE ORBEL_PUBLIC_HEADERS CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/Orbel/*.h ${PROJECT_SOURCE_DIR}/platform/*.h)
list(FILTER ORBEL_PUBLIC_HEADERS EXCLUDE REGEX "^platform/(backend/x11|a11y)/")

if(NOT ORBEL_INSTALL)
  return()
endif()

set(ORBEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orbel)
install(TARGETS ${ORBEL_LIBRARIES} EXPORT OrbelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# ---- system libraries
# Each: the CMake package that finds it, the pkg-config module, the Debian development package.
set(ORBEL_SYSTEM_DEPS
  "Fontconfig fontconfig libfontconfig-dev"
  "Freetype freetype2 libfreetype-dev"
  "HarfBuzz harfbuzz libharfbuzz-dev"
  "FriBidi fribidi libfribidi-dev"
  "PNG libpng libpng-dev")
if(ORBEL_WITH_X11)
  list(APPEND ORBEL_SYSTEM_DEPS "X11 x11 libx11-dev" "X11 xext libxext-dev")
endif()
set(ORBEL_FIND_DEPENDENCIES "")
set(ORBEL_PC_REQUIRES "")
set(ORBEL_DEB_DEPENDS "")
foreach(dep IN LISTS ORBEL_SYSTEM_DEPS)
  string(REPLACE " " ";" dep "${dep}")
  list(GET dep 0 cmake_name)
  list(GET dep 1 pc_name)
  list(GET dep 2 deb_name)
  if(NOT ORBEL_FIND_DEPENDENCIES MATCHES "find_dependency\\(${cmake_name}\\)")
    string(APPEND ORBEL_FIND_DEPENDENCIES "find_dependency(${cmake_name})\n")
  endif()
  list(APPEND ORBEL_PC_REQUIRES ${pc_name})
  list(APPEND ORBEL_DEB_DEPENDS ${deb_name})
endforeach()
list(JOIN ORBEL_PC_REQUIRES " " ORBEL_PC_REQUIRES)
list(JOIN ORBEL_DEB_DEPENDS ", " ORBEL_DEB_DEPENDS)

# ---- headers
foreach(header IN LISTS ORBEL_PUBLIC_HEADERS)
  get_filename_component(dir "${header}" DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbel/${dir})
endforeach()

# ---- CMake package
install(EXPORT OrbelTargets NAMESPACE Orbel:: DESTINATION ${ORBEL_CMAKE_DIR})
configure_package_config_file(cmake/OrbelConfig.cmake.in ${PROJECT_BINARY_DIR}/OrbelConfig.cmake
  INSTALL_DESTINATION ${ORBEL_CMAKE_DIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrbelConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrbelConfig.cmake ${PROJECT_BINARY_DIR}/OrbelConfigVersion.cmake
  cmake/FindHarfBuzz.cmake cmake/FindFriBidi.cmake cmake/ImportedPkgModule.cmake cmake/Resources.cmake
  DESTINATION ${ORBEL_CMAKE_DIR})

# ---- pkg-config
# Static libraries need the system libraries on every link line (Requires); shared ones only
# when the program builds (Requires.private). The prefix is found from the .pc file's place, so
# the same file serves every install prefix (and the Debian package).
if(BUILD_SHARED_LIBS)
  set(ORBEL_PC_REQUIRES_FIELD "Requires.private")
else()
  set(ORBEL_PC_REQUIRES_FIELD "Requires")
endif()
file(RELATIVE_PATH ORBEL_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/orbel.pc.in ${PROJECT_BINARY_DIR}/orbel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orbel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# ---- programs
set(ORBEL_PROGRAMS orbel-demo orbel-snapshot)
if(TARGET orbel-view)
  list(APPEND ORBEL_PROGRAMS orbel-view)
endif()
if(BUILD_SHARED_LIBS)
  set_target_properties(${ORBEL_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()
install(TARGETS ${ORBEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES app/orbel-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The desktop icon is the program's own icon, written as a 32 x 32 PNG by the snapshot tool.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/orbel-demo.png
  COMMAND orbel-snapshot --icon ${PROJECT_BINARY_DIR}/orbel-demo.png
  DEPENDS orbel-snapshot VERBATIM)
add_custom_target(orbel_desktop_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/orbel-demo.png)
install(FILES ${PROJECT_BINARY_DIR}/orbel-demo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# ---- Debian package (cpack -G DEB in the build folder)
set(CPACK_PACKAGE_NAME orbel)
set(CPACK_PACKAGE_VENDOR "Orbel developers")
set(CPACK_PACKAGE_CONTACT "Orbel developers <orbel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ORBEL_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION
  "The TOrbel control (gradient colour styles, hover fade, shadow popup), the class library and window layer beneath it, as libraries with headers, a CMake package and a pkg-config module; the demo, the snapshot tool and the form viewer.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# The programs' run-time libraries come from dpkg-shlibdeps; building against the headers, the
# CMake package or the .pc file needs the system libraries' development packages as well.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ORBEL_DEB_DEPENDS}")
if(BUILD_SHARED_LIBS)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
  foreach(lib IN LISTS ORBEL_LIBRARIES)
    get_target_property(dir ${lib} BINARY_DIR)
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${dir}")
  endforeach()
endif()
include(CPack)
