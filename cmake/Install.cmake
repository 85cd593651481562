# Installing: the three programs, the manual, their manual pages, the client's bash
# completion, the icon and a desktop entry; the camera
# library with its headers, a CMake package (find_package(Tarsic4), Tarsic4::Tarsic4) and a
# pkg-config file (tarsic4). scripts/package makes Debian packages of it (packaging/debian/).
include(CMakePackageConfigHelpers)

install(TARGETS tarsic4gui tarsic4 tarsic4-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual, where the window's Help menu looks for it (see mainwindow_help.cpp).
file(GLOB TARSIC4_MANUAL_PAGES ${CMAKE_SOURCE_DIR}/docs/*.html ${CMAKE_SOURCE_DIR}/docs/*.css
     ${CMAKE_SOURCE_DIR}/docs/*.png)
file(GLOB TARSIC4_MANUAL_ICONS ${CMAKE_SOURCE_DIR}/Icons/*.svg)
install(FILES ${TARSIC4_MANUAL_PAGES} DESTINATION ${TARSIC4_MANUAL_DIR})
install(FILES ${TARSIC4_MANUAL_ICONS} DESTINATION ${TARSIC4_MANUAL_DIR}/icons)
file(RELATIVE_PATH TARSIC4_MANUAL_FROM_BINDIR "/${CMAKE_INSTALL_BINDIR}" "/${TARSIC4_MANUAL_DIR}")
target_compile_definitions(tarsic4window PRIVATE TARSIC4_MANUAL_FROM_BINDIR="${TARSIC4_MANUAL_FROM_BINDIR}")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/example/ DESTINATION ${TARSIC4_DOCDIR}/example)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${TARSIC4_DOCDIR})

# Manual pages, compressed as Debian keeps them, and the client's bash completion (made from
# its table of commands, see cli/completion.cpp).
set(TARSIC4_MAN_PAGES)
foreach(page tarsic4 tarsic4gui tarsic4-sim)
    set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.1)
    set(packed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${packed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND sh -c "gzip -9nc '${source}' > '${packed}'"
                       DEPENDS ${source} VERBATIM)
    list(APPEND TARSIC4_MAN_PAGES ${packed})
endforeach()
add_custom_target(tarsic4-man-pages ALL DEPENDS ${TARSIC4_MAN_PAGES})
install(FILES ${TARSIC4_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARSIC4_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME tarsic4)

install(FILES ${CMAKE_SOURCE_DIR}/Icons/TarsicLogo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tarsic4gui.svg)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarsic4gui.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The library: libtarsic4.so.1 with its headers under tarsic4/.
install(TARGETS tarsic4library tarsic4image EXPORT Tarsic4Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${TARSIC4_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarsic4)

set(TARSIC4_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarsic4)
install(EXPORT Tarsic4Targets NAMESPACE Tarsic4:: DESTINATION ${TARSIC4_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/Tarsic4Config.cmake.in
    ${CMAKE_BINARY_DIR}/Tarsic4Config.cmake INSTALL_DESTINATION ${TARSIC4_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/Tarsic4ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/Tarsic4Config.cmake ${CMAKE_BINARY_DIR}/Tarsic4ConfigVersion.cmake
        DESTINATION ${TARSIC4_CMAKE_DIR})

# pkg-config: found wherever the tree is installed, relative to the .pc file; in /usr (the
# Debian packages) the plain prefix, so that pkg-config leaves out the system's own folders.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(TARSIC4_PC_PREFIX /usr)
else()
    file(RELATIVE_PATH TARSIC4_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
    set(TARSIC4_PC_PREFIX "\${pcfiledir}/${TARSIC4_PC_PREFIX}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/tarsic4.pc.in ${CMAKE_BINARY_DIR}/tarsic4.pc @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/tarsic4-image.pc.in ${CMAKE_BINARY_DIR}/tarsic4-image.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tarsic4.pc ${CMAKE_BINARY_DIR}/tarsic4-image.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# A robot builder's view: install, then build the example against it both ways. Not in
# the sanitizer builds: their library only links into programs built with the same flags.
if(NOT TARSIC4_SANITIZE AND NOT TARSIC4_FUZZ AND NOT TARSIC4_TSAN)
    add_test(NAME install_and_build_example
             COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${CMAKE_SOURCE_DIR}
                     -DWORK=${CMAKE_BINARY_DIR}/install-test -DVERSION=${PROJECT_VERSION} -DPYTHON=${TARSIC4_PYTHON}
                     -P ${CMAKE_SOURCE_DIR}/cmake/InstallTest.cmake)
    set_tests_properties(install_and_build_example PROPERTIES TIMEOUT 300)
endif()

# The Debian packages as scripts/package makes them, checked with lintian. Only where lintian
# and Debian's package tools are installed (they are not among the packages the tests need:
# the packages take a release build of their own).
if(NOT TARSIC4_SANITIZE AND NOT TARSIC4_FUZZ AND NOT TARSIC4_TSAN)
    add_test(NAME debian_packages
             COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/PackageTest.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/package-test)
    # Alone: its build takes every core, which would crowd the tests that pace a camera.
    set_tests_properties(debian_packages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800 RUN_SERIAL TRUE)
endif()
