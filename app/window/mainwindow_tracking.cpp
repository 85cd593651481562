// The Tracking tab: data-packet streams, the tracking picture and the statistics plots.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "common/errorbox.h"
#include "connection/diagnosticreport.h"
#include "tarsic4_pixels.h"
#include "common/aspectframe.h"
#include "tracking/plotbartips.h"
#include "tracking/plotticks.h"
#include "tracking/streamdisplay.h"
#include "ui_mainwindow.h"
#include "viewing/liveview.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <qcustomplot.h>

#include <utility>

namespace {

// The least height of a plot's area, below and beside its labels.
constexpr int PlotAreaHeight = 150;
// What a plot keeps around its labels.
constexpr int PlotMargin = 8;

} // namespace

void MainWindow::resetTrackingTab()
{
    streamDisplay->cancelRedraw();
    trackingLabelsWait = statisticsWait = pictureWaits = histogramWaits = false;
    streamSetBounds = false;
    ui->TCStopPushButton->setEnabled(false);
    ui->TWStopPushButton->setEnabled(false);
    for (QSpinBox* box : {ui->TWRedRangeSpinBox, ui->TWGreenRangeSpinBox, ui->TWBlueRangeSpinBox})
        box->setValue(30);
    ui->GMStopPushButton->setEnabled(false);
    ui->GHStopPushButton->setEnabled(false);
    ui->GHChannelComboBox->setCurrentIndex(0);
    ui->GHBinsComboBox->setCurrentIndex(4); // 16 bins
    latchedChannel = 0;
    latchedBins = 0;
    needToRescaleGetMean = true;
    needToRescaleGetHistogram = true;
    QCustomPlot* plot = ui->colorStatisticsView;
    plot->setInteraction(QCP::iRangeDrag, false);
    plot->setInteraction(QCP::iRangeZoom, false);
    // A camera that went away leaves its last results to read; a new connection starts afresh.
    if (ui->actionEnd->isEnabled())
        clearTrackingResults();
}

void MainWindow::clearTrackingResults()
{
    TPixmap->setPixmap(QPixmap());
    for (QLabel* label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                          ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue})
        label->setNum(0);
    for (QCPAbstractPlottable* plottable : std::initializer_list<QCPAbstractPlottable*>{RPlot, GPlot, BPlot, HPlot})
        plottable->rescaleAxes(false);
    RPlot->data()->clear();
    GPlot->data()->clear();
    BPlot->data()->clear();
    HPlot->data()->clear();
    QCustomPlot* plot = ui->colorStatisticsView;
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        axis->setLabel(QString());
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
        axis->grid()->setSubGridVisible(false);
    }
    for (QLabel* label : {ui->redMeanValue, ui->redMedianValue, ui->redModeValue, ui->redStdevValue,
                          ui->greenMeanValue, ui->greenMedianValue, ui->greenModeValue, ui->greenStdevValue,
                          ui->blueMeanValue, ui->blueMedianValue, ui->blueModeValue, ui->blueStdevValue})
        label->setNum(0);
}

bool MainWindow::lockForStream(const QString& title)
{
    if (!lockGraphicalUserInterface(title))
        return false;
    // The stream's packets and the status queries must not interleave.
    stopStatusPolling();
    return true;
}

void MainWindow::trackColor()
{
    // The live view tracks from its next picture on.
    if (liveView->isRunning()) {
        liveView->setTracking(LiveView::Tracking::Colour);
        return;
    }
    const QString title = tr("Track Color Error");
    if (!lockForStream(title))
        return;
    if (startStream(title, TYPE_T, ui->TCStopPushButton, static_cast<int (*)()>(trackColorWrapper)))
        ui->mfCheckBox->setChecked(false);
}

