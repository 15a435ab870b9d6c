# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS). CPack has the library
# packages' (liborbel's and the hosts' liborbel-qt and liborbel-gtk) postinst and postrm call
# ldconfig; on Debian dpkg's ldconfig trigger does that (the package's triggers file,
# doc/debian/triggers), and maintainer scripts must not. This takes the two scripts out of each
# library package and builds it again with dpkg-deb.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "/liborbel(-[a-z]+)?[0-9.]+_[^/]*\\.deb$")
    continue()
  endif()
  set(dir "${deb}.tree")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${dir}" COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS "${dir}/DEBIAN/triggers")
    message(FATAL_ERROR "${deb} has no ldconfig trigger")
  endif()
  file(REMOVE "${dir}/DEBIAN/postinst" "${dir}/DEBIAN/postrm")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${dir}" "${deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${dir}")
endforeach()
