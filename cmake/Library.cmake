# The library programs link: one shared library, liborbel.so.MAJOR.MINOR (SONAME), made of the
# objects of the layers' archives (the control, ui, window, backends, graphics, core); the
# Wayland backend is a module beside it (lib/orbel), loaded when a program runs on Wayland. Every
# source is compiled with hidden visibility and the public headers mark their declarations for
# export (platform/core/Export.h), so the library exports the public API and nothing else. The
# layers stay static archives of the build: the tests reach inside them, and the programs we
# ship link them directly (they use the window layer, which is not public).
# Orbel::Orbel is this library, in the tree, as a subproject and from the installed package.
set(ORBEL_LAYERS orbel_host orbel platform_ui platform_window platform_backend_choice platform_backend_headless
  platform_backend_host platform_backend_scale platform_graphics platform_core)
if(ORBEL_WITH_X11)
  list(INSERT ORBEL_LAYERS 5 platform_backend_x11)
endif()
list(INSERT ORBEL_LAYERS 4 platform_backend_keys)
# Before 1.0 a minor version may change the interface: the SONAME carries both numbers.
set(ORBEL_SOVERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")

set(objects "")
foreach(layer IN LISTS ORBEL_LAYERS)
  list(APPEND objects $<TARGET_OBJECTS:${layer}>)
  # Files carry the project's name (liborbel-ui.a, not libplatform_ui.a).
  string(REGEX REPLACE "^platform_(backend_)?" "orbel-" file_name "${layer}")
  if(layer STREQUAL "orbel")
    set(file_name orbel-control)
  elseif(layer STREQUAL "orbel_host")
    set(file_name orbel-host-session)
  endif()
  set_target_properties(${layer} PROPERTIES OUTPUT_NAME ${file_name} POSITION_INDEPENDENT_CODE ON)
endforeach()
add_library(orbel_shared SHARED ${objects})
add_library(Orbel::Orbel ALIAS orbel_shared)
# The layers' archives add nothing the objects have not brought; they bring the system libraries.
target_link_libraries(orbel_shared PRIVATE ${ORBEL_LAYERS})
target_include_directories(orbel_shared INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/orbel>)
target_compile_features(orbel_shared INTERFACE cxx_std_20)
# The accessibility module lies in lib/orbel beside the library, in the build as installed.
set_target_properties(orbel_shared PROPERTIES
  OUTPUT_NAME orbel
  EXPORT_NAME Orbel
  VERSION ${PROJECT_VERSION}
  SOVERSION ${ORBEL_SOVERSION}
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# Every symbol the objects need is defined in the library or in the libraries it names. Not so in
# a sanitized build: clang puts the sanitizers' runtime into the program, not into a library.
target_link_options(orbel_shared PRIVATE LINKER:--as-needed)
if(NOT ORBEL_SANITIZE)
  target_link_options(orbel_shared PRIVATE LINKER:--no-undefined)
endif()
