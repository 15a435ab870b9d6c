# What other programs use, and the Debian packages made of it (cpack -G DEB in a build folder;
# the preset "package" is the Release build they are made from):
#   liborbel0.1   runtime   the shared library (Orbel::Orbel), the accessibility module and the
#                           Wayland backend's module
#   liborbel-dev  dev       headers under include/orbel, the CMake package Orbel, the pkg-config
#                           module orbel, the guide, the examples and the API reference
#   orbel         programs  orbel-demo, orbel-view, orbel-snapshot, the demo's desktop entry,
#                           icon and the manual pages
#
# Sections: headers - library - CMake package - pkg-config - programs - documents - packages
include(CMakePackageConfigHelpers)
set(ORBEL_SUMMARY "Self-painted check box and radio button control with its small class library")

# ---- headers
# The public headers: the control's, the platform layer's and the host session's (what another
# toolkit's glue uses). Not installed: the X11 and Wayland backends' (Xlib stays inside the
# library, libwayland inside the Wayland module, the text libraries inside the text module), the
# modules' interfaces, and the layers below
# the public API (window system, backends, text engine, font and glyph caches, PNG writer, the holder of
# the program-wide objects, the checked opening of files, UTF-8, finding modules), which no
# public header includes.
# The header tests compile every public header, and the install test each one on its own from
# the installed prefix.
set(ORBEL_INTERNAL_HEADERS
  platform/backend/Backend.h platform/backend/BackendChoice.h platform/backend/BackendModule.h platform/backend/ScreenScale.h
  platform/backend/KeySymbols.h
  platform/backend/headless/HeadlessBackend.h platform/backend/host/HostBackend.h platform/core/Files.h platform/core/ProgramObjects.h
  platform/core/Utf8.h platform/core/Modules.h
  platform/graphics/FontMatchCache.h platform/graphics/FontMatching.h platform/graphics/GlyphCache.h
  platform/graphics/CacheFiles.h platform/graphics/GlyphStore.h platform/graphics/TextLibrary.h
  platform/graphics/TextModule.h platform/graphics/Png.h platform/graphics/TextEngine.h
  platform/graphics/VisualOrder.h
  platform/accessibility/BridgeApi.h platform/ui/AccessibilityHost.h platform/ui/AccessibilityWatch.h
  platform/ui/DBusWire.h platform/ui/PointerTracking.h platform/ui/WindowSystem.h)
