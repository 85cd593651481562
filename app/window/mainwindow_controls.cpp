// The Options tab's servo, automatic pan and tilt, pin, LED, filter, mode and monitor
// controls.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "ui_mainwindow.h"
#include "window/settingshapes.h"

namespace {
// The first argument of setServoPositionWrapper, which tells it which of the two servos to
// address.
constexpr int PanServo = 0;
constexpr int TiltServo = 1;
// Both dial resets use this for the widget and for the call, so the dial and the servo are given
// the same position.
constexpr int CentrePulse = 1500;
// Shared by the pan and the tilt reset; a change here alters both.
constexpr int ResetProportionalGain = 400;
constexpr int ResetDerivativeGain = 100;
} // namespace

// Sends the dial's present value along with the group box's state, so switching the servo on also
// carries a position that was turned on the dial but not applied yet.
void MainWindow::panDialEnable()
{
    runSetting(tr("Set Pan Servo Position Error"), groupBoxShape(ui->panGroupBox), setServoPositionWrapper, PanServo,
               checkState(ui->panGroupBox), ui->panDial->value());
}

void MainWindow::panDialApply()
{
    // The wrapper takes state and pulse length together, so the group box's state is sent again.
    // With the box unchecked, Apply passes the new length with the servo still off.
    runSetting(tr("Pan Servo Position Apply Error"), latchedShape({{ui->panDial, latchedPanPulseLengthValue}}),
               setServoPositionWrapper, PanServo, checkState(ui->panGroupBox), ui->panDial->value());
}

void MainWindow::panDialReset()
{
    // With the dial at 1800, the call carries pan servo 0, the present state and 1500, and the
    // shape holds the same 1500 for the dial.
    runSetting(tr("Pan Servo Position Reset Error"),
               resetShape({{ui->panDial, latchedPanPulseLengthValue}}, {CentrePulse}), setServoPositionWrapper,
               PanServo, checkState(ui->panGroupBox), CentrePulse);
}

void MainWindow::tiltDialEnable()
{
    // The same call as for pan, told apart by TiltServo as its first argument.
    runSetting(tr("Set Tilt Servo Position Error"), groupBoxShape(ui->tiltGroupBox), setServoPositionWrapper,
               TiltServo, checkState(ui->tiltGroupBox), ui->tiltDial->value());
}

void MainWindow::tiltDialApply()
{
    runSetting(tr("Tilt Servo Position Apply Error"), latchedShape({{ui->tiltDial, latchedTiltPulseLengthValue}}),
               setServoPositionWrapper, TiltServo, checkState(ui->tiltGroupBox), ui->tiltDial->value());
}

void MainWindow::tiltDialReset()
{
    // Only the pulse length is reset; the group box's state goes out as it stands.
    runSetting(tr("Tilt Servo Position Reset Error"),
               resetShape({{ui->tiltDial, latchedTiltPulseLengthValue}}, {CentrePulse}), setServoPositionWrapper,
               TiltServo, checkState(ui->tiltGroupBox), CentrePulse);
}

void MainWindow::automaticPan()
{
    // One wrapper takes both the on state and the reversed state, so each of the two pan slots
    // must send both. Leaving one out would lose the setting that did not change.
    runSetting(tr("Automatic Pan Error"), groupBoxShape(ui->APGroupBox), automaticPanWrapper,
               checkState(ui->APGroupBox), checkState(ui->APReversedCheckBox));
}

void MainWindow::automaticPanReversed()
{
    // Same arguments as automaticPan, but the shape names the reversed box, as that is the control
    // the user changed here.
    runSetting(tr("Automatic Pan Reversed Error"), checkBoxShape(ui->APReversedCheckBox), automaticPanWrapper,
               checkState(ui->APGroupBox), checkState(ui->APReversedCheckBox));
}

void MainWindow::automaticPanApply()
{
    // Both gains travel in one call, proportional first, so applying an edit to one also sends
    // whatever the other box shows.
    runSetting(tr("Automatic Pan Apply Error"),
               latchedShape({{ui->APPGainSpinBox, latchedPanPGainValue}, {ui->APDGainSpinBox, latchedPanDGainValue}}),
               autoPanParameters, ui->APPGainSpinBox->value(), ui->APDGainSpinBox->value());
}

void MainWindow::automaticPanReset()
{
    // The numbers match the widgets by position: 400 belongs to the P gain box and 100 to the D
    // gain box. Swapping either list alone would mix up the gains.
    runSetting(tr("Automatic Pan Reset Error"),
               resetShape({{ui->APPGainSpinBox, latchedPanPGainValue}, {ui->APDGainSpinBox, latchedPanDGainValue}},
                          {ResetProportionalGain, ResetDerivativeGain}),
               autoPanParameters, ResetProportionalGain, ResetDerivativeGain);
}

