// Status polling: the Status Control group's readings of the button, the pin inputs and the
// servo positions, refreshed one query at a time while the group is checked.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "common/errorbox.h"
#include "connection/diagnosticreport.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QMessageBox>

namespace {

// A round of the eight readings starts at most this often: twenty readings a second each is
// plenty for a person watching, and it leaves the line and the processor free. The camera
// latches presses and releases, so none is missed between rounds.
constexpr int RoundIntervalMs = 50;

// The order the readings are queried in; the pan servo comes before the tilt servo.
constexpr int CycleLength = 8;
constexpr int Cycle[CycleLength] = {0, 1, 2, 3, 4, 5, 7, 6}; // GB GD GP GR PI TI GPS GTS

} // namespace

int MainWindow::takeStatusRound(StatusRound* round)
{
    round->taken = 0;
    round->stopped = false;
    for (const int query : Cycle) {
        if (round->cancel.load())
            return 0;
        int reading = 0;
        switch (StatusQuery(query)) {
        case GB:
            reading = getButtonStateWrapper();
            break;
        case GD:
            reading = getButtonDurationWrapper();
            break;
        case GP:
            reading = getButtonPressedWrapper();
            break;
        case GR:
            reading = getButtonReleasedWrapper();
            break;
        case PI:
            reading = panInputWrapper();
            break;
        case TI:
            reading = tiltInputWrapper();
            break;
        case GPS:
            reading = getServoPositionWrapper(0);
            break;
        case GTS:
            reading = getServoPositionWrapper(1);
            break;
        }
        if (reading < 0) {
            round->stopped = Tarsic.wasStopped();
            return reading;
        }
        round->readings[round->taken++] = reading;
    }
    return 0;
}

void MainWindow::beginStatusRound()
{
    statusUpdateRRobin = GB;
    statusRoundStarted.start();
    statusRound.cancel = false;
    statusFuture = runOnDevice(takeStatusRound, &statusRound);
    statusQueryInFlight = true;
    statusFutureWatcher.setFuture(statusFuture);
}

QLabel* MainWindow::statusLabel(StatusQuery query) const
{
    switch (query) {
    case GB:
        return ui->userButtonStateValue;
    case GD:
        return ui->userButtonDurationValue;
    case GP:
        return ui->userButtonPressedValue;
    case GR:
        return ui->userButtonReleasedValue;
    case PI:
        return ui->panInputValue;
    case TI:
        return ui->tiltInputValue;
    case GPS:
        return ui->panServoPositionValue;
    case GTS:
        return ui->tiltServoPositionValue;
    }
    return ui->userButtonStateValue;
}

void MainWindow::startStatusRound()
{
    // Polling may have been switched off, or on again with a round of its own, meanwhile.
    if (statusUpdateEnable && !statusQueryInFlight && !closeRequested)
        beginStatusRound();
}

void MainWindow::statusEnable()
{
    if (!lockGraphicalUserInterface(tr("Get Status Update Error"))) {
        // The click has toggled the box already: show again whether polling runs.
        ui->StatusCGroupBox->setChecked(statusUpdateEnable);
        return;
    }
    if (ui->StatusCGroupBox->isChecked()) {
        // One query in flight at most: a chain already running is left alone.
        if (!statusUpdateEnable && !closeRequested) {
            statusUpdateEnable = true;
            beginStatusRound();
        }
        ui->StatusCGroupBox->setChecked(statusUpdateEnable);
    } else {
        stopStatusPolling();
    }
    unlockGraphicalUserInterface();
}

void MainWindow::statusUpdate()
{
    statusQueryInFlight = false;
    // The watcher has reported the future finished, so this does not wait.
    statusResult = statusFuture.result();
    noticeLostLine();
    for (int step = 0; step < statusRound.taken; ++step)
        statusLabel(StatusQuery(Cycle[step]))->setNum(statusRound.readings[step]);
    const bool failed = statusResult < 0;
    if (failed)
        statusUpdateRRobin = StatusQuery(Cycle[statusRound.taken]);

    if (statusUpdateEnable && !failed && !closeRequested) {
        const qint64 wait = RoundIntervalMs - statusRoundStarted.elapsed();
        if (wait > 0) {
            // The next round waits its turn; nothing is in flight meanwhile.
            statusRoundTimer.start(int(wait));
            return;
        }
        beginStatusRound();
        return;
    }
    // The chain ends here: after a failure, on closing, or because a stopper waits.
    if (statusUpdateEnable) {
        statusUpdateEnable = false;
        ui->StatusCGroupBox->setChecked(false);
    }
    statusEventLoop.exit(0);
    if (closeRequested) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // A stop the user pressed meanwhile ended polling; that is no error.
    if (failed && !lineLost && !statusRound.stopped) {
        showErrorBox(this, tr("Get Status Update Error"), errorString(statusResult));
    }
    disconnectWhenFree();
}