void MainWindow::trackWindow()
{
    if (liveView->isRunning()) {
        liveView->setTracking(LiveView::Tracking::Window);
        return;
    }
    const QString title = tr("Track Window Error");
    if (!lockForStream(title))
        return;
    if (startStream(title, TYPE_T, ui->TWStopPushButton, trackWindowWrapper, ui->TWRedRangeSpinBox->value(),
                    ui->TWGreenRangeSpinBox->value(), ui->TWBlueRangeSpinBox->value())) {
        ui->mfCheckBox->setChecked(false);
        streamSetBounds = true;
    }
}

void MainWindow::setUpLiveTrackingStops()
{
    // While the live view tracks, the Stop of its mode ends the tracking as the workspace's
    // Off does; the live view goes on with pictures alone.
    const auto showStops = [this] {
        const bool tracking = liveView->isTracking();
        ui->TCStopPushButton->setEnabled(tracking && liveView->tracking() == LiveView::Tracking::Colour);
        ui->TWStopPushButton->setEnabled(tracking && liveView->tracking() == LiveView::Tracking::Window);
    };
    connect(liveView, &LiveView::trackingChanged, this, showStops);
    connect(liveView, &LiveView::runningChanged, this, showStops);
    for (QPushButton* stop : {ui->TCStopPushButton, ui->TWStopPushButton}) {
        connect(stop, &QPushButton::clicked, this, [this] {
            if (liveView->isTracking())
                liveView->setTracking(LiveView::Tracking::Off);
        });
    }
}

void MainWindow::getMean()
{
    const QString title = tr("Get Mean Error");
    if (!lockForStream(title))
        return;
    startStream(title, TYPE_S, ui->GMStopPushButton, getMeanWrapper);
}

void MainWindow::getHistogram()
{
    const QString title = tr("Get Histogram Error");
    if (!lockForStream(title))
        return;
    latchedChannel = ui->GHChannelComboBox->currentIndex();
    latchedBins = ui->GHBinsComboBox->currentIndex();
    startStream(title, TYPE_H, ui->GHStopPushButton, getHistogramWrapper, latchedChannel, latchedBins);
}

void MainWindow::streamStarted(PacketType kind, QWidget* stopButton)
{
    streamDisplayStarted(kind);
    fetchPacket(kind);
    getType = kind;
    showStopAvailable(false);
    // In poll mode the stream ends by itself after one packet.
    if (!latchedPMState)
        stopButton->setEnabled(true);
}

void MainWindow::fetchPacket(PacketType kind)
{
    switch (kind) {
    case TYPE_F:
        streamFuture = runOnDevice(getTypeFDataPacketWrapper, &incoming.image);
        break;
    case TYPE_S:
        streamFuture = runOnDevice(getTypeSDataPacketWrapper, &incoming.statistics);
        break;
    case TYPE_T:
        streamFuture = runOnDevice(getTypeTDataPacketWrapper, &incoming.tracking);
        break;
    case TYPE_H:
        switch (latchedBins) {
        case 0:
            streamFuture = runOnDevice(getTypeHDataPacketWrapper1, &incoming.histogram1);
            break;
        case 1:
            streamFuture = runOnDevice(getTypeHDataPacketWrapper2, &incoming.histogram2);
            break;
        case 2:
            streamFuture = runOnDevice(getTypeHDataPacketWrapper4, &incoming.histogram4);
            break;
        case 3:
            streamFuture = runOnDevice(getTypeHDataPacketWrapper8, &incoming.histogram8);
            break;
        case 4:
            streamFuture = runOnDevice(getTypeHDataPacketWrapper16, &incoming.histogram16);
            break;
        case 5:
            streamFuture = runOnDevice(getTypeHDataPacketWrapper32, &incoming.histogram32);
            break;
        default:
            streamFuture = runOnDevice(getTypeHDataPacketWrapper64, &incoming.histogram64);
            break;
        }
        break;
    }
    dataPacket = kind;
    streamFetchInFlight = true;
    streamFutureWatcher.setFuture(streamFuture);
}

const uint8_t* MainWindow::histogramBins() const
{
    switch (latchedBins) {
    case 0:
        return histogramData1.bins;
    case 1:
        return histogramData2.bins;
    case 2:
        return histogramData4.bins;
    case 3:
        return histogramData8.bins;
    case 4:
        return histogramData16.bins;
    case 5:
        return histogramData32.bins;
    default:
        return histogramData64.bins;
    }
}

