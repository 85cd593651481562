// Connecting to the camera, resetting it, ending the connection and sleeping, and the
// enabling, disabling and resetting of the whole interface with the connection.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "colour/colourboundstool.h"
#include "common/errorbox.h"
#include "common/visiblereplot.h"
#include "connection/diagnosticreport.h"
#include "connection/portdialog.h"
#include "connection/trafficdock.h"
#include "globals.h"
#include "portproblems.h"
#include "ui_mainwindow.h"
#include "window/windowpreferences.h"

#include <QLabel>

#include <algorithm>
#include <QMessageBox>

#include <qcustomplot.h>


QList<PortChoice> MainWindow::portChoices() const
{
    // The network cameras that connected before come right after the ports named on the
    // command line, so the last of them can be preselected.
    QList<PortChoice> named = extraPorts;
    for (const QString& port : preferences->settings().recentNetworkPorts()) {
        if (std::none_of(named.begin(), named.end(), [&](const PortChoice& c) { return c.portName == port; }))
            named.append({PortDialog::describeNetworkPort(port), port});
    }
    return PortDialog::orderedChoices(named, portEnumerator());
}

void MainWindow::begin()
{
    if (ui->actionEnd->isEnabled()) {
        const QString title = tr("Reset Error");
        if (!lockGraphicalUserInterface(title))
            return;
        stopStatusPolling();
        if (runTask(title, resetSystemWrapper)) {
            enableGraphicalUserInterace();
        } else {
            disableGraphicalUserInterace();
            closeSerialPort();
        }
        unlockGraphicalUserInterface();
        return;
    }

    const QString title = tr("Begin Error");
    if (!lockGraphicalUserInterface(title))
        return;

    // Ports named on the command line come first and the first of them is preselected;
    // otherwise the port that last connected is.
    AppSettings& settings = preferences->settings();
    const QString preferred = extraPorts.isEmpty() ? settings.lastPort() : extraPorts.first().portName;
    PortDialog dialog([this] { return portChoices(); }, preferred, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.portName().isEmpty()) {
        const QString port = dialog.portName();
        diagnostics->setPort(port);
        connecting = true;
        Tarsic4State->setText(tr("Connecting "));
        showBusy(true);
        QString failure;
        GUIFuture = runOnDevice(openSerialPortWrapper, port, &failure);
        if (waitForGUIFuture() != SUCCESS) {
            connecting = false;
            Tarsic4State->setText(tr("Disconnected "));
            showBusy(false);
            showErrorBox(this, title, failure);
        } else {
            GUIFuture = runWatchedOnDevice(CallProgress::Call{}, beginWrapper);
            GUIResult = waitForGUIFuture();
            noticeLostLine();
            connecting = false;
            if (GUIResult >= 0) {
                settings.setLastPort(port);
                // The reset shows the camera's bounds; those taught meanwhile wait for Apply.
                const ColourBounds::Bounds taught = colourBounds->bounds();
                enableGraphicalUserInterace();
                keepTaughtBounds(taught);
            } else {
                // Told once the window says it is not connected.
                disableGraphicalUserInterace();
                reportFailure(title, [port](int code, const QString&) {
                    return ErrorText{code == ERROR_NOT_RESPONDING ? noAnswerText(port) : QString(), {}};
                });
                closeSerialPort();
            }
        }
    }
    unlockGraphicalUserInterface();
}

void MainWindow::closeSerialPort()
{
    GUIFuture = runOnDevice(closeSerialPortWrapper);
    waitForGUIFuture();
}

void MainWindow::end()
{
    const QString title = tr("End Error");
    if (!lockGraphicalUserInterface(title))
        return;
    stopStatusPolling();
    if (runTask(title, endWrapper)) {
        disableGraphicalUserInterace();
        closeSerialPort();
    }
    unlockGraphicalUserInterface();
}

void MainWindow::sleepLightly()
{
    const std::optional<int> result = runAction(tr("Sleep Lightly Error"), Polling::Stop, sleepLightlyWrapper);
    if (result && *result >= 0)
        resetCameraControlsAfterSleep();
}

void MainWindow::sleepDeeply()
{
    const std::optional<int> result = runAction(tr("Sleep Deeply Error"), Polling::Stop, sleepDeeplyWrapper);
    if (result && *result >= 0)
        resetCameraControlsAfterSleep();
}

void MainWindow::disableGraphicalUserInterace()
{
    Tarsic4Version->setText(tr("Tarsic4 Version 0.00 "));
    Tarsic4State->setText(tr("Disconnected "));
    showPort(QString());
    // A picture from a file can be studied without a camera.
    ui->actionOpen->setEnabled(true);
    setBeginText(tr("&Begin"));
    setConnectedEnabled(false);
    showBusy(false);
    resetGraphicalUserInterace();
    setAxisBackground(QPalette::Disabled);
}

void MainWindow::enableGraphicalUserInterace()
{
    if (runTask(tr("Get Version Error"), getVersionWrapper)) {
        static const QHash<int, QString> versions = {
            {100, QStringLiteral("1.00")}, {101, QStringLiteral("1.01")},
            {102, QStringLiteral("1.02")}, {103, QStringLiteral("1.03")},
        };
        if (versions.contains(GUIResult))
            Tarsic4Version->setText(tr("Tarsic4 Version %1 ").arg(versions.value(GUIResult)));
    }
    Tarsic4State->setText(tr("Connected "));
    showPort(Tarlink.portName());
    ui->actionOpen->setEnabled(true);
    setBeginText(tr("&Reset"));
    setConnectedEnabled(true);
    resetGraphicalUserInterace();
    setAxisBackground(QPalette::Active);
    refreshCardWhenShown();
}

void MainWindow::showPort(const QString& port)
{
    Tarsic4Port->setText(port.isEmpty() ? QString() : port + u' ');
    Tarsic4Port->setVisible(!port.isEmpty());
    setWindowTitle(port.isEmpty() ? tr("Tarsic4GUI") : tr("Tarsic4GUI \u2014 %1").arg(port));
    if (trafficDock)
        trafficDock->setPort(port);
}

void MainWindow::setBeginText(const QString& text)
{
    ui->actionBegin->setText(text);
    ui->actionBegin->setIconText(QString(text).remove(QLatin1Char('&')));
    showShortcutInToolTip(ui->actionBegin);
}

void MainWindow::setConnectedEnabled(bool enabled)
{
    for (QAction* action : {ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply, ui->actionDump_Frame,
                            ui->actionDump_Bitmap, ui->actionSend_Frame, ui->actionSend_Bitmap})
        action->setEnabled(enabled);
    // The Viewing tab works on its picture without a camera; its camera actions are the
    // tool bar's. The plot over time keeps its last readings and its Record button, so that a
    // recording can be ended after the camera went away.
    for (QWidget* page : {ui->trackingGroups, ui->Options, ui->Disk})
        page->setEnabled(enabled);
}

void MainWindow::setAxisBackground(QPalette::ColorGroup group)
{
    QCustomPlot* plot = ui->colorStatisticsView;
    QPixmap background(plot->viewport().size());
    background.fill(QApplication::palette().color(group, QPalette::Base));
    plot->axisRect()->setBackground(background);
    statisticsReplot->replot();
}

void MainWindow::resetGraphicalUserInterace()
{
    // The window's own choices outlive the reset; the camera's settings do not.
    preferences->keepControls();
    resetViewingTab();
    resetTrackingTab();
    resetOptionsTab();
    resetDiskTab();
    preferences->restoreControls();
}
