# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE). The
# Debian package's dependencies are read from the binary by dpkg-shlibdeps;
# without it cpack would quietly make a package that depends on nothing, so
# it stops here and names the package to install.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT EXISTS "${CPACK_TAMROD_DPKG_SHLIBDEPS}")
  message(FATAL_ERROR "dpkg-shlibdeps was not found, and without it the package would name none of "
                      "the libraries it needs: install it with\n"
                      "  sudo apt-get install dpkg-dev\n"
                      "then configure the build folder again and run cpack.")
endif()