void MainWindow::disableStopButtons()
{
    for (QWidget* button : {ui->TCStopPushButton, ui->TWStopPushButton, ui->GMStopPushButton, ui->GHStopPushButton})
        button->setEnabled(false);
    showStopAvailable(false);
}

void MainWindow::idleCamera()
{
    if (getType == TYPE_F)
        return;
    getType = TYPE_F;
    disableStopButtons();
    // getTypeDataPacket() leaves this loop once the fetch in flight (and in line mode the
    // bitmap after it) has been handled. Not a loop around exec(): once the application
    // quits, exec() returns at once without handling anything.
    if (streamFetchInFlight)
        streamEventLoop.exec();
    finishStream();
}

void MainWindow::finishStream()
{
    streamDisplay->streamEnded();
    trackingResultWaits = false;
    if (!needToRescaleGetMean || !needToRescaleGetHistogram) {
        ui->colorStatisticsView->setInteraction(QCP::iRangeDrag, true);
        ui->colorStatisticsView->setInteraction(QCP::iRangeZoom, true);
    }
    needToRescaleGetMean = true;
    needToRescaleGetHistogram = true;
    const bool idle = runTask(tr("Idle Camera Error"), idleCameraWrapper);
    // The bounds the camera took from the window replace the taught ones in the controls.
    if (std::exchange(streamSetBounds, false) && idle && !closeRequested && !lineLost)
        readBackTrackingParameters();
    unlockGraphicalUserInterface();
}

void MainWindow::getTypeDataPacket()
{
    streamFetchInFlight = false;
    // The watcher has reported the future finished, so this does not wait.
    streamResult = streamFuture.result();
    noticeLostLine();
    const bool failed = streamResult < 0;
    if (!failed) {
        takePacket();
        showPacket();
    }
    const auto reportFailure = [this, failed] {
        if (failed && !closeRequested && !lineLost) {
            showErrorBox(this, tr("Get Data Packet Error"), errorString(streamResult));
        }
    };

    // In line mode every other packet is followed by the frame's bitmap.
    if (!failed && !closeRequested && dataPacket != TYPE_F && latchedLMState) {
        fetchPacket(TYPE_F);
        return;
    }
    if (getType != TYPE_F && (failed || latchedPMState || closeRequested)) {
        // The stream ends by itself. Marked ended before the box, so that a Stop pressed
        // meanwhile finds nothing to stop.
        getType = TYPE_F;
        disableStopButtons();
        reportFailure();
        finishStream();
        return;
    }
    reportFailure();
    if (latchedSMState) {
        if (getType == TYPE_S)
            getType = TYPE_T;
        else if (getType == TYPE_T)
            getType = TYPE_S;
    }
    if (getType == TYPE_F) {
        // A stop waits for this packet.
        streamEventLoop.exit(0);
        return;
    }
    fetchPacket(getType);
}

void MainWindow::showPacket()
{
    // Marks what the packet changes; redrawStream() draws it at the display's pace, the
    // latest packet of each kind winning.
    switch (dataPacket) {
    case TYPE_T:
        trackingLabelsWait = true;
        trackingResultWaits = true;
        // In line mode the picture waits for the bitmap that follows, so a redraw between
        // this result and its bitmap never pairs the result with the bitmap before it.
        pictureWaits = !latchedLMState;
        break;
    case TYPE_F:
        pictureWaits = true;
        break;
    case TYPE_S:
        statisticsWait = true;
        if (latchedSMState)
            trackingResultWaits = true;
        break;
    case TYPE_H:
        histogramWaits = true;
        break;
    }
    streamDisplay->requestRedraw();
}

