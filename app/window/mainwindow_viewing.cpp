// The Viewing tab: frames and bitmaps, image files, and tracking bounds from a selection.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "colour/colourbounds.h"
#include "colour/colourboundseditor.h"
#include "colour/colourboundstool.h"
#include "colour/teachingpanel.h"
#include "common/errorbox.h"
#include "common/redrawthrottle.h"
#include "tarsic4_pixels.h"
#include "tarsic4_qimage.h"
#include "ui_mainwindow.h"
#include "viewing/imageviewzoom.h"
#include "tracking/recorder.h"
#include "tracking/streamdisplay.h"
#include "viewing/bitmaplayer.h"
#include "viewing/livetracking.h"
#include "viewing/markstyle.h"
#include "viewing/pixelreadout.h"
#include "viewing/selectionkeys.h"
#include "viewing/unsentbounds.h"
#include "viewing/liveview.h"
#include "viewing/picturefiles.h"
#include "viewing/workspacepanel.h"
#include "window/windowpreferences.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QSpinBox>
#include <QStatusBar>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGuiApplication>
#include <QGraphicsRectItem>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>

#include <optional>

namespace {

// How long the status bar tells of a picture cut short by a lost camera.
constexpr int LostFrameNoteMs = 30000;

// Hands a widget's key presses to a function first.
class KeyFilter : public QObject
{
public:
    KeyFilter(std::function<bool(QKeyEvent*)> keys, QObject* parent) : QObject(parent), m_keys(std::move(keys)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && m_keys(static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QKeyEvent*)> m_keys;
};

using tarsic4::BitmapHeight;
using tarsic4::BitmapWidth;

// The mean colour of the frame under the bitmap's tracked cells, sampled at each cell's
// middle.
QRgb meanUnder(const QImage& frame, const BitmapLayer& layer)
{
    if (frame.isNull() || layer.cells().isEmpty())
        return qRgb(0, 0, 0);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < BitmapHeight; ++y) {
        for (int x = 0; x < BitmapWidth; ++x) {
            if (!layer.cells()[y * BitmapWidth + x])
                continue;
            const QRgb c = frame.pixel((2 * x + 1) * frame.width() / (2 * BitmapWidth),
                                       (2 * y + 1) * frame.height() / (2 * BitmapHeight));
            r += qRed(c), g += qGreen(c), b += qBlue(c);
            ++n;
        }
    }
    return n == 0 ? qRgb(0, 0, 0) : qRgb(int(r / n), int(g / n), int(b / n));
}

} // namespace

