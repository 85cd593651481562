// Around the stream's packet handler: every packet is counted, recorded and put on the plot
// over time as it comes, while labels, pictures and plots are redrawn at the display's pace.
#include "mainwindow.h"

#include "appsettings.h"
#include "recorder.h"
#include "redrawthrottle.h"
#include "timeplot.h"
#include "ui_mainwindow.h"
#include "windowpreferences.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int RateIntervalMs = 1000;
constexpr int TimePlotHeight = 240;
constexpr int ViewHeight = 150;

} // namespace

void MainWindow::setUpStreamDisplay()
{
    recorder = new Recorder(this);
    connect(recorder, &Recorder::rowsChanged, this, &MainWindow::showRecordedRows);
    // Queued: the box must not hold up the packet handler that found the failure.
    connect(recorder, &Recorder::failed, this, &MainWindow::recordingFailed, Qt::QueuedConnection);
    // About 30 redraws a second: as often as anyone can see, whatever the packet rate.
    streamRedraw = new RedrawThrottle(RedrawThrottle::DisplayIntervalMs, [this] { redrawStream(); }, this);

    recordAction = new QAction(tr("&Record Packets..."), this);
    recordAction->setObjectName(QStringLiteral("actionRecord"));
    recordAction->setIconText(tr("Record"));
    recordAction->setCheckable(true);
    recordAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    recordAction->setToolTip(tr("Record every packet of the streams to a CSV file (Ctrl+R)"));
    connect(recordAction, &QAction::triggered, this, &MainWindow::record);
    ui->menuFile->insertAction(ui->actionExit, recordAction);
    ui->menuFile->insertSeparator(ui->actionExit);

    // The plot over time goes under the tab's two groups, which keep their own layout.
    timePlot = new TimePlot;
    auto* recordButton = new QToolButton;
    recordButton->setObjectName(QStringLiteral("recordButton"));
    recordButton->setDefaultAction(recordAction);
    timePlot->buttonRow()->insertWidget(0, recordButton);
    auto* timeGroup = new QGroupBox(tr("Over Time"));
    timeGroup->setObjectName(QStringLiteral("timePlotGroupBox"));
    auto* timeLayout = new QVBoxLayout(timeGroup);
    timeLayout->addWidget(timePlot);
    // The tab scrolls when the window is too short for the groups at their size and the plot.
    QWidget* page = ui->Tracking;
    auto* groups = new QWidget;
    groups->setLayout(page->layout());
    // The two views keep a useful size rather than give way to the plot.
    for (QWidget* view : std::initializer_list<QWidget*>{ui->colorTrackingView, ui->colorStatisticsView})
        view->setMinimumHeight(qMax(view->minimumHeight(), ViewHeight));
    groups->setMinimumHeight(groups->sizeHint().height());
    timeGroup->setMinimumHeight(TimePlotHeight);
    auto* contents = new QWidget;
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(0, 0, 0, 11);
    column->setSpacing(0);
    column->addWidget(groups, 3);
    auto* below = new QHBoxLayout;
    below->setContentsMargins(11, 0, 11, 0);
    below->addWidget(timeGroup);
    column->addLayout(below, 2);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("trackingScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(contents);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);

    packetRateLabel = new QLabel;
    packetRateLabel->setObjectName(QStringLiteral("packetRateLabel"));
    recordingLabel = new QLabel;
    recordingLabel->setObjectName(QStringLiteral("recordingLabel"));
    statusBar()->addWidget(packetRateLabel, 0);
    statusBar()->addWidget(recordingLabel, 0);
    packetRateLabel->hide();
    recordingLabel->hide();
    packetRateTimer.setInterval(RateIntervalMs);
    connect(&packetRateTimer, &QTimer::timeout, this, &MainWindow::showPacketRate);
}

void MainWindow::streamDisplayStarted(PacketType kind)
{
    streamLayout = {};
    streamLayout.tracking = kind == TYPE_T || (kind == TYPE_S && latchedSMState);
    streamLayout.statistics = kind == TYPE_S || (kind == TYPE_T && latchedSMState);
    streamLayout.histogramBins = kind == TYPE_H ? 1 << latchedBins : 0;
    streamLayout.bitmap = latchedLMState;
    recorder->beginStream(streamLayout);
    if (kind != TYPE_H)
        timePlot->start(streamLayout.tracking, streamLayout.statistics);
    streamClock.start();
    packetsCounted = 0;
    packetsAtLastRate = 0;
    lastRate.start();
    packetRateLabel->setText(tr("0 packets/s"));
    packetRateLabel->show();
    packetRateTimer.start();
}

void MainWindow::streamDisplayEnded()
{
    // The last packets are shown and on disk before the stream is over (also when the
    // camera was lost).
    streamRedraw->cancel();
    redrawStream();
    recorder->flush();
    packetRateTimer.stop();
    packetRateLabel->hide();
}

void MainWindow::takePacket()
{
    ++packetsCounted;
    const double seconds = streamClock.elapsed() / 1000.0;
    switch (dataPacket) {
    case TYPE_T:
        trackingData = incoming.tracking;
        recorder->addTracking(trackingData);
        timePlot->addTracking(seconds, trackingData);
        break;
    case TYPE_S:
        statisticsData = incoming.statistics;
        recorder->addStatistics(statisticsData);
        timePlot->addStatistics(seconds, statisticsData);
        break;
    case TYPE_H:
        histogramData1 = incoming.histogram1;
        histogramData2 = incoming.histogram2;
        histogramData4 = incoming.histogram4;
        histogramData8 = incoming.histogram8;
        histogramData16 = incoming.histogram16;
        histogramData32 = incoming.histogram32;
        histogramData64 = incoming.histogram64;
        recorder->addHistogram(histogramBins(), 1 << latchedBins);
        break;
    case TYPE_F:
        imageData = incoming.image;
        recorder->addBitmap(imageData);
        break;
    }
}

void MainWindow::showPacketRate()
{
    const qint64 ms = qMax<qint64>(1, lastRate.restart());
    const qint64 count = packetsCounted - packetsAtLastRate;
    packetsAtLastRate = packetsCounted;
    packetRateLabel->setText(tr("%1 packets/s").arg(qRound(count * 1000.0 / ms)));
}

void MainWindow::record(bool on)
{
    if (!on) {
        recorder->stop();
        recordingLabel->hide();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, tr("Record Packets"),
                                                      QDir(preferences->settings().recordFolder()).filePath(QStringLiteral("packets.csv")),
                                                      tr("CSV files (*.csv)"));
    if (path.isEmpty()) {
        recordAction->setChecked(false);
        return;
    }
    QString error;
    if (!recorder->start(path, &error)) {
        recordAction->setChecked(false);
        QMessageBox::critical(this, tr("Recording Error"), error, QMessageBox::Ok);
        return;
    }
    preferences->settings().setRecordFolder(QFileInfo(path).absolutePath());
    // Started while a stream runs: its packets are recorded from now on.
    if (getType != TYPE_F)
        recorder->beginStream(streamLayout);
    recordingLabel->show();
}

void MainWindow::showRecordedRows(qint64 rows)
{
    recordingLabel->setText(rows == 1 ? tr("Recording: 1 row") : tr("Recording: %1 rows").arg(rows));
    recordingLabel->setToolTip(QDir::toNativeSeparators(recorder->fileName()));
}

void MainWindow::recordingFailed(const QString& message)
{
    recordAction->setChecked(false);
    recordingLabel->hide();
    if (!closeRequested)
        QMessageBox::critical(this, tr("Recording Error"), message, QMessageBox::Ok);
}
