// The Options tab's camera controls: automatic controls and picture modes, brightness,
// contrast and single registers.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "ui_mainwindow.h"
#include "window/settingshapes.h"

// Each slot below turns a control, or a small group of them, into one runSetting call made of an
// error title, a shape built from the widgets concerned, the wrapper to run and its arguments. The
// check boxes send their current state, while the sliders have an Apply that sends the widget's
// value and a Reset that sends 0. The two register slots share this list, which pairs the address
// and value boxes with their latched members, and the read alone replaces the shape's success
// step.
auto MainWindow::registerControls()
{
    return QList<LatchedValue>{{ui->regAddressSpinBox, latchedRegAddress}, {ui->regValueSpinBox, latchedRegValue}};
}

void MainWindow::automaticGainControl()
{
    runSetting(tr("Automatic Gain Control Error"), checkBoxShape(ui->agcCheckBox), autoGainControlWrapper,
               checkState(ui->agcCheckBox));
}

void MainWindow::automaticWhiteBalance()
{
    runSetting(tr("Automatic White Balance Error"), checkBoxShape(ui->awbCheckBox), autoWhiteBalanceWrapper,
               checkState(ui->awbCheckBox));
}

void MainWindow::horizontalMirror()
{
    runSetting(tr("Horizontal Mirror Error"), checkBoxShape(ui->hmCheckBox), horizontalMirrorWrapper,
               checkState(ui->hmCheckBox));
}

void MainWindow::verticalFlip()
{
    runSetting(tr("Vertical Flip Error"), checkBoxShape(ui->vfCheckBox), verticalFlipWrapper,
               checkState(ui->vfCheckBox));
}

void MainWindow::blackAndWhiteMode()
{
    runSetting(tr("Black And White Mode Error"), checkBoxShape(ui->bwCheckBox), blackAndWhiteModeWrapper,
               checkState(ui->bwCheckBox));
}

void MainWindow::negativeMode()
{
    runSetting(tr("Negative Mode Error"), checkBoxShape(ui->ngCheckBox), negativeModeWrapper,
               checkState(ui->ngCheckBox));
}

void MainWindow::testMode()
{
    runSetting(tr("Test Mode Error"), checkBoxShape(ui->tmCheckBox), testModeWrapper, checkState(ui->tmCheckBox));
}

void MainWindow::colorTracking()
{
    runSetting(tr("Color Tracking Error"), checkBoxShape(ui->ctCheckBox), colorTrackingWrapper,
               checkState(ui->ctCheckBox));
}

void MainWindow::brightnessApply()
{
    // The value is read from the slider when the slot runs, and the same slider goes into the
    // shape with its latched member.
    runSetting(tr("Camera Brightness Apply Error"), latchedShape({{ui->brightnessSlider, latchedBrightnessValue}}),
               cameraBrightnessWrapper, ui->brightnessSlider->value());
}

void MainWindow::brightnessReset()
{
    // Zero appears twice, in the shape for the slider and as the wrapper's argument. Change both
    // together, or the window and the camera are given different values.
    runSetting(tr("Camera Brightness Reset Error"),
               resetShape({{ui->brightnessSlider, latchedBrightnessValue}}, {0}), cameraBrightnessWrapper, 0);
}

void MainWindow::contrastApply()
{
    runSetting(tr("Camera Contrast Apply Error"), latchedShape({{ui->contrastSlider, latchedContrastValue}}),
               cameraContrastWrapper, ui->contrastSlider->value());
}

void MainWindow::contrastReset()
{
    // As with brightness, the 0 for the slider and the 0 for the camera have to stay equal.
    runSetting(tr("Camera Contrast Reset Error"), resetShape({{ui->contrastSlider, latchedContrastValue}}, {0}),
               cameraContrastWrapper, 0);
}

void MainWindow::registerRead()
{
    SettingShape shape = latchedShape(registerControls());
    // The register's content comes back as the call's result, so the success step is replaced by
    // one that puts that number into the value box and its latched member. The address box is left
    // out because a read does not change it.
    shape.succeeded = [this](int value) { showAndLatch({{ui->regValueSpinBox, latchedRegValue}}, {value}); };
    runSetting(tr("Register Read Error"), shape, cameraRegisterReadWrapper, ui->regAddressSpinBox->value());
}

void MainWindow::registerWrite()
{
    // Address comes first, then value; the closing 255 is fixed here and no control changes it.
    runSetting(tr("Register Write Error"), latchedShape(registerControls()), cameraRegisterWriteWrapper,
               ui->regAddressSpinBox->value(), ui->regValueSpinBox->value(), 255);
}