void MainWindow::resetViewingTab()
{
    // The picture stays for study after End or a lost line (and when connecting again); the
    // camera's bitmap and a live result do not outlive the connection.
    for (QAction* action : {ui->actionSave_Bitmap, ui->actionClear_Bitmap})
        action->setEnabled(false);
    SBPixmap->setPixmap(QPixmap());
    SBPixmap->setStale(false);
    liveTracking->clear();
    for (QComboBox* box : {ui->sfHResComboBox, ui->sfVResComboBox, ui->dfHResComboBox, ui->dfVResComboBox})
        box->setCurrentIndex(0);
    SBPixmap->setOpacity(0.5);
    SFPixmap->setOpacity(1.0);
    ui->sentBitmapOpacitySpinBox->setValue(0.5);
    ui->sentFrameOpacitySpinBox->setValue(1.0);
    ui->sentBitmapOpacitySpinBox->setEnabled(false);
    const bool picture = !SFPixmap->pixmap().isNull();
    ui->sentFrameOpacitySpinBox->setEnabled(picture);
    for (QAction* action : {ui->actionSave_Frame, ui->actionClear_Frame})
        action->setEnabled(picture);
    clearImageSelection();
    ui->imageView->setDragMode(picture ? QGraphicsView::RubberBandDrag : QGraphicsView::NoDrag);
    colourBounds->frameChanged();
    updateTeachHint();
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
    UnsentBounds::Host unsent;
    unsent.apply = [this](const ColourBounds::Bounds& bounds) {
        if (ui->actionEnd->isEnabled())
            showBounds(bounds);
        if (!applyColourBounds())
            return false;
        // A failed setting shows the camera's bounds again; in the live view they wait.
        return liveView->isRunning() || !latchedBoundsDiffer(bounds);
    };
    unsentBounds = new UnsentBounds(unsent, this);
    workspace->addToTeaching(unsentBounds->widget());
    connect(unsentBounds, &UnsentBounds::changed, this, &MainWindow::updateTeachHint);
    // The marks' colour, in the picture's section.
    auto* marks = new QComboBox;
    marks->setObjectName(QStringLiteral("markColourComboBox"));
    marks->setToolTip(tr("The colour of the marks over the picture: the camera's bitmap hatched, the host's "
                         "preview outlined"));
    auto* marksLabel = new QLabel(tr("Mar&ks"));
    marksLabel->setBuddy(marks);
    auto* legend = new QLabel(tr("camera hatched, preview outlined"));
    legend->setObjectName(QStringLiteral("markLegend"));
    legend->setWordWrap(true);
    ui->pictureControlLayout->addWidget(marksLabel, 4, 0);
    ui->pictureControlLayout->addWidget(marks, 4, 1, 1, 2);
    ui->pictureControlLayout->addWidget(legend, 4, 3);
    markStyle = new MarkStyle(marks, this);
    connect(markStyle, &MarkStyle::changed, this, [this] {
        SBPixmap->setColour(bitmapMarkColour());
        colourBounds->marksChanged();
    });

    setUpTeaching();
    liveTracking = new LiveTracking(liveView, SFPixmap, this);
    workspace->addSection(tr("Tracking"), QStringLiteral("liveTrackingControl"), liveTracking->section());
    connect(liveView, &LiveView::trackingChanged, this, [this](LiveView::Tracking mode) {
        if (mode == LiveView::Tracking::Off) {
            liveTracking->clear();
            endLiveTrackingStream();
        }
    });
    workspace->orderTabs();

    teachHint = new QLabel;
    teachHint->setObjectName(QStringLiteral("teachHint"));
    teachHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(teachHint, 1);
    teachHint->hide();

    PixelReadout::Host readout;
    readout.pixelAt = [this](QPoint at) -> std::optional<uint16_t> {
        const QImage& frame = colourBounds->frame565();
        if (frame.isNull() || !frame.rect().contains(at))
            return std::nullopt;
        return reinterpret_cast<const uint16_t*>(frame.constScanLine(at.y()))[at.x()];
    };
    readout.bounds = [this] { return colourBounds->bounds(); };
    // The status bar is too narrow at 1024 pixels for both; the hint comes back when the pointer leaves.
    readout.shown = [this](bool shown) { teachHint->setVisible(!shown && !teachHint->text().isEmpty()); };
    pixelReadout = new PixelReadout(ui->imageView, SFPixmap, statusBar(), readout, this);
    for (QSpinBox* box : {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox, ui->greenMaxSpinBox,
                          ui->blueMinSpinBox, ui->blueMaxSpinBox})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), pixelReadout, &PixelReadout::refresh);

    auto* keys = new KeyFilter([this](QKeyEvent* event) { return selectByKey(event->key(), event->modifiers()); }, this);
    ui->imageView->installEventFilter(keys);
}

bool MainWindow::selectByKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (SFPixmap->pixmap().isNull())
        return false;
    const std::optional<QRect> next =
        SelectionKeys::moved(SFRect->rect().toRect(), SFPixmap->pixmap().size(), key, modifiers);
    if (!next)
        return false;
    SFRect->setRect(QRectF(*next));
    colourBounds->selectionChanged(*next);
    ui->trackSelectionButton->setEnabled(true);
    ui->clearSelectionButton->setEnabled(true);
    return true;
}

void MainWindow::showViewingNote(const QString& text)
{
    teachHint->setText(text);
    teachHint->setToolTip(text);
    teachHint->setVisible(!text.isEmpty() && (!pixelReadout || pixelReadout->text().isEmpty()));
}

QColor MainWindow::bitmapMarkColour() const
{
    return markStyle->colourOver(meanUnder(SFPixmap->pixmap().toImage(), *SBPixmap));
}

