// Connecting to the camera, resetting it, ending the connection and sleeping, and the
// enabling, disabling and resetting of the whole interface with the connection.
#include "mainwindow.h"

#include "diagnosticreport.h"
#include "globals.h"
#include "ui_mainwindow.h"
#include "windowpreferences.h"
#include "wrappers.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>

#include <qcustomplot.h>


// Sorts the names into seven groups, listed one after another: COM, ttyACM, ttyUSB and ttyS with a
// digit, then "cu." names, "tty." names and the rest. The first four are ordered by number, so
// COM9 precedes COM10; the others keep the order of enumeration.
QStringList MainWindow::sortPortNames(const QStringList& enumerated)
{
    static const QRegularExpression numbered[] = {
        QRegularExpression(QStringLiteral("COM\\d")),
        QRegularExpression(QStringLiteral("ttyACM\\d")),
        QRegularExpression(QStringLiteral("ttyUSB\\d")),
        QRegularExpression(QStringLiteral("ttyS\\d")),
    };
    static const QRegularExpression digit(QStringLiteral("\\d"));
    constexpr int Groups = 7;

    struct Port
    {
        QString name;
        int number;
    };
    QList<Port> groups[Groups];
    for (const QString& name : enumerated) {
        int group = 0;
        while (group < 4 && !numbered[group].match(name).hasMatch())
            ++group;
        // Group 4 here means that no pattern matched; a "cu." name stays in it.
        if (group == 4 && !name.startsWith(QLatin1String("cu.")))
            group = name.startsWith(QLatin1String("tty.")) ? 5 : 6;
        int number = 0;
        if (group < 4) {
            bool whole = false;
            // Everything from the first digit on has to be a number: "ttyUSB12" gives 12, while a
            // name with text after its digits, or a number too large for an int, counts as 0.
            number = name.mid(int(digit.match(name).capturedStart())).toInt(&whole, 10);
            if (!whole)
                number = 0;
        }
        groups[group].append({name, number});
    }

    QStringList sorted;
    for (int group = 0; group < Groups; ++group) {
        QList<Port>& ports = groups[group];
        if (group < 4) {
            // Of two equal numbers, the one enumerated later comes first.
            std::reverse(ports.begin(), ports.end());
            // A stable sort keeps the reversed order among equal numbers.
            std::stable_sort(ports.begin(), ports.end(),
                             [](const Port& a, const Port& b) { return a.number < b.number; });
        }
        for (const Port& port : ports)
            sorted.append(port.name);
    }
    return sorted;
}

