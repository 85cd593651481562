# Colour bounds against the camera's RGB565 steps: pure functions, shared by the window's parts.
add_library(tarsic4colour STATIC colourbounds.h colourbounds.cpp)
target_include_directories(tarsic4colour PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(tarsic4colour PRIVATE -Wall -Wextra)

# The program, tarsic4gui: the window on top of the camera library and the simulated camera.
add_library(tarsic4window STATIC
    mainwindow.h
    mainwindow.cpp
    mainwindow_tasks.cpp
    mainwindow_connection.cpp
    mainwindow_viewing.cpp
    imageviewzoom.h imageviewzoom.cpp
    mainwindow_colourbounds.cpp
    colourboundstool.h colourboundstool.cpp
    colourboundseditor.h colourboundseditor.cpp
    colourplane.h colourplane.cpp
    colourpreview.h colourpreview.cpp
    tunings.h tunings.cpp
    mainwindow_tracking.cpp
    plotbartips.h plotbartips.cpp
    mainwindow_options.cpp
    mainwindow_camera.cpp
    mainwindow_controls.cpp
    mainwindow_trackingsetup.cpp
    settingshapes.h settingshapes.cpp
    mainwindow_status.cpp
    mainwindow_disk.cpp
    mainwindow_explorer.cpp
    mainwindow_entries.cpp
    mainwindow_help.cpp
    wrappers.h wrappers.cpp
    redrawthrottle.h redrawthrottle.cpp
    appsettings.h appsettings.cpp
    windowpreferences.h windowpreferences.cpp
    windowfit.h windowfit.cpp
    trafficdock.h trafficdock.cpp
    diagnosticreport.h diagnosticreport.cpp
    camerafinder.h camerafinder.cpp
    localcopies.h localcopies.cpp
    callprogress.h callprogress.cpp
    progressiveframe.h progressiveframe.cpp
    mainwindow_longcalls.cpp
    mainwindow_lostline.cpp
    liveview.h liveview.cpp
    recorder.h recorder.cpp
    timeplot.h timeplot.cpp
    mainwindow_streams.cpp
    portdialog.h portdialog.cpp
    diskentryitem.h diskentryitem.cpp
)
target_compile_definitions(tarsic4window PRIVATE TARSIC4GUI_VERSION="${PROJECT_VERSION}")
target_include_directories(tarsic4window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarsic4window PUBLIC tarsic4colour tarsic4form tarsic4device Qt6::Widgets Qt6::Concurrent Qt6::SerialPort)
target_compile_options(tarsic4window PRIVATE -Wall -Wextra)

add_executable(tarsic4gui main.cpp)
target_link_libraries(tarsic4gui PRIVATE tarsic4window tarsic4sim)
add_dependencies(tarsic4gui tarsic4docs)