bool MainWindow::boundsTakeEverything() const
{
    return !latchedBoundsDiffer(ColourBounds::Bounds());
}

void MainWindow::keepTaughtBounds(const ColourBounds::Bounds& taught)
{
    if (taught != ColourBounds::Bounds())
        unsentBounds->keep(taught);
}

bool MainWindow::latchedBoundsDiffer(const ColourBounds::Bounds& bounds) const
{
    return bounds != ColourBounds::Bounds{latchedRedMinValue,   latchedRedMaxValue,  latchedGreenMinValue,
                                          latchedGreenMaxValue, latchedBlueMinValue, latchedBlueMaxValue};
}

void MainWindow::updateTeachHint()
{
    if (unsentBounds && unsentBounds->bounds() && ui->actionEnd->isEnabled()) {
        showViewingNote(tr("Taught bounds not sent yet: press Send to Camera, or Discard."));
        return;
    }
    // While a picture shows and the camera would track every pixel.
    const bool untaught = ui->actionEnd->isEnabled() && !SFPixmap->pixmap().isNull() && boundsTakeEverything();
    showViewingNote(untaught ? tr("Not taught yet: drag a box over the object, then press Track Selection.")
                             : QString());
}

bool MainWindow::receiveTracking(const QString& title, int mode)
{
    Tarsic4_tracking_data_t result{};
    const bool window = LiveView::Tracking(mode) == LiveView::Tracking::Window;
    if (!runTask(title, trackOnceWrapper, window, ui->TWRedRangeSpinBox->value(), ui->TWGreenRangeSpinBox->value(),
                 ui->TWBlueRangeSpinBox->value(), &result))
        return false;
    // Each cycle the camera takes new bounds around the window's colour: the controls follow.
    if (window && !readBackTrackingParameters())
        return false;
    liveTracking->show(result, SFPixmap->pixmap().size());
    // The Tracking tab follows as it follows a stream: its numbers and picture, the plot
    // over time, a recording.
    if (!liveTrackingShownAsStream) {
        liveTrackingShownAsStream = true;
        Recorder::Layout layout;
        layout.tracking = true;
        streamDisplay->streamStarted(layout, true);
    }
    trackingData = result;
    streamDisplay->addTracking(trackingData);
    trackingLabelsWait = true;
    trackingResultWaits = true;
    pictureWaits = true;
    streamDisplay->requestRedraw();
    return true;
}

void MainWindow::liveViewEnded()
{
    // Its last picture stays, without a result that belongs to the live view, nor a bitmap
    // of an earlier picture.
    liveTracking->clear();
    if (SBPixmap->isStale())
        clearBitmap();
    endLiveTrackingStream();
}

void MainWindow::endLiveTrackingStream()
{
    if (liveTrackingShownAsStream) {
        liveTrackingShownAsStream = false;
        streamDisplay->streamEnded();
    }
}

