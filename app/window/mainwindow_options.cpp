// The Options tab's controls put back to the camera's power-up values. The controls' commands
// are in mainwindow_camera.cpp, mainwindow_controls.cpp and mainwindow_trackingsetup.cpp, in
// the shapes of settingshapes.h.
#include "window/mainwindow.h"

#include "ui_mainwindow.h"

#include <QLabel>

// Puts default values into the Options tab's widgets and, beside them, into the latched members
// that other code reads instead of the widgets; it makes no call to the camera itself. Two helpers
// hold what resetCameraControlsAfterSleep() and resetOptionsTab() have in common. The camera
// helper changes widgets alone, so each caller also clears the latched brightness and contrast,
// while the register and status helper covers its own latched members.
void MainWindow::resetCameraControls()
{
    ui->agcCheckBox->setChecked(true);
    ui->awbCheckBox->setChecked(true);
    for (QCheckBox* box : {ui->hmCheckBox, ui->vfCheckBox, ui->bwCheckBox, ui->ngCheckBox, ui->tmCheckBox,
                           ui->ctCheckBox})
        box->setChecked(false);
    ui->brightnessSlider->setValue(0);
    ui->contrastSlider->setValue(0);
}

void MainWindow::resetRegisterAndStatusControls()
{
    ui->regAddressSpinBox->setValue(0);
    ui->regValueSpinBox->setValue(0);
    latchedRegAddress = 0;
    latchedRegValue = 0;
    ui->StatusCGroupBox->setChecked(false);
    for (QLabel* label : {ui->userButtonStateValue, ui->userButtonDurationValue, ui->userButtonPressedValue,
                          ui->userButtonReleasedValue, ui->panInputValue, ui->tiltInputValue,
                          ui->panServoPositionValue, ui->tiltServoPositionValue})
        label->setNum(0);
    // Enough to end polling without waiting: startStatusRound() begins nothing while this is
    // false, and statusUpdate() starts no further round after one in flight. stopStatusPolling()
    // would block until that round was handled.
    statusUpdateEnable = false;
}

// The narrower reset: servo, tracking, gain, filter and stream mode settings keep their values, in
// the widgets and in the latched members alike.
void MainWindow::resetCameraControlsAfterSleep()
{
    resetCameraControls();
    latchedBrightnessValue = 0;
    latchedContrastValue = 0;
    resetRegisterAndStatusControls();
}

void MainWindow::resetOptionsTab()
{
    resetCameraControls();
    ui->brightnessValue->setNum(0);
    ui->contrastValue->setNum(0);
    latchedBrightnessValue = 0;
    latchedContrastValue = 0;

    ui->panGroupBox->setChecked(false);
    ui->tiltGroupBox->setChecked(false);
    ui->panDial->setValue(1500);
    ui->tiltDial->setValue(1500);
    ui->panValue->setNum(1500);
    ui->tiltValue->setNum(1500);
    latchedPanPulseLengthValue = 1500;
    latchedTiltPulseLengthValue = 1500;

    ui->redMinSpinBox->setValue(0);
    ui->redMaxSpinBox->setValue(255);
    ui->greenMinSpinBox->setValue(0);
    ui->greenMaxSpinBox->setValue(255);
    ui->blueMinSpinBox->setValue(0);
    ui->blueMaxSpinBox->setValue(255);
    ui->xMinSpinBox->setValue(0);
    ui->yMinSpinBox->setValue(0);
    // The bounds are inclusive: the 160 x 120 tracking picture has columns 0 to 159 and rows 0 to
    // 119, so the window spans all of it.
    ui->xMaxSpinBox->setValue(159);
    ui->yMaxSpinBox->setValue(119);
    latchedRedMinValue = 0;
    latchedRedMaxValue = 255;
    latchedGreenMinValue = 0;
    latchedGreenMaxValue = 255;
    latchedBlueMinValue = 0;
    latchedBlueMaxValue = 255;
    latchedXMinValue = 0;
    latchedYMinValue = 0;
    latchedXMaxValue = 159;
    latchedYMaxValue = 119;

    // Qt ignores unchecking the checked button of an exclusive group; in such a group it is
    // checking the partner that moves the mark.
    ui->m0RadioButton->setChecked(false);
    ui->m1RadioButton->setChecked(true);
    // trackColor() and trackWindow() clear this box again once their stream has started.
    ui->mfCheckBox->setChecked(true);
    ui->msCheckBox->setChecked(false);
    latchedM0State = false;
    latchedM1State = true;

    ui->APGroupBox->setChecked(false);
    ui->ATGroupBox->setChecked(false);
    ui->APReversedCheckBox->setChecked(false);
    ui->ATReversedCheckBox->setChecked(false);
    ui->APPGainSpinBox->setValue(400);
    ui->APDGainSpinBox->setValue(100);
    ui->ATPGainSpinBox->setValue(400);
    ui->ATDGainSpinBox->setValue(100);
    latchedPanPGainValue = 400;
    latchedPanDGainValue = 100;
    latchedTiltPGainValue = 400;
    latchedTiltDGainValue = 100;

    ui->PPOGroupBox->setChecked(false);
    ui->TPOGroupBox->setChecked(false);
    ui->PPOLowRadioButton->setChecked(true);
    ui->PPOHighRadioButton->setChecked(false);
    ui->TPOLowRadioButton->setChecked(true);
    ui->TPOHighRadioButton->setChecked(false);
    latchedP0State = true;
    latchedP1State = false;
    latchedT0State = true;
    latchedT1State = false;

    ui->LEDCGroupBox->setChecked(true);
    ui->LEDFrequencySpinBox->setValue(0);
    latchedLEDFrequencyValue = 0;

    ui->invertedFilterOffButton->setChecked(true);
    ui->invertedFilterOnButton->setChecked(false);
    ui->noiseFilterSpinBox->setValue(0);
    latchedFilterOffState = true;
    latchedFilterOnState = false;
    latchedNoiseFilterValue = 0;

    for (QCheckBox* box : {ui->pollModeCheckBox, ui->switchingModeCheckBox, ui->lineModeCheckBox,
                           ui->histogramTrackingCheckBox})
        box->setChecked(false);
    // The stream code goes by these, not by the boxes: a line mode flag left true would make
    // getTypeDataPacket() fetch a bitmap after every other packet, and a poll mode flag would end
    // the stream after one.
    latchedPMState = false;
    latchedSMState = false;
    latchedLMState = false;
    latchedHTState = false;

    resetRegisterAndStatusControls();
}
