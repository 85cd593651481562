// The task runner: the interface lock, running a call on the device thread while the
// window goes on handling events, and the result messages.
#include "window/mainwindow.h"

#include "calls/linedrain.h"
#include "common/errorbox.h"
#include "connection/diagnosticreport.h"
#include "globals.h"
#include "resultmessages.h"
#include "ui_mainwindow.h"
#include "window/busylock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>

bool MainWindow::lockGraphicalUserInterface(QString message)
{
    if (TarlinkMutex.tryLock()) {
        showBusy(true);
        lineDrain->giveWay();
        return true;
    }
    // The live view gives way to any other camera action.
    if (endLiveViewFor(sender()))
        return false;
    const QString text = tr("Please wait until the graphical user interface is not busy");
    showErrorBox(this, message, text);
    return false;
}

bool MainWindow::tryLockGraphicalUserInterface()
{
    if (!ui->actionEnd->isEnabled() || !TarlinkMutex.tryLock())
        return false;
    showBusy(true);
    lineDrain->giveWay();
    return true;
}

int MainWindow::waitForGUIFuture()
{
    callProgress->callStarted();
    showStopAvailable(true);
    // The call sees a lost line as it happens, and the window hears of it when the call
    // returns: looking meanwhile would only wake the window four times a second.
    lineCheck->stop();
    GUIFutureWatcher.setFuture(GUIFuture);
    // A loop can also end because the application is quitting; the call must still be
    // waited for, since it writes into this window.
    while (!GUIFuture.isFinished())
        GUIEventLoop.exec();
    lineCheck->start();
    callProgress->callFinished();
    showStopAvailable(false);
    return GUIFuture.result();
}

bool MainWindow::ranGraphicalUserInterface(QString message, const FailureText& text)
{
    GUIResult = waitForGUIFuture();
    noticeLostLine();
    return reportFailure(message, text);
}

bool MainWindow::reportFailure(const QString& message, const FailureText& text)
{
    if (GUIResult >= 0)
        return true;
    // The user asked for it: nothing went wrong.
    if (CallProgress::wasStopped(GUIFuture)) {
        callProgress->showStopped();
        return false;
    }
    // Calls cut short because the window is closing are not the user's concern, and a lost
    // camera gets one box of its own.
    if (!closeRequested && !lineLost) {
        const QString reason = errorString(GUIResult);
        const ErrorText told = text ? text(GUIResult, reason) : ErrorText{};
        showErrorBox(this, message, told.text.isEmpty() ? reason : told.text, told.advice);
    }
    return false;
}

void MainWindow::unlockGraphicalUserInterface()
{
    disconnectIfLineLost();
    ui->actionStop->setEnabled(false);
    showBusy(false);
    TarlinkMutex.unlock();
    if (closeRequested)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    else
        lineDrain->startWhenIdle();
}

void MainWindow::showBusy(bool busy)
{
    // Without a camera there is nothing to be busy with, whatever holds the interface (a box
    // that says the camera was lost, the port dialog).
    const bool camera = ui->actionEnd->isEnabled() || connecting;
    Tarsic4GUIState->setText(busy && camera ? tr("Busy ") : tr("Ready "));
}

QString MainWindow::errorString(int lastError)
{
    const char* message = resultMessage(lastError);
    return message ? tr(message) : QString();
}

void MainWindow::stopStatusPolling()
{
    if (!statusUpdateEnable)
        return;
    statusUpdateEnable = false;
    statusRoundTimer.stop();
    ui->StatusCGroupBox->setChecked(false);
    // statusUpdate() leaves this loop once it has handled the round in flight, which ends
    // after its reading in flight; a stop never waits for a round that is not running.
    if (statusQueryInFlight) {
        statusRound.cancel = true;
        // The action that stops polling waits for it: a stop may cut it short.
        showStopAvailable(true);
        statusEventLoop.exec();
        showStopAvailable(false);
    }
}
