// Long calls the user can watch and stop: the progress in the status bar, the Stop action and
// the drain of what a stopped call still sends, the frame that fills in while it arrives, and
// the keyboard shortcuts of the actions.
#include "window/mainwindow.h"

#include "calls/linedrain.h"
#include "calls/wrappers.h"
#include "common/redrawthrottle.h"
#include "globals.h"
#include "ui_mainwindow.h"
#include "viewing/liveview.h"
#include "window/busylock.h"

#include <QAction>
#include <QGraphicsPixmapItem>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// How often an idle connected window looks whether its camera is still there: a camera
// pulled out while nothing runs is told within a second.
constexpr int LineCheckMs = 250;

} // namespace

void MainWindow::setUpLongCalls()
{
    callProgress = new CallProgress(statusBar(), ui->imageView->viewport(), this);
    callProgress->watch(&GUIFutureWatcher);

    connect(ui->actionStop, &QAction::triggered, this, &MainWindow::stop);

    frameRedraw = new RedrawThrottle(FrameRefreshMs, [this] { refreshFrame(); }, this);

    LineDrain::Host drainHost;
    drainHost.idle = [this] {
        if (!ui->actionEnd->isEnabled() || busy() || closeRequested || Tarsic.lineLost() || !TarlinkMutex.tryLock())
            return false;
        TarlinkMutex.unlock();
        return true;
    };
    lineDrain = new LineDrain(statusBar(), drainHost, this);

    setUpLineWatch();

    setUpLiveView();

    setUpShortcuts();
}

void MainWindow::setUpLineWatch()
{
    // While calls run they notice a lost line themselves. In between, a look at the port on
    // the device thread, which takes nothing from the line and waits for nothing, sees a
    // hang-up (an unplugged adapter, a closed terminal, a network port whose server went).
    // While the window waits for a call of its own, the look rests (waitForGUIFuture).
    lineCheck = new QTimer(this);
    connect(&lineCheckWatcher, &QFutureWatcher<int>::finished, this, [this] {
        if (lineCheckWatcher.result() > 0 && ui->actionEnd->isEnabled())
            disconnectWhenFree();
    });
    connect(lineCheck, &QTimer::timeout, this, [this] {
        if (!ui->actionEnd->isEnabled() || lineCheckWatcher.isRunning())
            return;
        // A call that runs now sees a loss as it happens.
        if (busy()) {
            if (Tarsic.lineLost())
                disconnectWhenFree();
            return;
        }
        lineCheckWatcher.setFuture(runOnDevice(checkLineWrapper));
    });
    lineCheck->start(LineCheckMs);
}

void MainWindow::setUpLiveView()
{
    LiveView::Controls controls;
    controls.action = ui->actionLive;
    controls.resolution = ui->liveResolutionComboBox;
    controls.overlay = ui->liveOverlayCheckBox;
    controls.statusBar = statusBar();
    controls.sendFrame = ui->actionSend_Frame;

    LiveView::Host host;
    host.lock = [this](const QString& title) { return lockGraphicalUserInterface(title); };
    host.unlock = [this] { unlockGraphicalUserInterface(); };
    host.receiveFrame = [this](const QString& title, int scale) { return receiveFrame(title, scale, scale, true); };
    host.receiveBitmap = [this](const QString& title) { return receiveBitmap(title); };
    host.mustEnd = [this] { return closeRequested || lineLost; };
    host.stopCall = [] { Tarsic.requestStop(); };
    host.setProgressQuiet = [this](bool quiet) { callProgress->setQuiet(quiet); };
    host.receiveTracking = [this](const QString& title, LiveView::Tracking mode) {
        return receiveTracking(title, int(mode));
    };
    host.idleCamera = [this](const QString& title) { runTask(title, idleCameraWrapper); };
    host.ended = [this] { liveViewEnded(); };
    host.bitmapTellsAnything = [this] { return !boundsTakeEverything(); };
    liveView = new LiveView(controls, host, this);
}

void MainWindow::stop()
{
    if (liveView->isRunning()) {
        liveView->stop();
        return;
    }
    // A stream ends as its Stop button ends it.
    if (getType != TYPE_F) {
        idleCamera();
        return;
    }
    Tarsic.requestStop();
}

void MainWindow::showStopAvailable(bool callRunning)
{
    // Holding the interface is not enough: a dialog or a box may be waiting for the user.
    ui->actionStop->setEnabled(callRunning || getType != TYPE_F || liveView->isRunning());
}

bool MainWindow::liveViewLendsInterface()
{
    return liveView->takeLentInterface();
}

void MainWindow::frameColumnsArrived()
{
    if (!frameFilling)
        return;
    // The first columns show at once, later ones at the refresh pace.
    if (progressiveFrame.columnsShown() == 0)
        frameRedraw->redrawNow();
    else
        frameRedraw->request();
}

void MainWindow::refreshFrame()
{
    // Only the new columns are converted and redrawn.
    const int from = progressiveFrame.columnsShown();
    if (progressiveFrame.update())
        SFPixmap->columnsChanged(from, progressiveFrame.columnsShown());
}

void MainWindow::setUpShortcuts()
{
    const struct
    {
        QAction* action;
        QKeySequence keys;
    } shortcuts[] = {
        {ui->actionBegin, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {ui->actionEnd, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {ui->actionSend_Frame, QKeySequence(Qt::Key_F5)},
        {ui->actionSend_Bitmap, QKeySequence(Qt::Key_F6)},
        {ui->actionStop, QKeySequence(Qt::Key_Escape)},
        {ui->actionLive, QKeySequence(Qt::Key_F8)},
        {ui->actionOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ui->actionSave_Frame, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui->actionSave_Bitmap, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {ui->actionExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {ui->actionTarsic4_Documents, QKeySequence(Qt::Key_F1)},
    };
    for (const auto& entry : shortcuts) {
        entry.action->setShortcut(entry.keys);
        showShortcutInToolTip(entry.action);
        shortcutActions.append(entry.action);
    }
}

void MainWindow::shareShortcutsWith(QWidget* toolWindow)
{
    // A window's shortcut works only where one of its action's widgets has focus: the tool
    // windows hold the actions too, so that F5 or Esc work while one of them is in front.
    toolWindow->addActions(shortcutActions);
}

void MainWindow::showShortcutInToolTip(QAction* action)
{
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    if (action->shortcut().isEmpty())
        action->setToolTip(text);
    else
        action->setToolTip(tr("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::NativeText)));
}