void MainWindow::redrawStream()
{
    if (trackingLabelsWait) {
        trackingLabelsWait = false;
        ui->centroidMXValue->setNum(trackingData.mx);
        ui->centroidMYValue->setNum(trackingData.my);
        ui->boundingBoxX1Value->setNum(trackingData.x1);
        ui->boundingBoxY1Value->setNum(trackingData.y1);
        ui->boundingBoxX2Value->setNum(trackingData.x2);
        ui->boundingBoxY2Value->setNum(trackingData.y2);
        ui->pixelsValue->setNum(trackingData.pixels);
        ui->confidenceValue->setNum(trackingData.confidence);
    }
    if (pictureWaits) {
        pictureWaits = false;
        drawTrackingPicture();
    }
    if (statisticsWait) {
        statisticsWait = false;
        ui->redMeanValue->setNum(statisticsData.RMean);
        ui->redMedianValue->setNum(statisticsData.RMedian);
        ui->redModeValue->setNum(statisticsData.RMode);
        ui->redStdevValue->setNum(statisticsData.RStDev);
        ui->greenMeanValue->setNum(statisticsData.GMean);
        ui->greenMedianValue->setNum(statisticsData.GMedian);
        ui->greenModeValue->setNum(statisticsData.GMode);
        ui->greenStdevValue->setNum(statisticsData.GStDev);
        ui->blueMeanValue->setNum(statisticsData.BMean);
        ui->blueMedianValue->setNum(statisticsData.BMedian);
        ui->blueModeValue->setNum(statisticsData.BMode);
        ui->blueStdevValue->setNum(statisticsData.BStDev);
        showStatistics();
    }
    if (histogramWaits) {
        histogramWaits = false;
        showHistogram();
    }
}

void MainWindow::drawTrackingPicture()
{
    FPixmap.fill(Qt::black);
    {
        QPainter painter(&FPixmap);
        if (latchedLMState) {
            // 80 x 60 bits, most significant bit leftmost; each a 2 x 2 block.
            for (int y = 0; y < tarsic4::BitmapHeight; ++y) {
                for (int x = 0; x < tarsic4::BitmapWidth; ++x) {
                    if (tarsic4::isTracked(imageData, x, y))
                        painter.fillRect(2 * x, 2 * y, 2, 2, Qt::blue);
                }
            }
        }
        if (trackingResultWaits) {
            trackingResultWaits = false;
            if (trackingData.pixels != 0) {
                painter.setPen(QPen(QColor(Qt::red), 0));
                painter.drawRect(trackingData.x1, trackingData.y1, trackingData.x2 - trackingData.x1,
                                 trackingData.y2 - trackingData.y1);
                painter.setPen(QPen(QColor(Qt::white), 0));
                painter.drawPoint(trackingData.mx, trackingData.my);
            } else {
                QFont font = painter.font();
                font.setStyleStrategy(QFont::NoAntialias);
                painter.setFont(font);
                painter.setPen(QPen(QColor(Qt::green), 0));
                painter.drawText(QRect(0, 0, FPixmap.width() - 1, FPixmap.height() - 1),
                                 Qt::AlignCenter | Qt::TextWordWrap, tr("Tracking Colors Lost"));
            }
        }
    }
    TPixmap->setPixmap(FPixmap);
    FTView->setSceneRect(TPixmap->sceneBoundingRect());
    fitTrackingView();
}

void MainWindow::setUpTrackingView()
{
    FTView = new QGraphicsScene;
    TPixmap = new QGraphicsPixmapItem;
    FTView->addItem(TPixmap);
    FPixmap = QPixmap(160, 120);
    QGraphicsView* view = ui->colorTrackingView;
    view->setScene(FTView);
    // The picture's shape is the camera's 4:3: the view keeps it and grows with its box.
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::black);
    auto* frame = new AspectFrame(view, FPixmap.width(), FPixmap.height());
    frame->setObjectName(QStringLiteral("trackingViewFrame"));
    ui->trackingViewBoxLayout->addWidget(frame);
    connect(frame, &AspectFrame::childResized, this, [this] { fitTrackingView(); });
}

