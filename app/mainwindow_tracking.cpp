// The Tracking tab: data-packet streams, the tracking picture and the statistics plots.
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include <QGraphicsPixmapItem>
#include <QLabel>

#include <qcustomplot.h>

void MainWindow::resetTrackingTab()
{
    TPixmap->setPixmap(QPixmap());
    ui->TCStopPushButton->setEnabled(false);
    ui->TWStopPushButton->setEnabled(false);
    for (QSpinBox* box : {ui->TWRedRangeSpinBox, ui->TWGreenRangeSpinBox, ui->TWBlueRangeSpinBox})
        box->setValue(30);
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
    plot->setInteraction(QCP::iRangeDrag, false);
    plot->setInteraction(QCP::iRangeZoom, false);

    ui->GMStopPushButton->setEnabled(false);
    ui->GHStopPushButton->setEnabled(false);
    ui->GHChannelComboBox->setCurrentIndex(0);
    ui->GHBinsComboBox->setCurrentIndex(0);
    for (QLabel* label : {ui->redMeanValue, ui->redMedianValue, ui->redModeValue, ui->redStdevValue,
                          ui->greenMeanValue, ui->greenMedianValue, ui->greenModeValue, ui->greenStdevValue,
                          ui->blueMeanValue, ui->blueMedianValue, ui->blueModeValue, ui->blueStdevValue})
        label->setNum(0);
    latchedChannel = 0;
    latchedBins = 0;
    needToRescaleGetMean = true;
    needToRescaleGetHistogram = true;
}

// Streams arrive with the Tracking tab's behaviour.
void MainWindow::trackColor() {}
void MainWindow::trackWindow() {}
void MainWindow::getMean() {}
void MainWindow::getHistogram() {}
void MainWindow::idleCamera() {}
void MainWindow::getTypeDataPacket() {}