void MainWindow::automaticTilt()
{
    // The reversed state goes along unchanged when automatic tilt is switched.
    runSetting(tr("Automatic Tilt Error"), groupBoxShape(ui->ATGroupBox), automaticTiltWrapper,
               checkState(ui->ATGroupBox), checkState(ui->ATReversedCheckBox));
}

void MainWindow::automaticTiltReversed()
{
    runSetting(tr("Automatic Tilt Reversed Error"), checkBoxShape(ui->ATReversedCheckBox), automaticTiltWrapper,
               checkState(ui->ATGroupBox), checkState(ui->ATReversedCheckBox));
}

void MainWindow::automaticTiltApply()
{
    // As for pan, the proportional gain precedes the derivative gain in the shape and in the call.
    runSetting(
        tr("Automatic Tilt Apply Error"),
        latchedShape({{ui->ATPGainSpinBox, latchedTiltPGainValue}, {ui->ATDGainSpinBox, latchedTiltDGainValue}}),
        autoTiltParameters, ui->ATPGainSpinBox->value(), ui->ATDGainSpinBox->value());
}

void MainWindow::automaticTiltReset()
{
    // Uses the same two reset gains as pan, again in the order P, then D.
    runSetting(tr("Automatic Tilt Reset Error"),
               resetShape({{ui->ATPGainSpinBox, latchedTiltPGainValue}, {ui->ATDGainSpinBox, latchedTiltDGainValue}},
                          {ResetProportionalGain, ResetDerivativeGain}),
               autoTiltParameters, ResetProportionalGain, ResetDerivativeGain);
}

// The pins: the group box's check state is the direction (1 output), the High button's the
// level.
void MainWindow::panPinOutput()
{
    // Changing the direction also sends the level that the High button shows, so the two settings
    // reach the wrapper as a pair.
    runSetting(tr("Pan Output Error"), groupBoxShape(ui->PPOGroupBox), panOutputWrapper,
               checkState(ui->PPOGroupBox), checkState(ui->PPOHighRadioButton));
}

void MainWindow::panPinLow()
{
    // Low has no argument of its own: it is sent as the High button being unchecked. The buttons
    // must therefore have changed over before this slot reads them.
    runSetting(tr("Pan Output Low Error"),
               radioPairShape({{ui->PPOLowRadioButton, latchedP0State}, {ui->PPOHighRadioButton, latchedP1State}}),
               panOutputWrapper, checkState(ui->PPOGroupBox), checkState(ui->PPOHighRadioButton));
}

void MainWindow::panPinHigh()
{
    // The shape and the arguments equal those of panPinLow; only the error title differs, since
    // the High button's state carries the level.
    runSetting(tr("Pan Output High Error"),
               radioPairShape({{ui->PPOLowRadioButton, latchedP0State}, {ui->PPOHighRadioButton, latchedP1State}}),
               panOutputWrapper, checkState(ui->PPOGroupBox), checkState(ui->PPOHighRadioButton));
}

void MainWindow::tiltPinOutput()
{
    // Direction first, level second, as for the pan pin.
    runSetting(tr("Tilt Output Error"), groupBoxShape(ui->TPOGroupBox), tiltOutputWrapper,
               checkState(ui->TPOGroupBox), checkState(ui->TPOHighRadioButton));
}

void MainWindow::tiltPinLow()
{
    // Here too the level is read from the High button alone, so Low goes out as its unchecked
    // state.
    runSetting(tr("Tilt Output Low Error"),
               radioPairShape({{ui->TPOLowRadioButton, latchedT0State}, {ui->TPOHighRadioButton, latchedT1State}}),
               tiltOutputWrapper, checkState(ui->TPOGroupBox), checkState(ui->TPOHighRadioButton));
}

void MainWindow::tiltPinHigh()
{
    runSetting(tr("Tilt Output High Error"),
               radioPairShape({{ui->TPOLowRadioButton, latchedT0State}, {ui->TPOHighRadioButton, latchedT1State}}),
               tiltOutputWrapper, checkState(ui->TPOGroupBox), checkState(ui->TPOHighRadioButton));
}

void MainWindow::LEDPower()
{
    // The group box already shows the wanted state when this runs. Switching on passes the
    // frequency from the spin box, while switching off takes no argument.
    if (ui->LEDCGroupBox->isChecked())
        runSetting(tr("LED On Error"), groupBoxShape(ui->LEDCGroupBox), LEDOnWrapper,
                   ui->LEDFrequencySpinBox->value());
    else
        runSetting(tr("LED Off Error"), groupBoxShape(ui->LEDCGroupBox), LEDOffWrapper);
}

