// The window frame: construction, destruction, keys, resizing and closing.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "colour/colourboundstool.h"
#include "common/visiblereplot.h"
#include "common/windowfit.h"
#include "connection/diagnosticreport.h"
#include "connection/trafficdock.h"
#include "globals.h"
#include "tracking/recorder.h"
#include "tracking/streamdisplay.h"
#include "ui_mainwindow.h"
#include "viewing/bitmaplayer.h"
#include "viewing/imageviewzoom.h"
#include "window/windowpreferences.h"

#include <QCloseEvent>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>

#include <qcustomplot.h>

MyQGraphicsScene::MyQGraphicsScene() = default;

void MyQGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mousePressEvent(event);
    Q_EMIT selectionChanged();
}

void MyQGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    Q_EMIT selectionChanged();
}

void MyQGraphicsScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The view's wall, painted here instead of by its viewport, and not under an opaque picture:
    // each refresh of a filling frame would fill the wall under the new columns first.
    const QList<QGraphicsView*> shown = views();
    if (shown.isEmpty())
        return;
    const QBrush wall = shown.first()->viewport()->palette().brush(QPalette::Base);
    QRectF cover;
    if (wallCover && wallCover->isVisible() && wallCover->effectiveOpacity() >= 1.0)
        cover = wallCover->mapToScene(wallCover->opaqueArea()).boundingRect() & rect;
    if (cover.isEmpty()) {
        painter->fillRect(rect, wall);
        return;
    }
    const QRectF around[4] = {
        QRectF(rect.left(), rect.top(), rect.width(), cover.top() - rect.top()),
        QRectF(rect.left(), cover.bottom(), rect.width(), rect.bottom() - cover.bottom()),
        QRectF(rect.left(), cover.top(), cover.left() - rect.left(), cover.height()),
        QRectF(cover.right(), cover.top(), rect.right() - cover.right(), cover.height()),
    };
    for (const QRectF& part : around) {
        if (part.width() > 0 && part.height() > 0)
            painter->fillRect(part, wall);
    }
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    portEnumerator = systemSerialPorts;
    ui->setupUi(this);
    setUpIcons();
    ui->tabWidget->setCurrentIndex(0);
    preferences = std::make_unique<WindowPreferences>(ui);

    connect(&statusFutureWatcher, &QFutureWatcher<int>::finished, this, &MainWindow::statusUpdate);
    statusRoundTimer.setSingleShot(true);
    statusRoundTimer.setTimerType(Qt::PreciseTimer); // never early: rounds keep their distance
    connect(&statusRoundTimer, &QTimer::timeout, this, &MainWindow::startStatusRound);
    connect(&streamFutureWatcher, &QFutureWatcher<int>::finished, this, &MainWindow::getTypeDataPacket);
    connect(&GUIFutureWatcher, &QFutureWatcher<int>::finished, &GUIEventLoop, &QEventLoop::quit);

    Tarsic4State = new QLabel(QString());
    Tarsic4GUIState = new QLabel(tr("Ready "));
    Tarsic4Version = new QLabel(QString());
    Tarsic4GUIVersion = new QLabel(tr("Tarsic4GUI Version 1.00 "));
    Tarsic4Port = new QLabel(QString());
    Tarsic4Port->setObjectName(QStringLiteral("portLabel"));
    statusBar()->addWidget(Tarsic4State, 0);
    statusBar()->addWidget(Tarsic4Port, 0);
    statusBar()->addWidget(Tarsic4GUIState, 0);
    statusBar()->addPermanentWidget(Tarsic4Version, 0);
    statusBar()->addPermanentWidget(Tarsic4GUIVersion, 0);

    SFSBView = new MyQGraphicsScene;
    SFPixmap = new FrameLayer;
    SBPixmap = new BitmapLayer;
    SFRect = new QGraphicsRectItem;
    SFSBView->addItem(SFPixmap);
    SFSBView->addItem(SBPixmap);
    SFSBView->addItem(SFRect);
    ui->imageView->setScene(SFSBView);
    // The scene paints the wall behind the picture itself (MyQGraphicsScene::drawBackground).
    SFSBView->setWallCover(SFPixmap);
    ui->imageView->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    imageZoom = new ImageViewZoom(ui->imageView);
    // The shortcuts work anywhere on the Viewing tab; the view's context menu lists them.
    ui->imageView->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction* action : {imageZoom->zoomInAction(), imageZoom->zoomOutAction(), imageZoom->fitAction()}) {
        ui->Viewing->addAction(action);
        ui->imageView->addAction(action);
    }
    WindowFit::keepColumnWidth(ui->viewingScrollArea);
    SFPath = SFSBView->selectionArea();
    connect(SFSBView, &QGraphicsScene::selectionChanged, this, &MainWindow::changedSelection);

    setUpTrackingView();

    QCustomPlot* plot = ui->colorStatisticsView;
    RPlot = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    GPlot = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    BPlot = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    HPlot = new QCPBars(plot->xAxis, plot->yAxis);
    statisticsReplot = new VisibleReplot(plot);
    setUpStatisticsPlot();
    setUpToolBar();
    setUpLongCalls();
    setUpColourBoundsEditor();
    setUpWorkspace();
    setUpLiveTrackingStops();
    setUpStreamDisplay();
    setUpTrackingTabOrder();
    setUpExplorer();
    setUpDiskTab();

    trafficDock = new TrafficDock(this);
    trafficDock->addTo(this, ui->menuView);
    diagnostics = new DiagnosticReport(
        trafficDock,
        [this] { return ui->actionEnd->isEnabled() ? Tarsic4Version->text().section(u' ', 2, 2) : QString(); }, this);
    diagnostics->setAction(ui->actionCopy_Diagnostic_Report);
    shareShortcutsWith(trafficDock);

    disableGraphicalUserInterace();
    // A remembered geometry wins but stays on the screen; the fitted size is the default,
    // measured only when there is none, since measuring every tab costs the start.
    if (preferences->restoreWindow(this))
        WindowFit::keepInside(this, screen()->availableGeometry());
    else
        WindowFit::fitWindow(this, ui->tabWidget, screen()->availableGeometry());
}