bool MainWindow::endLiveViewFor(QObject* trigger)
{
    if (!liveView->isRunning())
        return false;
    const QPointer<QObject> source(trigger);
    if (qobject_cast<QAction*>(trigger) && trigger != ui->actionLive) {
        liveView->endThen([source] {
            if (auto* action = qobject_cast<QAction*>(source.data()); action && action->isEnabled())
                action->trigger();
        });
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(trigger);
    if (button && !button->isCheckable()) {
        liveView->endThen([source] {
            if (auto* again = qobject_cast<QAbstractButton*>(source.data()); again && again->isEnabled())
                again->click();
        });
        return true;
    }
    return false;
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

void MainWindow::showFrame(const QPixmap& pixmap, ColourTools tools)
{
    SFPixmap->setPixmap(pixmap);
    ui->actionSave_Frame->setEnabled(true);
    ui->actionClear_Frame->setEnabled(true);
    ui->sentFrameOpacitySpinBox->setEnabled(true);
    clearImageSelection();
    ui->imageView->setDragMode(QGraphicsView::RubberBandDrag);
    scaleBitmapToFrame();
    fitImageView(SFPixmap);
    if (tools == ColourTools::Now)
        colourBounds->frameChanged();
    else
        colourBounds->frameArriving();
    if (pixelReadout)
        pixelReadout->refresh();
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
    liveTracking->frameStarted();
    // The bitmap over the picture was taken with the frame before.
    const bool hadBitmap = !SBPixmap->pixmap().isNull();
    if (hadBitmap)
        SBPixmap->setStale(true);
    if (!over)
        showFrame(QPixmap::fromImage(progressiveFrame.image()), ColourTools::WhenComplete);
    SFPixmap->fillFrom(&progressiveFrame.image());
    frameFilling = true;
    // A column is its header, two bytes a pixel and the end of the line. The window hears of
    // new columns as they end, not at the pace of the call's progress in the status bar.
    const auto columnsArrived = [this] { QMetaObject::invokeMethod(this, [this] { frameColumnsArrived(); }, Qt::QueuedConnection); };
    // The status bar's progress reaches the screen in the picture's paints, not in its own.
    const CallProgress::Call call{2 * unsigned(verticalResolution) + 6,
                                  progressiveFrame.deviceObserver(columnsArrived, FrameRefreshMs), frameRedraw};
    const bool sent = runTask(title, call, sendFrameWrapper, horizontalScale, verticalScale,
                              progressiveFrame.pixelBuffer(), size_t(horizontalResolution), size_t(verticalResolution));
    frameFilling = false;
    frameRedraw->cancel();
    // Stopped, or the camera went away: the columns that came stay.
    bool cut = CallProgress::wasStopped(GUIFuture);
    if (cut)
        progressiveFrame.update();
    else if (sent)
        progressiveFrame.complete();
    else if (lineLost)
        cut = progressiveFrame.update() || progressiveFrame.columnsShown() > 0;
    if (cut && lineLost)
        statusBar()->showMessage(tr("The camera went away after %1 of the picture's %2 columns: they stay on the screen.")
                                     .arg(progressiveFrame.columnsShown())
                                     .arg(horizontalResolution),
                                 LostFrameNoteMs);
    // The frame layer shows its pixmap again, the whole frame or what came of it.
    if (sent || cut)
        SFPixmap->setPixmap(QPixmap::fromImage(progressiveFrame.image()));
    SFPixmap->endFilling();
    // A bitmap of its own follows only in the live view, and there only when it is fetched.
    const bool bitmapFollows = liveView->isRunning() && ui->liveOverlayCheckBox->isChecked() && !boundsTakeEverything();
    if (sent) {
        frameShare = 1.0;
        colourBounds->frameChanged();
        if (hadBitmap && !bitmapFollows)
            clearBitmap();
        updateTeachHint();
        pixelReadout->refresh();
    } else if (cut) {
        frameShare = double(progressiveFrame.columnsShown()) / horizontalResolution;
        colourBounds->frameChanged();
        if (hadBitmap)
            clearBitmap();
    } else if (before.isNull()) {
        SBPixmap->setStale(false);
        clearFrame();
    } else if (over) {
        SBPixmap->setStale(false);
        SFPixmap->setPixmap(before);
    } else {
        SBPixmap->setStale(false);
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
    SBPixmap->setBitmap(bitmap, QColor());
    SBPixmap->setColour(bitmapMarkColour());
    // Over a frame that stopped early, only over the columns that came.
    SBPixmap->setShownColumns(int(frameShare * BitmapWidth));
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
    // A picture of its own: no bitmap of the camera's belongs to it.
    clearBitmap();
    frameShare = 1.0;
    showFrame(QPixmap::fromImage(image));
    updateTeachHint();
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
    SBPixmap->setStale(false);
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
    // While Mark Samples is on, the box is a sample too: of the background with Shift held.
    teaching->boxDrawn(SFRect->rect().toRect(), QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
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
    showBounds(ColourBounds::ofSpread(image, level));

    // Without a camera the bounds wait in the workspace, its preview showing them.
    if (!ui->actionEnd->isEnabled()) {
        showViewingNote(tr("Bounds taken from the box. Apply needs the camera: connect with Begin (Ctrl+B), then "
                           "press Apply."));
        return;
    }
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
