// A lost camera: the port reported a hang-up or an error (adapter unplugged, line closed).
// Every call's end notes it; the window then disconnects once, with one box, as soon as the
// interface is free, instead of one failure box per call that was still on its way.
#include "window/mainwindow.h"

#include "common/errorbox.h"
#include "connection/diagnosticreport.h"
#include "globals.h"
#include "networkstream.h"
#include "ui_mainwindow.h"
#include "window/busylock.h"

#include <QLabel>
#include <QMessageBox>

void MainWindow::noticeLostLine()
{
    // The flag stays up until the port is opened again; one box for each loss.
    if (!Tarsic.lineLost()) {
        lostLineReported = false;
        return;
    }
    if (!lostLineReported)
        lineLost = true;
}

bool MainWindow::disconnectIfLineLost()
{
    if (!lineLost)
        return false;
    lineLost = false;
    lostLineReported = true;
    const QString port = Tarlink.portName();
    stopStatusPolling();
    if (ui->actionEnd->isEnabled())
        disableGraphicalUserInterace();
    closeSerialPort();
    if (closeRequested)
        return true;
    const QString title = tr("Camera Disconnected");
    const QString text = isNetworkPortName(port)
        ? tr("The camera on %1 was disconnected: the network connection to it was lost (the server there "
             "stopped, the other computer went away, or the network failed).\n\n"
             "Check that computer and its ser2net, then press Begin to connect again.")
              .arg(port)
        : tr("The camera on %1 was disconnected.\n\n"
             "Plug it back in, then press Begin to connect again.")
              .arg(port);
    showErrorBox(this, title, text);
    return true;
}

void MainWindow::disconnectWhenFree()
{
    noticeLostLine();
    // An action that holds the interface disconnects when it lets go.
    if (!lineLost || !TarlinkMutex.tryLock())
        return;
    showBusy(true);
    unlockGraphicalUserInterface();
}
