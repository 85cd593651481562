// The Viewing tab: frames and bitmaps, image files, and tracking bounds from a selection.
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>

void MainWindow::resetViewingTab()
{
    for (QAction* action : {ui->actionSave_Frame, ui->actionSave_Bitmap, ui->actionClear_Frame, ui->actionClear_Bitmap})
        action->setEnabled(false);
    SBPixmap->setPixmap(QPixmap());
    SFPixmap->setPixmap(QPixmap());
    for (QComboBox* box : {ui->sfHResComboBox, ui->sfVResComboBox, ui->dfHResComboBox, ui->dfVResComboBox})
        box->setCurrentIndex(0);
    SBPixmap->setOpacity(0.5);
    SFPixmap->setOpacity(1.0);
    ui->sentBitmapOpacitySpinBox->setValue(0.5);
    ui->sentFrameOpacitySpinBox->setValue(1.0);
    ui->sentBitmapOpacitySpinBox->setEnabled(false);
    ui->sentFrameOpacitySpinBox->setEnabled(false);
    SFRect->setRect(QRectF());
    ui->trackSelectionButton->setEnabled(false);
    ui->clearSelectionButton->setEnabled(false);
    ui->imageView->setDragMode(QGraphicsView::NoDrag);
}

// Frames, bitmaps and image files arrive with the Viewing tab's behaviour.
void MainWindow::dumpBitmap() {}
void MainWindow::dumpFrame() {}
void MainWindow::sendBitmap() {}
void MainWindow::sendFrame() {}
void MainWindow::open() {}
void MainWindow::clearBitmap() {}
void MainWindow::clearFrame() {}
void MainWindow::saveBitmap() {}
void MainWindow::saveFrame() {}
void MainWindow::sentBitmapOpacity(double) {}
void MainWindow::sentFrameOpacity(double) {}
void MainWindow::trackSelection() {}
void MainWindow::clearSelection() {}
void MainWindow::changedSelection() {}