// Both frequency buttons switch the LED on, whatever the group box shows.
void MainWindow::LEDFrequencyApply()
{
    runSetting(tr("LED Frequency Apply Error"),
               latchedShape({{ui->LEDFrequencySpinBox, latchedLEDFrequencyValue}}), LEDOnWrapper,
               ui->LEDFrequencySpinBox->value());
}

void MainWindow::LEDFrequencyReset()
{
    // The 0 goes to LEDOnWrapper as a frequency; LEDOffWrapper is not involved, so a reset is not
    // the same call as unchecking the group box.
    runSetting(tr("LED Frequency Reset Error"),
               resetShape({{ui->LEDFrequencySpinBox, latchedLEDFrequencyValue}}, {0}), LEDOnWrapper, 0);
}

void MainWindow::invertedFilter()
{
    // One slot serves both buttons. The state is read once so that the error title and the
    // argument cannot disagree.
    const bool on = ui->invertedFilterOnButton->isChecked();
    runSetting(on ? tr("Inverted Filter On Error") : tr("Inverted Filter Off Error"),
               radioPairShape({{ui->invertedFilterOffButton, latchedFilterOffState},
                               {ui->invertedFilterOnButton, latchedFilterOnState}}),
               invertedFilterWrapper, on ? 1 : 0);
}

void MainWindow::noiseFilterApply()
{
    runSetting(tr("Noise Filter Apply Error"), latchedShape({{ui->noiseFilterSpinBox, latchedNoiseFilterValue}}),
               noiseFilterWrapper, ui->noiseFilterSpinBox->value());
}

void MainWindow::noiseFilterReset()
{
    // The 0 for the spin box and the 0 for the wrapper belong together.
    runSetting(tr("Noise Filter Reset Error"),
               resetShape({{ui->noiseFilterSpinBox, latchedNoiseFilterValue}}, {0}), noiseFilterWrapper, 0);
}

// The streams read the poll, switching and line modes from their latched members.
void MainWindow::pollMode()
{
    // The mode shape gets the latched member besides the box, which the plain checkBoxShape used
    // elsewhere does not. Dropping it would cut the streams' copy off from this setting.
    runSetting(tr("Poll Mode Error"), modeCheckBoxShape(ui->pollModeCheckBox, latchedPMState), pollModeWrapper,
               checkState(ui->pollModeCheckBox));
}

void MainWindow::switchingMode()
{
    runSetting(tr("Switching Mode Error"), modeCheckBoxShape(ui->switchingModeCheckBox, latchedSMState),
               switchingModeWrapper, checkState(ui->switchingModeCheckBox));
}

void MainWindow::lineMode()
{
    runSetting(tr("Line Mode Error"), modeCheckBoxShape(ui->lineModeCheckBox, latchedLMState), lineModeWrapper,
               checkState(ui->lineModeCheckBox));
}

void MainWindow::histogramTracking()
{
    // Histogram tracking keeps a latched member too, so it takes the mode shape like the three
    // modes above.
    runSetting(tr("Histogram Tracking Error"), modeCheckBoxShape(ui->histogramTrackingCheckBox, latchedHTState),
               histogramTrackingWrapper, checkState(ui->histogramTrackingCheckBox));
}

void MainWindow::monitorOff()
{
    // The choice lies in the wrapper, which takes no argument. Both buttons are in the shape
    // because picking one changes the other.
    runSetting(tr("Monitor Off Error"),
               radioPairShape({{ui->m0RadioButton, latchedM0State}, {ui->m1RadioButton, latchedM1State}}),
               monitorOffWrapper);
}

void MainWindow::monitorOn()
{
    runSetting(tr("Monitor On Error"),
               radioPairShape({{ui->m0RadioButton, latchedM0State}, {ui->m1RadioButton, latchedM1State}}),
               monitorOnWrapper);
}

void MainWindow::monitorFreeze()
{
    // Freeze and signal use the plain check box shape, with no latched member passed in.
    runSetting(tr("Monitor Freeze Error"), checkBoxShape(ui->mfCheckBox), monitorFreezeWrapper,
               checkState(ui->mfCheckBox));
}

void MainWindow::monitorSignal()
{
    runSetting(tr("Monitor Signal Error"), checkBoxShape(ui->msCheckBox), monitorSignalWrapper,
               checkState(ui->msCheckBox));
}
