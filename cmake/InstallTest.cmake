# Installs the build into a fresh prefix, builds the manual's example against it (with the
# CMake package and with pkg-config) and runs both builds against the installed simulated camera.
# cmake -DBUILD=dir -DSOURCE=dir -DWORK=dir -DVERSION=x.y.z [-DPYTHON=python] -P InstallTest.cmake
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

# The manual shows the example as it is built here.
file(READ ${SOURCE}/docs/library.html page)
string(FIND "${page}" "<pre>\n" start)
string(FIND "${page}" "</pre>" end)
math(EXPR start "${start} + 6")
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${page}" ${start} ${length} shown)
string(REPLACE "&lt;" "<" shown "${shown}")
string(REPLACE "&gt;" ">" shown "${shown}")
string(REPLACE "&amp;" "&" shown "${shown}")
file(READ ${SOURCE}/docs/example/main.cpp source)
if(NOT shown STREQUAL source)
    message(FATAL_ERROR "docs/library.html does not show docs/example/main.cpp as it is")
endif()

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(file bin/tarsic4gui bin/tarsic4 bin/tarsic4-sim share/applications/tarsic4gui.desktop
             share/icons/hicolor/scalable/apps/tarsic4gui.svg share/tarsic4gui/manual/index.html
             include/tarsic4/globals.h include/tarsic4/tarsic4_version.h share/man/man1/tarsic4.1.gz
             share/man/man1/tarsic4gui.1.gz share/man/man1/tarsic4-sim.1.gz
             share/bash-completion/completions/tarsic4)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Only the library's interface: not its insides, the tests' stream or the window's lock.
foreach(file memorystream.h serialstream.h networkstream.h rfc2217.h busylock.h)
    if(EXISTS ${prefix}/include/tarsic4/${file})
        message(FATAL_ERROR "installed, though not part of the library's interface: ${file}")
    endif()
endforeach()
file(GLOB_RECURSE archives ${prefix}/*.a)
if(archives)
    message(FATAL_ERROR "a static library is installed: ${archives}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE}/docs/example -B ${WORK}/example -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/example)

file(GLOB pcdir LIST_DIRECTORIES true ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcdir} pkg-config --cflags --libs tarsic4)
string(STRIP "${out}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
# The library is not in a folder the loader searches; a build for /usr needs no rpath.
get_filename_component(libdir ${pcdir} DIRECTORY)
run(c++ -std=c++17 ${SOURCE}/docs/example/main.cpp -o ${WORK}/redfinder-pc ${flags} -Wl,-rpath,${libdir})

# Each installed header compiles on its own and twice over, and none puts a name outside the
# namespace: a program's own SUCCESS, Tarsic4 or Tarsic stay its own.
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcdir} pkg-config --cflags tarsic4-image)
string(STRIP "${out}" imageflags)
separate_arguments(imageflags UNIX_COMMAND "${imageflags}")
file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/tarsic4/*.h)
set(units)
foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} unit)
    file(WRITE ${WORK}/headers/${unit}.cpp
         "enum { SUCCESS = 42, ERROR_INVALID_CALL = 43 };\n"
         "struct Tarsic4 {};\nstruct Tarsic4_image_data_t {};\nstruct LinkPort {};\n"
         "int Tarsic, Tarlink, TarsicMutex, TarlinkMutex;\n"
         "#include <${header}>\n#include <${header}>\n")
    list(APPEND units ${WORK}/headers/${unit}.cpp)
endforeach()
run(c++ -std=c++17 -fsyntax-only ${imageflags} ${units})

# The headers and the library name the project's version.
file(WRITE ${WORK}/version.cpp "#include <tarsic4/tarsic4_version.h>\n#include <cstdio>\n"
     "int main() { std::printf(\"%s %s %d\", tarsic4::libraryVersion(), TARSIC4_VERSION_STRING,\n"
     "                         tarsic4::libraryVersionNumber() == TARSIC4_VERSION); }\n")
run(c++ -std=c++17 ${WORK}/version.cpp -o ${WORK}/version ${flags} -Wl,-rpath,${libdir})
run(${WORK}/version)
if(NOT out STREQUAL "${VERSION} ${VERSION} 1")
    message(FATAL_ERROR "the installed library and headers say version '${out}', not ${VERSION}")
endif()

# Both builds find the simulated camera's red ball, and say why when they cannot.
run(sh ${SOURCE}/cmake/RunExample.sh ${prefix}/bin/tarsic4-sim ${WORK} ${WORK}/example/redfinder ${WORK}/redfinder-pc)

# The Python module, when it was built, imports from where it was installed, with the
# installed camera library, and runs against the installed simulated camera.
if(PYTHON)
    file(GLOB_RECURSE modules ${prefix}/lib/*/_core*.so)
    if(NOT modules)
        message(FATAL_ERROR "the Python module is not installed")
    endif()
    list(GET modules 0 module)
    get_filename_component(package ${module} DIRECTORY)
    get_filename_component(site ${package} DIRECTORY)
    file(WRITE ${WORK}/try.py "import tarsic4\n"
         "with tarsic4.Simulator(paced=False) as s, tarsic4.Camera(s.port) as c:\n"
         "    print(tarsic4.__file__, c.version, c.frame(80, 60).shape)\n")
    run(${CMAKE_COMMAND} -E env PYTHONPATH=${site} ${PYTHON} ${WORK}/try.py)
    if(NOT out MATCHES "^${site}/tarsic4/__init__.py 1.02 \\(60, 80, 3\\)")
        message(FATAL_ERROR "the installed Python module did not work: ${out}")
    endif()
endif()