void MainWindow::setUpTrackingTabOrder()
{
    // The view moved into its frame and the plot's buttons came later: Tab goes through the
    // tab as it reads, the tracking group, the statistics group, then the plot over time.
    QList<QWidget*> order{ui->TCStartPushButton, ui->TCStopPushButton,   ui->TWStartPushButton,
                          ui->TWStopPushButton,  ui->TWRedRangeSpinBox,  ui->TWGreenRangeSpinBox,
                          ui->TWBlueRangeSpinBox, ui->colorTrackingView, ui->GMStartPushButton,
                          ui->GMStopPushButton,  ui->GHStartPushButton,  ui->GHStopPushButton,
                          ui->GHChannelComboBox, ui->GHBinsComboBox};
    for (const char* name : {"recordButton", "timePlotPauseButton", "timePlotPictureButton", "timePlotDataButton"}) {
        if (auto* button = ui->timePlot->findChild<QWidget*>(QLatin1String(name)))
            order.append(button);
    }
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::fitTrackingView()
{
    ui->colorTrackingView->fitInView(FTView->sceneRect(), Qt::KeepAspectRatio);
}

void MainWindow::setUpStatisticsPlot()
{
    QCustomPlot* plot = ui->colorStatisticsView;
    // The bottom axis shows only the labels each packet sets, level and without tick marks,
    // as many as fit side by side; the left one as many numbers as fit one above the other.
    plot->xAxis->setTicker(QSharedPointer<SpacedTextTicker>::create(plot->xAxis));
    plot->xAxis->setTickLabelRotation(0);
    plot->xAxis->setTickLength(0, 0);
    plot->xAxis->setSubTickLength(0, 0);
    plot->yAxis->setTicker(QSharedPointer<SpacedTicker>::create(plot->yAxis));
    plot->yAxis->setTickLabelRotation(0);
    // Room for a plot area of PlotAreaHeight below the labels' lines; the tab scrolls first.
    const int line = QFontMetrics(plot->font()).height();
    plot->setMinimumHeight(PlotAreaHeight + 3 * line + 2 * PlotMargin);
    PlotTicks::keepFitted(plot);
    for (QCPAxis* axis : {plot->xAxis2, plot->yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);

    const QPen shadow(QApplication::palette().color(QPalette::Shadow));
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2})
        axis->setBasePen(shadow);
    plot->yAxis->setTickPen(shadow);
    plot->yAxis->setSubTickPen(shadow);

    const struct
    {
        QCPStatisticalBox* box;
        Qt::GlobalColor fill, line;
    } boxes[] = {{RPlot, Qt::red, Qt::darkRed}, {GPlot, Qt::green, Qt::darkGreen}, {BPlot, Qt::blue, Qt::darkBlue}};
    for (const auto& entry : boxes) {
        const QPen pen{QColor(entry.line), 0};
        entry.box->setBrush(QBrush(entry.fill));
        entry.box->setPen(pen);
        entry.box->setMedianPen(pen);
        entry.box->setWhiskerPen(pen);
        entry.box->setWhiskerBarPen(pen);
        entry.box->setOutlierStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, pen, Qt::NoBrush, 6));
    }
    histogramTips = new PlotBarTips(plot, HPlot);
}

void MainWindow::setUpPlotFor(const QString& keyLabel, const QString& valueLabel, double valueUpper)
{
    QCustomPlot* plot = ui->colorStatisticsView;
    plot->xAxis->setLabel(keyLabel);
    plot->yAxis->setLabel(valueLabel);
    plot->yAxis->setRange(0, valueUpper);
    plot->xAxis->setTicks(true);
    plot->xAxis->setTickLabels(true);
    plot->yAxis->setTicks(true);
    plot->yAxis->setTickLabels(true);
    plot->yAxis->grid()->setVisible(true);
    plot->yAxis->grid()->setSubGridVisible(true);
    // The stream redraws the plot for every packet: no dragging or zooming meanwhile.
    plot->setInteraction(QCP::iRangeDrag, false);
    plot->setInteraction(QCP::iRangeZoom, false);
}