MainWindow::~MainWindow()
{
    // Whatever still runs on the device thread writes into this window: make it give up.
    // Tasks run in order on that one thread, so once the port is closed there, every call
    // started before has finished.
    Tarlink.interrupt();
    callOnDevice(closeSerialPortWrapper);
    streamDisplay->finishRecording();
    delete FTView;
    delete SFSBView;
    delete ui;
}

bool MainWindow::busy() const
{
    // A chain's call may have finished with its handler still to run.
    return GUIFuture.isRunning() || statusFuture.isRunning() || streamFuture.isRunning() || statusQueryInFlight
        || streamFetchInFlight;
}

bool MainWindow::askFirst(const QString& title, const QString& question, const QString& consequence)
{
    // The question may name an entry of the card or a file: plain text, never markup.
    QMessageBox box(QMessageBox::Warning, title, question, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(Qt::convertFromPlainText(consequence));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool MainWindow::mayQuit()
{
    Recorder* recorder = streamDisplay->recorder();
    const bool streaming = getType != TYPE_F;
    if (!streaming && !recorder->isRecording())
        return true;
    // Whatever the answer, and however long it takes, what came so far is on disk.
    recorder->flush();
    const QString file = QDir::toNativeSeparators(recorder->fileName());
    QString question, consequence;
    if (streaming && recorder->isRecording()) {
        question = tr("A stream is running and being recorded. Quit Tarsic4GUI?");
        consequence = tr("The stream stops. Every packet received so far is saved in %1.").arg(file);
    } else if (streaming) {
        question = tr("A stream is running. Quit Tarsic4GUI?");
        consequence = tr("The stream stops and its results are not kept. Press Record first to keep them.");
    } else {
        question = tr("Packets are being recorded. Quit Tarsic4GUI?");
        consequence = tr("The recording stops. Every packet received so far is saved in %1.").arg(file);
    }
    return askFirst(tr("Quit"), question, consequence);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Asked once: a close that waits for a call to unwind has been answered already.
    if (!closeRequested && !mayQuit()) {
        event->ignore();
        return;
    }
    // A slot is waiting for a call in a nested loop: closing now would pull the window out
    // from under it. Make the call give up and close once it has unwound.
    if (busy()) {
        closeRequested = true;
        Tarlink.interrupt();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        preferences->keepControls();
        preferences->keepWindow(this);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
    if (event->matches(QKeySequence::Delete) && ui->diskView->hasFocus() && ui->diskView->currentItem())
        removeEntry();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitTrackingView();
}