// Serves as both Begin and Reset. The End action is enabled only while connected, so its state
// decides which of the two this is. Both paths hold the interface lock throughout and give it back
// at the end.
void MainWindow::begin()
{
    if (ui->actionEnd->isEnabled()) {
        const QString title = tr("Reset Error");
        if (!lockGraphicalUserInterface(title))
            return;
        // Polling stops before the reset is sent; a failed reset ends in the disconnected state
        // with the port closed.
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

    QStringList enumerated = portEnumerator();
    QStringList items;
    QHash<QString, QString> portOfItem;
    // Preselected extra ports go first under their own text, and as the dialog starts on entry 0,
    // the first of them is the default. The others are sorted in among the enumerated ports by
    // name.
    for (const ExtraPort& port : std::as_const(extraPorts)) {
        if (port.preselect) {
            items.append(port.text);
            portOfItem.insert(port.text, port.portName);
        } else {
            enumerated.append(port.portName);
        }
    }
    items += sortPortNames(enumerated);

    if (items.isEmpty()) {
        QMessageBox::critical(this, title, tr("No Serial Ports found"), QMessageBox::Ok);
    } else {
        bool chosen = false;
        const QString item = QInputDialog::getItem(
            this, tr("Select a Serial Port"), tr("Available Ports"), items, 0, false, &chosen,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        if (chosen) {
            // An extra port's text is turned back into its port name; an item not in the table is
            // itself the name.
            const QString port = portOfItem.value(item, item);
            diagnostics->setPort(port);
            GUIFuture = runOnDevice(openSerialPortWrapper, port);
            // A port that did not open needs no closing. Once it is open, a failed begin has to
            // close it again, or it would stay taken while the window shows "Disconnected".
            if (waitForGUIFuture() != SUCCESS) {
                QMessageBox::critical(this, title, tr("Unable to open Selected Serial Port"), QMessageBox::Ok);
            } else if (runTask(title, beginWrapper)) {
                enableGraphicalUserInterace();
            } else {
                disableGraphicalUserInterace();
                closeSerialPort();
            }
        }
    }
    unlockGraphicalUserInterface();
}

void MainWindow::closeSerialPort()
{
    GUIFuture = runOnDevice(closeSerialPortWrapper);
    // Waits for the close to finish, so that the port is not still in use when the caller goes on;
    // the result is not looked at.
    waitForGUIFuture();
}

void MainWindow::end()
{
    const QString title = tr("End Error");
    if (!lockGraphicalUserInterface(title))
        return;
    stopStatusPolling();
    // When the camera does not confirm the end, the port stays open and the interface connected,
    // so the user can try End or Reset again. Polling has stopped by then.
    if (runTask(title, endWrapper)) {
        disableGraphicalUserInterace();
        closeSerialPort();
    }
    unlockGraphicalUserInterface();
}

void MainWindow::sleepLightly()
{
    const std::optional<int> result = runAction(tr("Sleep Lightly Error"), Polling::Stop, sleepLightlyWrapper);
    // No value or a negative one means that the sleep did not take place, and the controls keep
    // their settings.
    if (result && *result >= 0)
        resetCameraControlsAfterSleep();
}

void MainWindow::sleepDeeply()
{
    const std::optional<int> result = runAction(tr("Sleep Deeply Error"), Polling::Stop, sleepDeeplyWrapper);
    if (result && *result >= 0)
        resetCameraControlsAfterSleep();
}

// Puts the window into its disconnected state. It does not touch the port, which the callers here
// close afterwards.
void MainWindow::disableGraphicalUserInterace()
{
    Tarsic4Version->setText(tr("Tarsic4 Version 0.00 "));
    Tarsic4State->setText(tr("Disconnected "));
    ui->actionOpen->setEnabled(false);
    setBeginText(tr("Begin"));
    setConnectedEnabled(false);
    resetGraphicalUserInterace();
    setAxisBackground(QPalette::Disabled);
}

// Puts the window into its connected state, first asking the camera for its version. That is
// itself a device task, so the port has to be open and the begin or reset done.
void MainWindow::enableGraphicalUserInterace()
{
    if (runTask(tr("Get Version Error"), getVersionWrapper)) {
        static const QHash<int, QString> versions = {
            {100, QStringLiteral("1.00")}, {101, QStringLiteral("1.01")},
            {102, QStringLiteral("1.02")}, {103, QStringLiteral("1.03")},
        };
        // A result of 102 shows as 1.02. A failed query or an unlisted number leaves the label as
        // it was and does not hold up the rest.
        if (versions.contains(GUIResult))
            Tarsic4Version->setText(tr("Tarsic4 Version %1 ").arg(versions.value(GUIResult)));
    }
    Tarsic4State->setText(tr("Connected "));
    ui->actionOpen->setEnabled(true);
    setBeginText(tr("Reset"));
    setConnectedEnabled(true);
    resetGraphicalUserInterace();
    setAxisBackground(QPalette::Active);
}

void MainWindow::setBeginText(const QString& text)
{
    ui->actionBegin->setText(text);
    ui->actionBegin->setIconText(text);
    // Comes after the texts are set, so the tool tip is built for the new name.
    showShortcutInToolTip(ui->actionBegin);
}

// The Begin action is left out because it stays usable in both states. Enabling End here is also
// what makes begin() act as a reset from then on.
void MainWindow::setConnectedEnabled(bool enabled)
{
    for (QAction* action : {ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply, ui->actionDump_Frame,
                            ui->actionDump_Bitmap, ui->actionSend_Frame, ui->actionSend_Bitmap})
        action->setEnabled(enabled);
    for (QWidget* page : {ui->Viewing, ui->Tracking, ui->Options, ui->Disk})
        page->setEnabled(enabled);
}

void MainWindow::setAxisBackground(QPalette::ColorGroup group)
{
    QCustomPlot* plot = ui->colorStatisticsView;
    QPixmap background(plot->viewport().size());
    background.fill(QApplication::palette().color(group, QPalette::Base));
    plot->axisRect()->setBackground(background);
    // The new background is drawn only with a replot.
    plot->replot();
}

void MainWindow::resetGraphicalUserInterace()
{
    // The window's own choices outlive the reset; the camera's settings do not.
    preferences->keepControls();
    // The four resets stand between keeping and restoring the window's choices; one placed outside
    // that pair would lose them or undo their return.
    resetViewingTab();
    resetTrackingTab();
    resetOptionsTab();
    resetDiskTab();
    preferences->restoreControls();
}
