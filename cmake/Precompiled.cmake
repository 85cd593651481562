# Precompiled headers. Most of a build's time goes into parsing the same Qt headers again for
# every file (about ten seconds a file for the window's); here they are parsed once per target,
# or once for a group of targets that compile alike (the tests of a folder with the same
# libraries), and the rest load the result. Included at the end of the top CMakeLists.txt,
# when every target has its sources. TARSIC4_PCH=OFF builds without them, which also shows a
# file that leans on a header it does not include itself.
option(TARSIC4_PCH "Precompile the Qt and standard headers most files include" ON)

# What most files include, by the libraries a target can see.
set(TARSIC4_PCH_CORE
    <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstring> <functional> <memory> <optional>
    <thread> <vector>
    <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList>
    <QMutex> <QObject> <QRegularExpression> <QString> <QStringList> <QThread> <QTimer>)
set(TARSIC4_PCH_GUI <QColor> <QImage> <QPainter>)
set(TARSIC4_PCH_WIDGETS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QFileDialog>
    <QGraphicsPixmapItem> <QGraphicsView> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit>
    <QMainWindow> <QMessageBox> <QPushButton> <QScrollArea> <QSpinBox> <QStatusBar> <QTabWidget>
    <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(TARSIC4_PCH_PLOT <qcustomplot.h>)
set(TARSIC4_PCH_TEST <QSignalSpy> <QTemporaryDir> <QTest>)

# Every library a target links, directly or through others, into the variable named by out.
function(tarsic4_pch_closure target out)
    set(seen)
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo item)
        # Only the names inside the generator expressions that keep them.
        string(REGEX REPLACE "^\\$<(LINK_ONLY|BUILD_INTERFACE):(.*)>$" "\\2" item "${item}")
        if(item MATCHES "\\$<" OR NOT TARGET "${item}" OR item IN_LIST seen)
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        list(APPEND seen ${item})
        get_target_property(imported ${item} IMPORTED)
        get_target_property(type ${item} TYPE)
        set(props INTERFACE_LINK_LIBRARIES)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND props LINK_LIBRARIES)
        endif()
        foreach(prop ${props})
            get_target_property(libs ${item} ${prop})
            if(libs)
                list(APPEND todo ${libs})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The headers for a target, by what it links; empty for a target without Qt.
function(tarsic4_pch_headers target out)
    tarsic4_pch_closure(${target} libs)
    set(headers)
    if("Qt6::Core" IN_LIST libs)
        list(APPEND headers ${TARSIC4_PCH_CORE})
        if("Qt6::Gui" IN_LIST libs)
            list(APPEND headers ${TARSIC4_PCH_GUI})
        endif()
        if("Qt6::Widgets" IN_LIST libs)
            list(APPEND headers ${TARSIC4_PCH_WIDGETS})
        endif()
        if("QCustomPlotQt6::QCustomPlotQt6" IN_LIST libs)
            list(APPEND headers ${TARSIC4_PCH_PLOT})
        endif()
        if("Qt6::Test" IN_LIST libs)
            list(APPEND headers ${TARSIC4_PCH_TEST})
        endif()
    endif()
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The targets of a folder and its subfolders that compile C++ files of their own.
function(tarsic4_pch_targets dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        tarsic4_pch_targets(${subdir} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Targets in one folder whose own settings are the same compile alike, so they share one
# precompiled header: the first makes it, the others reuse it. Making one takes about as long
# as compiling a file of the window and saves a second or two on each file that loads it, and
# it is large (a few hundred megabytes), so a group gets one only when it compiles many files.
function(tarsic4_precompile_headers)
    if(NOT TARSIC4_PCH)
        return()
    endif()
    tarsic4_pch_targets(${CMAKE_SOURCE_DIR} targets)
    set(keys)
    foreach(target ${targets})
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources files)
        if(files EQUAL 0)
            continue()
        endif()
        set(key)
        foreach(prop SOURCE_DIR LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS
                POSITION_INDEPENDENT_CODE CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
            get_target_property(value ${target} ${prop})
            string(APPEND key "${prop}=${value};")
        endforeach()
        string(MD5 key "${key}")
        list(APPEND keys ${key})
        list(APPEND members_${key} ${target})
        if(NOT DEFINED files_${key})
            set(files_${key} 0)
        endif()
        math(EXPR files_${key} "${files_${key}} + ${files}")
    endforeach()
    list(REMOVE_DUPLICATES keys)
    foreach(key ${keys})
        set(members ${members_${key}})
        if(files_${key} LESS 10)
            continue()
        endif()
        list(POP_FRONT members first)
        tarsic4_pch_headers(${first} headers)
        if(NOT headers)
            continue()
        endif()
        target_precompile_headers(${first} PRIVATE ${headers})
        foreach(target ${members})
            target_precompile_headers(${target} REUSE_FROM ${first})
        endforeach()
        # A header the compiler turns down is parsed as text: right, but slow; say so.
        foreach(target ${first} ${members})
            target_compile_options(${target} PRIVATE -Winvalid-pch)
        endforeach()
    endforeach()
endfunction()

tarsic4_precompile_headers()
