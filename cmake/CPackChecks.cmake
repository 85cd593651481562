# Read by cpack before it makes each package.
# A Debian package installs into /usr, and its library belongs in the multiarch folder
# (lib/x86_64-linux-gnu), which GNUInstallDirs picks only when the build's prefix is /usr.
# A package from a build for /usr/local would put the library, its CMake package and its
# pkg-config file in /usr/lib instead.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TARSIC4_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR
        "The Debian package is made from a build for /usr, and this build is for "
        "${CPACK_TARSIC4_INSTALL_PREFIX}. Run ./scripts/package, or configure a build with "
        "-DCMAKE_INSTALL_PREFIX=/usr and run cpack -G DEB there.")
endif()
