// Status polling: the Status Control group's readings of the button, the pin inputs and the
// servo positions, refreshed one query at a time while the group is checked.
#include "mainwindow.h"

#include "ui_mainwindow.h"

// Status polling arrives with its own behaviour.
void MainWindow::statusEnable() {}
void MainWindow::statusUpdate() {}