void MainWindow::showStatistics()
{
    QCustomPlot* plot = ui->colorStatisticsView;
    if (needToRescaleGetMean) {
        needToRescaleGetMean = false;
        needToRescaleGetHistogram = true;
        plot->xAxis->setRange(0, 1);
        setUpPlotFor(tr("Channels"), tr("Value"), 1);
    }
    RPlot->data()->clear();
    GPlot->data()->clear();
    BPlot->data()->clear();
    HPlot->data()->clear();

    const Tarsic4_statistics_data_t& s = statisticsData;
    const struct
    {
        QCPStatisticalBox* box;
        int mean, deviation, median, mode;
    } channels[] = {
        {RPlot, s.RMean, s.RStDev, s.RMedian, s.RMode},
        {GPlot, s.GMean, s.GStDev, s.GMedian, s.GMode},
        {BPlot, s.BMean, s.BStDev, s.BMedian, s.BMode},
    };
    double key = 0;
    for (const auto& c : channels) {
        const double m = c.mean;
        const double sd = c.deviation;
        c.box->addData(key++, qMax(m - 1.645 * sd, 0.0), qMax(m - 0.674 * sd, 0.0), double(c.median),
                       qMin(m + 0.674 * sd, 255.0), qMin(m + 1.645 * sd, 255.0), QVector<double>{double(c.mode)});
    }
    qSharedPointerDynamicCast<QCPAxisTickerText>(plot->xAxis->ticker())
        ->setTicks(QVector<double>{0, 1, 2}, QVector<QString>{tr("Red Box"), tr("Green Box"), tr("Blue Box")});
    // Room around the boxes, so no box, whisker or mode touches the frame; the value axis
    // only grows while the stream runs.
    plot->xAxis->setRange(-0.6, 2.6);
    bool found = false;
    QCPRange values = RPlot->getValueRange(found);
    for (QCPStatisticalBox* box : {GPlot, BPlot})
        values.expand(box->getValueRange(found));
    const double margin = qMax(4.0, 0.06 * values.size());
    QCPRange shown = plot->yAxis->range();
    shown.expand(QCPRange(values.lower - margin, values.upper + margin));
    plot->yAxis->setRange(shown);
    plot->replot();
}

void MainWindow::showHistogram()
{
    QCustomPlot* plot = ui->colorStatisticsView;
    const int bins = 1 << latchedBins;
    const int width = 256 / bins;
    if (needToRescaleGetHistogram) {
        needToRescaleGetHistogram = false;
        needToRescaleGetMean = true;
        setUpPlotFor(tr("Bins"), tr("Percentage"), 100.0 / bins);
    }
    RPlot->data()->clear();
    GPlot->data()->clear();
    BPlot->data()->clear();
    HPlot->data()->clear();

    const uint8_t* values = histogramBins();
    // The axis shows as many of the labels as fit side by side; the tool tip tells every bin.
    QVector<double> ticks;
    QVector<QString> labels;
    for (int i = 0; i < bins; ++i) {
        HPlot->addData(i, values[i] * 100.0 / 255.0);
        labels.append(tr("%1 to %2").arg(i * width).arg((i + 1) * width - 1));
        ticks.append(i);
    }
    qSharedPointerDynamicCast<QCPAxisTickerText>(plot->xAxis->ticker())->setTicks(ticks, labels);
    histogramTips->setLabels(labels, tr("%"));

    static const Qt::GlobalColor lines[] = {Qt::darkRed, Qt::darkGreen, Qt::darkBlue};
    static const Qt::GlobalColor fills[] = {Qt::red, Qt::green, Qt::blue};
    const int channel = qBound(0, latchedChannel, 2);
    HPlot->setPen(QPen(QColor(lines[channel]), 0));
    HPlot->setBrush(QBrush(fills[channel]));
    // The bottom axis always fits the bars; the left one only grows while the stream runs.
    HPlot->rescaleKeyAxis(false);
    HPlot->rescaleValueAxis(true);
    plot->replot();
}
