#pragma once

#include "common/appsettings.h"

class QMainWindow;
class Ui_MainWindow;

// The window's own choices kept between runs: the image resolutions and opacities, the
// histogram's channel and bins, the tracking ranges, and the window's geometry and tab.
// The controls show the remembered choices after every reset of the interface, so
// connecting to the camera keeps them.
class WindowPreferences
{
public:
    explicit WindowPreferences(Ui_MainWindow* ui);

    // Puts the remembered choices into their controls.
    void restoreControls();
    // Remembers what the controls show now. Nothing is written before the first restore, so
    // the form's own values never replace what was remembered.
    void keepControls();

    // The current tab, and the geometry, tool bars and docks, as the window last closed.
    // False when no geometry was remembered.
    bool restoreWindow(QMainWindow* window);
    void keepWindow(const QMainWindow* window);

    AppSettings& settings() { return m_settings; }

private:
    Ui_MainWindow* ui;
    AppSettings m_settings;
    bool m_restored = false;
};