file(GLOB_RECURSE ORBEL_PUBLIC_HEADERS CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/Orbel/*.h ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/hosts/common/*.h)
list(FILTER ORBEL_PUBLIC_HEADERS EXCLUDE REGEX "^platform/(backend/x11|backend/wayland|a11y|graphics/shaping)/")
list(REMOVE_ITEM ORBEL_PUBLIC_HEADERS ${ORBEL_INTERNAL_HEADERS})

if(NOT ORBEL_INSTALL)
  return()
endif()
foreach(header IN LISTS ORBEL_PUBLIC_HEADERS)
  get_filename_component(dir "${header}" DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbel/${dir} COMPONENT dev)
endforeach()

# ---- library
set(ORBEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orbel)
install(TARGETS orbel_shared EXPORT OrbelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)

# ---- CMake package
install(EXPORT OrbelTargets NAMESPACE Orbel:: DESTINATION ${ORBEL_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/OrbelConfig.cmake.in ${PROJECT_BINARY_DIR}/OrbelConfig.cmake
  INSTALL_DESTINATION ${ORBEL_CMAKE_DIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrbelConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrbelConfig.cmake ${PROJECT_BINARY_DIR}/OrbelConfigVersion.cmake
  cmake/Resources.cmake DESTINATION ${ORBEL_CMAKE_DIR} COMPONENT dev)

# ---- pkg-config
# The public headers include no system library's header, and the shared library names the
# libraries it needs itself: the module needs no Requires. The prefix is found from the .pc
# file's place, so the same file serves every install prefix (and the Debian package).
file(RELATIVE_PATH ORBEL_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/orbel.pc.in ${PROJECT_BINARY_DIR}/orbel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orbel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# ---- programs
set(ORBEL_PROGRAMS orbel-demo orbel-snapshot)
if(TARGET orbel-view)
  list(APPEND ORBEL_PROGRAMS orbel-view)
endif()
install(TARGETS ${ORBEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES app/orbel-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
# The desktop icon is the program's own icon, written as a 32 x 32 PNG by the snapshot tool.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/orbel-demo.png
  COMMAND orbel-snapshot --icon ${PROJECT_BINARY_DIR}/orbel-demo.png
  DEPENDS orbel-snapshot VERBATIM)
add_custom_target(orbel_desktop_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/orbel-demo.png)
install(FILES ${PROJECT_BINARY_DIR}/orbel-demo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
  COMPONENT programs)
# The manual pages, compressed as Debian wants them (gzip -9n: no name or time stamp inside).
find_program(GZIP gzip REQUIRED)
set(pages "")
foreach(program IN LISTS ORBEL_PROGRAMS)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/doc/man/${program}.1 > ${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/man/${program}.1)
  list(APPEND pages ${page})
endforeach()
add_custom_target(orbel_manual_pages ALL DEPENDS ${pages})
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# ---- documents
# Each package's folder under share/doc holds the copyright and the changelog (compressed).
set(ORBEL_DEB_NAMES "runtime liborbel${ORBEL_SOVERSION}" "dev liborbel-dev" "programs orbel")
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/doc/debian/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/debian/changelog)
add_custom_target(orbel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
# Each package's copyright and changelog, in its own doc folder. entries: "component package" pairs.
function(orbel_install_package_docs)
  foreach(entry IN LISTS ARGN)
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 component)
    list(GET entry 1 package)
    install(FILES doc/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endforeach()
endfunction()
orbel_install_package_docs(${ORBEL_DEB_NAMES})
set(ORBEL_DEV_DOC ${CMAKE_INSTALL_DATADIR}/doc/liborbel-dev)
install(FILES doc/guide.md DESTINATION ${ORBEL_DEV_DOC} COMPONENT dev)
install(FILES examples/CMakeLists.txt examples/form_from_file.cpp examples/settings.dfm
  examples/settings_dialog.cpp DESTINATION ${ORBEL_DEV_DOC}/examples COMPONENT dev)
if(ORBEL_INSTALL_REFERENCE)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/doc/html/ DESTINATION ${ORBEL_DEV_DOC}/reference COMPONENT dev)
endif()

# ---- the Qt widget (built when Qt 6 Widgets is found): its library, header, CMake component Qt,
# pkg-config module orbel-qt and Designer plugin, in packages of their own.
if(TARGET orbel_qt)
  install(TARGETS orbel_qt EXPORT OrbelQtTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT qt_runtime NAMELINK_COMPONENT qt_dev)
  install(FILES hosts/qt/OrbelWidget.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbel/hosts/qt COMPONENT qt_dev)
  install(EXPORT OrbelQtTargets NAMESPACE Orbel:: DESTINATION ${ORBEL_CMAKE_DIR} COMPONENT qt_dev)
  configure_file(cmake/orbel-qt.pc.in ${PROJECT_BINARY_DIR}/orbel-qt.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/orbel-qt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT qt_dev)
  install(FILES examples/qt/CMakeLists.txt examples/qt/orbel_qt_demo.cpp
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/liborbel-qt-dev/examples COMPONENT qt_dev)
  if(TARGET orbel_qt_designer)
    install(TARGETS orbel_qt_designer LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/qt6/plugins/designer
      COMPONENT qt_dev)
  endif()
  orbel_install_package_docs("qt_runtime liborbel-qt${ORBEL_SOVERSION}" "qt_dev liborbel-qt-dev")
endif()

# ---- the GTK widget (built when GTK 4 is found): its library, header, CMake component Gtk,
# pkg-config module orbel-gtk and example, in packages of their own.
if(TARGET orbel_gtk)
  install(TARGETS orbel_gtk EXPORT OrbelGtkTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT gtk_runtime NAMELINK_COMPONENT gtk_dev)
  install(FILES hosts/gtk/OrbelGtk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbel/hosts/gtk COMPONENT gtk_dev)
  install(EXPORT OrbelGtkTargets NAMESPACE Orbel:: DESTINATION ${ORBEL_CMAKE_DIR} COMPONENT gtk_dev)
  configure_file(cmake/orbel-gtk.pc.in ${PROJECT_BINARY_DIR}/orbel-gtk.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/orbel-gtk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT gtk_dev)
  install(FILES examples/gtk/CMakeLists.txt examples/gtk/orbel_gtk_demo.cpp
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/liborbel-gtk-dev/examples COMPONENT gtk_dev)
  orbel_install_package_docs("gtk_runtime liborbel-gtk${ORBEL_SOVERSION}" "gtk_dev liborbel-gtk-dev")
endif()

# ---- packages (cpack -G DEB in the build folder)
set(CPACK_PACKAGE_NAME orbel)
set(CPACK_PACKAGE_VENDOR "Orbel developers")
set(CPACK_PACKAGE_CONTACT "Orbel developers <orbel@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev programs)
if(TARGET orbel_qt)
  list(APPEND CPACK_COMPONENTS_ALL qt_runtime qt_dev)
endif()

if(TARGET orbel_gtk)
  list(APPEND CPACK_COMPONENTS_ALL gtk_runtime gtk_dev)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE orbel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The run-time libraries come from dpkg-shlibdeps; the library package says which of its
# versions a program built against it needs (shlibs) and activates ldconfig's trigger.
# Each description's first line is the package's synopsis.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/doc/debian/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebLdconfigTrigger.cmake)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(version "${PROJECT_VERSION}")
# A package's description: the synopsis, the paragraph every package shares, then its own.
function(orbel_deb_description component what holds)
  set(CPACK_DEBIAN_${component}_DESCRIPTION "self-painted check box and radio button control - ${what}
TOrbel is a check box that turns into a radio button, with a gradient colour
style for each state, a hover fade and a shadow popup after every click.
.
${holds}" PARENT_SCOPE)
endfunction()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME liborbel${ORBEL_SOVERSION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "self-painted check box and radio button control - library
TOrbel is a check box that turns into a radio button, with a gradient colour
style for each state, a hover fade and a shadow popup after every click. The
library brings the small class library beneath it: components, forms, a
message loop, timers, fonts, and X11, Wayland and headless window systems.
.
This package holds the shared library, its accessibility module and its
Wayland backend, a module loaded only when a program runs on Wayland.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME liborbel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "liborbel${ORBEL_SOVERSION} (= ${version})")
orbel_deb_description(DEV "development files"
  "This package holds the headers, the CMake package Orbel (target Orbel::Orbel),
the pkg-config module orbel, the guide, the examples and the API reference.")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME orbel)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION x11)
# The programs carry the library's code; the accessibility and Wayland modules come from the
# library package.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "liborbel${ORBEL_SOVERSION} (= ${version})")
orbel_deb_description(PROGRAMS "programs"
  "This package holds the demo program (orbel-demo), the form viewer
orbel-view, which shows a form description and follows its file, and the
snapshot tool orbel-snapshot, which renders a form to a PNG picture.")
set(CPACK_DEBIAN_QT_RUNTIME_PACKAGE_NAME liborbel-qt${ORBEL_SOVERSION})
set(CPACK_DEBIAN_QT_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QT_RUNTIME_PACKAGE_DEPENDS "liborbel${ORBEL_SOVERSION} (= ${version})")
set(CPACK_DEBIAN_QT_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/doc/debian/triggers)
orbel_deb_description(QT_RUNTIME "Qt 6 widget"
  "This package holds the shared library that hosts the control in Qt 6 Widgets
applications.")
set(CPACK_DEBIAN_QT_DEV_PACKAGE_NAME liborbel-qt-dev)
set(CPACK_DEBIAN_QT_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_QT_DEV_PACKAGE_DEPENDS
  "liborbel-qt${ORBEL_SOVERSION} (= ${version}), liborbel-dev (= ${version}), qt6-base-dev")
orbel_deb_description(QT_DEV "Qt 6 development files"
  "This package holds the header of the Qt widget OrbelWidget, the CMake
component Qt (target Orbel::Qt), the pkg-config module orbel-qt, the Qt
Designer plugin that puts the control on the Samples page, and an example.")
set(CPACK_DEBIAN_GTK_RUNTIME_PACKAGE_NAME liborbel-gtk${ORBEL_SOVERSION})
set(CPACK_DEBIAN_GTK_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_GTK_RUNTIME_PACKAGE_DEPENDS "liborbel${ORBEL_SOVERSION} (= ${version})")
set(CPACK_DEBIAN_GTK_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/doc/debian/triggers)
orbel_deb_description(GTK_RUNTIME "GTK 4 widget"
  "This package holds the shared library that hosts the control in GTK 4
applications.")
set(CPACK_DEBIAN_GTK_DEV_PACKAGE_NAME liborbel-gtk-dev)
set(CPACK_DEBIAN_GTK_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_GTK_DEV_PACKAGE_DEPENDS
  "liborbel-gtk${ORBEL_SOVERSION} (= ${version}), liborbel-dev (= ${version}), libgtk-4-dev")
orbel_deb_description(GTK_DEV "GTK 4 development files"
  "This package holds the header of the GTK widget OrbelGtkCheck, the CMake
component Gtk (target Orbel::Gtk), the pkg-config module orbel-gtk and an
example.")
include(CPack)
