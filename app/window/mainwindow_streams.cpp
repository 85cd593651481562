// The window's side of the stream display (tracking/streamdisplay.h): the packets it is
// handed, as the window's records take them over.
#include "window/mainwindow.h"

#include "common/errorbox.h"
#include "tracking/streamdisplay.h"
#include "ui_mainwindow.h"
#include "viewing/liveview.h"

void MainWindow::setUpStreamDisplay()
{
    StreamDisplay::Controls controls;
    controls.record = ui->actionRecord;
    controls.timePlot = ui->timePlot;
    controls.statusBar = statusBar();
    StreamDisplay::Host host;
    host.redrawViews = [this] { redrawStream(); };
    host.streaming = [this] { return getType != TYPE_F || liveView->isTracking(); };
    host.reportError = [this](const QString& title, const QString& text) {
        if (!closeRequested)
            showErrorBox(this, title, text);
    };
    streamDisplay = new StreamDisplay(controls, host, this);

    // The tab's two groups keep at least the height they ask for above the plot over time,
    // whatever their plots come to need; the tab scrolls when the window is shorter than both.
    QSizePolicy groups = ui->trackingGroups->sizePolicy();
    groups.setVerticalPolicy(QSizePolicy::Minimum);
    ui->trackingGroups->setSizePolicy(groups);
}

void MainWindow::streamDisplayStarted(PacketType kind)
{
    Recorder::Layout layout;
    layout.tracking = kind == TYPE_T || (kind == TYPE_S && latchedSMState);
    layout.statistics = kind == TYPE_S || (kind == TYPE_T && latchedSMState);
    layout.histogramBins = kind == TYPE_H ? 1 << latchedBins : 0;
    layout.bitmap = latchedLMState;
    streamDisplay->streamStarted(layout, kind != TYPE_H);
}

void MainWindow::takePacket()
{
    switch (dataPacket) {
    case TYPE_T:
        trackingData = incoming.tracking;
        streamDisplay->addTracking(trackingData);
        break;
    case TYPE_S:
        statisticsData = incoming.statistics;
        streamDisplay->addStatistics(statisticsData);
        break;
    case TYPE_H:
        histogramData1 = incoming.histogram1;
        histogramData2 = incoming.histogram2;
        histogramData4 = incoming.histogram4;
        histogramData8 = incoming.histogram8;
        histogramData16 = incoming.histogram16;
        histogramData32 = incoming.histogram32;
        histogramData64 = incoming.histogram64;
        streamDisplay->addHistogram(histogramBins(), 1 << latchedBins);
        break;
    case TYPE_F:
        imageData = incoming.image;
        streamDisplay->addBitmap(imageData);
        break;
    }
}
