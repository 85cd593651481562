// The colour-bounds editor's place in the window: where it opens from, and what its Apply
// and Revert do with the tracking parameters.
#include "window/mainwindow.h"

#include "colour/colourboundstool.h"
#include "colour/teachingpanel.h"
#include "viewing/workspacepanel.h"
#include "ui_mainwindow.h"
#include "viewing/liveview.h"
#include "viewing/markstyle.h"

#include <QDialog>
#include <QPushButton>

// Connects the colour-bounds editor and the teaching panel to the window by handing each a struct
// of callbacks, and the editor its widgets as well. Both apply through applyColourBounds, which
// refuses without a connection, and the teaching panel shows its bounds through showBounds, which
// fills the six spin boxes. The editor must exist before setUpTeaching runs, because that method
// connects to its signals.
void MainWindow::setUpColourBoundsEditor()
{
    ColourBoundsTool::Controls controls;
    // The order is minimum then maximum for red, green and blue, the same order in which
    // cameraBounds below lists the latched values.
    controls.bounds = {ui->redMinSpinBox,   ui->redMaxSpinBox,  ui->greenMinSpinBox,
                       ui->greenMaxSpinBox, ui->blueMinSpinBox, ui->blueMaxSpinBox};
    controls.ranges = {ui->TWRedRangeSpinBox, ui->TWGreenRangeSpinBox, ui->TWBlueRangeSpinBox};
    controls.noiseFilter = ui->noiseFilterSpinBox;
    controls.bitmapOpacity = ui->sentBitmapOpacitySpinBox;
    controls.cameraApply = ui->tpApplyPushButton;

    ColourBoundsTool::Actions actions;
    actions.apply = [this] { applyColourBounds(); };
    actions.revert = [this] { revertTrackingParameters(); };
    // Reads the latched members at each call, not the spin boxes, so edits that were not applied
    // do not pass for the camera's bounds.
    actions.cameraBounds = [this] {
        return ColourBounds::Bounds{latchedRedMinValue,   latchedRedMaxValue,  latchedGreenMinValue,
                                    latchedGreenMaxValue, latchedBlueMinValue, latchedBlueMaxValue};
    };
    // Without a mark style, the colour falls back to one that contrasts with the mean.
    actions.markColour = [this](QRgb mean) {
        return markStyle ? markStyle->colourOver(mean) : MarkStyle::contrasting(mean);
    };
    actions.dialogMade = [this](QDialog* dialog) { shareShortcutsWith(dialog); };
    colourBounds = new ColourBoundsTool(this, SFPixmap, controls, actions);

    // Opened from the Viewing tab's Tracking Control and from the Tracking Parameters group.
    for (QPushButton* button : {ui->colourBoundsButton, ui->tpColourBoundsButton})
        connect(button, &QPushButton::clicked, this, &MainWindow::showColourBoundsEditor);
}

void MainWindow::showColourBoundsEditor()
{
    colourBounds->show();
}

void MainWindow::showBounds(const ColourBounds::Bounds& bounds)
{
    ui->redMinSpinBox->setValue(bounds.redMin);
    ui->redMaxSpinBox->setValue(bounds.redMax);
    ui->greenMinSpinBox->setValue(bounds.greenMin);
    ui->greenMaxSpinBox->setValue(bounds.greenMax);
    ui->blueMinSpinBox->setValue(bounds.blueMin);
    ui->blueMaxSpinBox->setValue(bounds.blueMax);
}

// The camera's answer follows: its bitmap for the bounds it now holds.
bool MainWindow::applyColourBounds()
{
    // The End action is enabled only while connected, so it serves as the connection test here.
    if (!ui->actionEnd->isEnabled()) {
        showViewingNote(tr("Apply needs the camera: connect with Begin (Ctrl+B), then press Apply again."));
        return false;
    }
    setTrackingParametersApply();
    updateTeachHint();
    // While live, the bitmap after the next frame shows them.
    if (!liveView->isRunning())
        sendBitmap();
    // True says that a connection was there and the steps above ran; false is returned only for
    // the missing connection.
    return true;
}

void MainWindow::setUpTeaching()
{
    TeachingPanel::Host host;
    // The picture is fetched from the editor at each call, so the panel works on the current one.
    host.picture = [this] { return colourBounds->frame565(); };
    // toRect rounds the selection's coordinates to whole numbers.
    host.selection = [this] { return SFRect->rect().toRect(); };
    host.show = [this](const ColourBounds::Bounds& bounds) { showBounds(bounds); };
    host.apply = [this] { return applyColourBounds(); };
    teaching = new TeachingPanel(host);
    connect(colourBounds, &ColourBoundsTool::pictureChanged, teaching, &TeachingPanel::pictureChanged);
    connect(colourBounds, &ColourBoundsTool::bitmapCompared, teaching, &TeachingPanel::bitmapCompared);
    workspace->addSection(tr("Teach by Examples"), QStringLiteral("teachingControl"), teaching);
}
