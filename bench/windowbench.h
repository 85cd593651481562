#pragma once

#include "window/mainwindow.h"
#include "modalanswerer.h"
#include "simpty.h"

#include <functional>
#include <memory>

class Ui_MainWindow;

// The real window, offscreen, connected to the simulated camera, for bench_window's figures.
// Figures are functions registered by name (WINDOW_BENCH_FIGURES); each prints its
// "NAME VALUE UNIT" lines with report(). Figures run one after the other, each on a window
// and camera of its own, in the order of their names.
class WindowBench
{
public:
    using Figures = std::function<void(WindowBench&)>;
    static bool add(const char* name, Figures figures);
    // Runs every figure, or those whose names are given on the command line.
    static int run(int argc, char** argv);

    // A fresh simulated camera and the window connected to it; the previous ones go away.
    MainWindow& connect(bool paced = true, int firmware = 102);
    MainWindow& connect(const sim::PtySimulator::Options& options);
    MainWindow& window() { return *m_window; }
    Ui_MainWindow* ui() const;
    sim::PtySimulator& simulator() { return *m_simulator; }
    // The window's filling frame (the frame layer's source while a frame arrives).
    ProgressiveFrame& progressiveFrame();
    // Puts the filling frame into the frame layer, as Send Frame does when it starts.
    void showFillingFrame();
    // Runs the window's own redraw of a filling frame.
    void refreshFrame();
    // Answers the window's boxes and file dialogs.
    ModalAnswerer& answers() { return *m_answers; }
    // Processes events until the condition holds (looked at every millisecond); false when
    // the time ran out first.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs);
    // Processes events for this long.
    void spin(int ms);
    void report(const char* name, double value, const char* unit);

private:
    void tearDown();

    std::unique_ptr<ModalAnswerer> m_answers;
    std::unique_ptr<sim::PtySimulator> m_simulator;
    std::unique_ptr<MainWindow> m_window;
};

#define WINDOW_BENCH_FIGURES(name, function) static const bool windowBenchRegistered_##name = WindowBench::add(#name, function)
