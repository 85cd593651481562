// The Viewing tab: frames and bitmaps, image files, and tracking bounds from a selection.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "colour/colourbounds.h"
#include "colour/colourboundseditor.h"
#include "colour/colourboundstool.h"
#include "common/errorbox.h"
#include "common/redrawthrottle.h"
#include "tarsic4_qimage.h"
#include "ui_mainwindow.h"
#include "viewing/imageviewzoom.h"
#include "viewing/liveview.h"
#include "viewing/picturefiles.h"
#include "viewing/workspacepanel.h"
#include "window/windowpreferences.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>

#include <optional>

namespace {

// Tracked pixels blue, the rest transparent so the frame shows through.
QPixmap bitmapPixmap(const Tarsic4_image_data_t& bitmap)
{
    return QPixmap::fromImage(tarsic4::bitmapImage(bitmap, QColor(Qt::blue).rgb(), qRgba(0, 0, 0, 0)));
}

} // namespace

void MainWindow::resetViewingTab()
{
    for (QAction* action : {ui->actionSave_Frame, ui->actionSave_Bitmap, ui->actionClear_Frame, ui->actionClear_Bitmap})
        action->setEnabled(false);
    SBPixmap->setPixmap(QPixmap());
    SFPixmap->setPixmap(QPixmap());
    colourBounds->frameChanged();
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

void MainWindow::setUpWorkspace()
{
    WorkspacePanel::Controls controls;
    controls.area = ui->viewingScrollArea;
    controls.column = ui->viewingPageLayout;
    controls.teaching = ui->trackingControl;
    controls.teachingLayout = ui->trackingControlLayout;
    controls.picture = ui->imageView;
    workspace = new WorkspacePanel(controls, this);
    ui->liveButton->setDefaultAction(ui->actionLive);
    workspace->addToTeaching(colourBounds->panelEditor());
    workspace->orderTabs();
}

void MainWindow::fitImageView(QGraphicsItem* layer)
{
    SFSBView->setSceneRect(layer->sceneBoundingRect());
    imageZoom->refit();
}

void MainWindow::scaleBitmapToFrame()
{
    if (SBPixmap->pixmap().isNull() || SFPixmap->pixmap().isNull())
        return;
    const QRectF frame = SFPixmap->boundingRect();
    const QRectF bitmap = SBPixmap->boundingRect();
    SBPixmap->setTransform(QTransform::fromScale(frame.width() / bitmap.width(), frame.height() / bitmap.height()));
}

void MainWindow::clearImageSelection()
{
    SFRect->setRect(QRectF());
    colourBounds->selectionChanged(QRect());
    ui->trackSelectionButton->setEnabled(false);
    ui->clearSelectionButton->setEnabled(false);
}

void MainWindow::showFrame(const QPixmap& pixmap)
{
    SFPixmap->setPixmap(pixmap);
    ui->actionSave_Frame->setEnabled(true);
    ui->actionClear_Frame->setEnabled(true);
    ui->sentFrameOpacitySpinBox->setEnabled(true);
    clearImageSelection();
    ui->imageView->setDragMode(QGraphicsView::RubberBandDrag);
    scaleBitmapToFrame();
    fitImageView(SFPixmap);
    colourBounds->frameChanged();
}

void MainWindow::sendFrame()
{
    const QString title = tr("Send Frame Error");
    if (!lockGraphicalUserInterface(title))
        return;
    receiveFrame(title, ui->sfHResComboBox->currentIndex(), ui->sfVResComboBox->currentIndex(), false);
    unlockGraphicalUserInterface();
}

bool MainWindow::receiveFrame(const QString& title, int horizontalScale, int verticalScale, bool overPrevious)
{
    const int horizontalResolution = 640 >> horizontalScale;
    const int verticalResolution = 480 >> verticalScale;
    // The frame fills in where it will be once complete.
    const QPixmap before = SFPixmap->pixmap();
    const QSize size(horizontalResolution, verticalResolution);
    const bool over = overPrevious && before.size() == size && progressiveFrame.size() == size;
    progressiveFrame.start(horizontalResolution, verticalResolution, over);
    if (!over)
        showFrame(QPixmap::fromImage(progressiveFrame.image()));
    frameFilling = true;
    // A column is its header, two bytes a pixel and the end of the line.
    const CallProgress::Call call{2 * unsigned(verticalResolution) + 6, progressiveFrame.deviceObserver()};
    const bool sent = runTask(title, call, sendFrameWrapper, horizontalScale, verticalScale,
                              progressiveFrame.pixelBuffer(), size_t(horizontalResolution), size_t(verticalResolution));
    frameFilling = false;
    frameRedraw->cancel();
    if (sent) {
        progressiveFrame.complete();
        SFPixmap->setPixmap(QPixmap::fromImage(progressiveFrame.image()));
        colourBounds->frameChanged();
    } else if (CallProgress::wasStopped(GUIFuture)) {
        refreshFrame();
        colourBounds->frameChanged();
    } else if (before.isNull()) {
        clearFrame();
    } else if (over) {
        SFPixmap->setPixmap(before);
    } else {
        showFrame(before);
    }
    return sent;
}

void MainWindow::sendBitmap()
{
    const QString title = tr("Send Bitmap Error");
    if (!lockGraphicalUserInterface(title))
        return;
    receiveBitmap(title);
    unlockGraphicalUserInterface();
}

bool MainWindow::receiveBitmap(const QString& title)
{
    Tarsic4_image_data_t bitmap{};
    if (!runTask(title, sendBitmapWrapper, &bitmap))
        return false;
    SBPixmap->setPixmap(bitmapPixmap(bitmap));
    colourBounds->bitmapArrived(bitmap);
    ui->actionSave_Bitmap->setEnabled(true);
    ui->actionClear_Bitmap->setEnabled(true);
    ui->sentBitmapOpacitySpinBox->setEnabled(true);
    if (SFPixmap->pixmap().isNull())
        SBPixmap->setTransform(QTransform());
    else
        scaleBitmapToFrame();
    fitImageView(SBPixmap);
    return true;
}

template <typename Wrapper, typename... Args>
void MainWindow::dumpImage(const QString& title, Wrapper wrapper, Args... args)
{
    const std::optional<int> result = runAction(title, Polling::Keep, wrapper, args...);
    // The new file shows in the card's listing; the listing takes the lock itself.
    if (result && *result >= 0)
        listDirectory();
}

void MainWindow::dumpFrame()
{
    dumpImage(tr("Dump Frame Error"), dumpFrameWrapper, ui->dfHResComboBox->currentIndex(),
              ui->dfVResComboBox->currentIndex());
}

void MainWindow::dumpBitmap()
{
    dumpImage(tr("Dump Bitmap Error"), dumpBitmapWrapper);
}

QString MainWindow::askImageFile(bool forSaving, const QString& caption)
{
    return askFile(forSaving, caption, QStringLiteral("untitled.bmp"),
                   tr("Image Format (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)"));
}

QString MainWindow::askFile(bool forSaving, const QString& caption, const QString& suggestedName,
                            const QString& filter)
{
    // Opening and saving each start where they last went.
    AppSettings& settings = preferences->settings();
    const QString folder = forSaving ? settings.saveFolder() : settings.openFolder();
    const QString start = QDir::cleanPath(folder + QDir::separator() + suggestedName);
    const QString fileName = forSaving ? QFileDialog::getSaveFileName(this, caption, start, filter)
                                       : QFileDialog::getOpenFileName(this, caption, start, filter);
    if (!fileName.isEmpty()) {
        const QString chosenFolder = QFileInfo(fileName).absolutePath();
        if (forSaving)
            settings.setSaveFolder(chosenFolder);
        else
            settings.setOpenFolder(chosenFolder);
    }
    return fileName;
}

void MainWindow::open()
{
    const QString title = tr("Open Image Error");
    const QString fileName = askImageFile(false, tr("Open Image"));
    if (fileName.isNull())
        return;
    if (fileName.isEmpty()) {
        showErrorBox(this, title, tr("Invalid filename"));
        return;
    }
    // Read through QImage: QPixmap::load() caches by name and modification second, so a
    // file rewritten within the same second would show its old picture.
    QImage image;
    const QString problem = PictureFiles::read(fileName, &image);
    if (!problem.isEmpty()) {
        showErrorBox(this, title,
                     tr("Could not open %1: %2.").arg(QDir::toNativeSeparators(fileName), problem));
        return;
    }
    showFrame(QPixmap::fromImage(image));
}

void MainWindow::saveLayer(QGraphicsPixmapItem* layer, const QString& caption, const QString& title)
{
    const QString fileName = askImageFile(true, caption);
    if (fileName.isNull())
        return;
    if (fileName.isEmpty()) {
        showErrorBox(this, title, tr("Invalid filename"));
        return;
    }
    const QString problem = PictureFiles::write(layer->pixmap().toImage(), fileName);
    if (!problem.isEmpty())
        showErrorBox(this, title, tr("Could not save %1: %2.").arg(QDir::toNativeSeparators(fileName), problem));
}

void MainWindow::saveFrame()
{
    saveLayer(SFPixmap, tr("Save Frame"), tr("Save Frame Error"));
}

void MainWindow::saveBitmap()
{
    saveLayer(SBPixmap, tr("Save Bitmap"), tr("Save Bitmap Error"));
}

void MainWindow::clearFrame()
{
    SFPixmap->setPixmap(QPixmap());
    ui->actionSave_Frame->setEnabled(false);
    ui->actionClear_Frame->setEnabled(false);
    ui->sentFrameOpacitySpinBox->setEnabled(false);
    clearImageSelection();
    colourBounds->frameChanged();
    ui->imageView->setDragMode(QGraphicsView::NoDrag);
    if (!SBPixmap->pixmap().isNull()) {
        SBPixmap->setTransform(QTransform());
        fitImageView(SBPixmap);
    }
}

void MainWindow::clearBitmap()
{
    SBPixmap->setPixmap(QPixmap());
    ui->actionSave_Bitmap->setEnabled(false);
    ui->actionClear_Bitmap->setEnabled(false);
    ui->sentBitmapOpacitySpinBox->setEnabled(false);
}

void MainWindow::sentFrameOpacity(double opacity)
{
    SFPixmap->setOpacity(opacity);
}

void MainWindow::sentBitmapOpacity(double opacity)
{
    SBPixmap->setOpacity(opacity);
}

void MainWindow::changedSelection()
{
    const QPainterPath area = SFSBView->selectionArea();
    // A press, or a click without a drag: the area is still the one of the last drag.
    if (area == SFPath) {
        clearImageSelection();
        return;
    }
    SFPath = area;
    const QRect frame = SFPixmap->boundingRect().normalized().toAlignedRect();
    const QRect selection = SFPixmap->mapFromScene(area).boundingRect().normalized().toAlignedRect();
    SFRect->setRect(QRectF(frame.intersected(selection)));
    colourBounds->selectionChanged(SFRect->rect().toRect());
    ui->trackSelectionButton->setEnabled(true);
    ui->clearSelectionButton->setEnabled(true);
}

void MainWindow::trackSelection()
{
    // The pixels as shown at the press: in the live view new frames arrive while the level is asked.
    QImage image = SFPixmap->pixmap().toImage();
    const QRect selected = SFRect->rect().toRect();
    if (!selected.isEmpty())
        image = image.copy(selected);

    bool entered = false;
    const int level = QInputDialog::getInt(this, tr("Enter the Confidence Level"),
                                           tr("Confidence Interval Level coefficient"), 50, 0, 99, 1, &entered,
                                           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (!entered)
        return;
    // No frame, no pixels: there is nothing to take bounds from.
    if (image.isNull() || image.width() * image.height() == 0)
        return;
    const ColourBounds::Bounds bounds = ColourBounds::ofSpread(image, level);

    ui->redMinSpinBox->setValue(bounds.redMin);
    ui->redMaxSpinBox->setValue(bounds.redMax);
    ui->greenMinSpinBox->setValue(bounds.greenMin);
    ui->greenMaxSpinBox->setValue(bounds.greenMax);
    ui->blueMinSpinBox->setValue(bounds.blueMin);
    ui->blueMaxSpinBox->setValue(bounds.blueMax);

    // Each reports its own failure; the bitmap shows whatever bounds the camera then holds.
    setTrackingParametersApply();
    // While live, the bitmap after the next frame shows the new bounds.
    if (!liveView->isRunning())
        sendBitmap();
}

void MainWindow::clearSelection()
{
    clearBitmap();
    clearImageSelection();
}
