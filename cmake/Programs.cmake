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
