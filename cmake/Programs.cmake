# orbel_program(target): how the programs we ship are linked. Each choice was measured with
# bench/startup_idle.cpp (first frame, peak memory, mapped libraries):
#   -static-libstdc++ -static-libgcc  the C++ runtime is linked in: two shared libraries fewer to
#                                     map and relocate, and only the parts the program uses
#   --as-needed                       no shared library that no symbol needs
#   --gc-sections                     sections that nothing refers to are left out (the C++
#                                     runtime's archive is built with one section a function)
#   -z pack-relative-relocs           the relocations of the program's own pointers in a compact
#                                     table (DT_RELR) when the linker and C library know it: the
#                                     table the loader reads at every start is a few hundred bytes
#                                     instead of some 40 KiB
# Lazy binding (the linker's default) measured cheaper than -z now: most imported functions are
# never called during a run. Sanitizer builds keep the defaults.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" ORBEL_LINKER_HAS_RELR)
function(orbel_program target)
  if(ORBEL_SANITIZE)
    return()
  endif()
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed LINKER:--gc-sections)
  if(ORBEL_LINKER_HAS_RELR)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
endfunction()

# orbel_module(target file_name SOURCES ... LIBS ...): a module a program loads at run time, in
# lib/orbel beside the library (platform/core/Modules.h finds it there). Linked like the programs
# that load it; the archives' symbols (the C++ runtime's among them) stay inside, so its entry
# point is all it exports, and every symbol it needs comes from the libraries it names (not so in
# a sanitized build, where the program carries the sanitizers' runtime).
function(orbel_module target file_name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${M_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib/orbel
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${M_LIBS})
  orbel_warnings(${target})
  orbel_program(${target})
  target_link_options(${target} PRIVATE LINKER:--exclude-libs,ALL)
  if(NOT ORBEL_SANITIZE)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  if(ORBEL_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orbel COMPONENT runtime)
  endif()
endfunction()
