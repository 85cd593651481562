// The Options tab's tracking set-up: the colour bounds of colour tracking and the tracking
// window, applied, reset to the camera's defaults, or read back from the camera.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "ui_mainwindow.h"
#include "viewing/liveview.h"
#include "window/settingshapes.h"

namespace {
// Red min, red max, green min, green max, blue min, blue max: every colour.
const QList<int> DefaultParameters = {0, 255, 0, 255, 0, 255};
// x min, y min, x max, y max: the whole 160 x 120 image.
const QList<int> DefaultWindow = {0, 0, 159, 119};
} // namespace

auto MainWindow::trackingParameterControls()
{
    return QList<LatchedValue>{
        {ui->redMinSpinBox, latchedRedMinValue},     {ui->redMaxSpinBox, latchedRedMaxValue},
        {ui->greenMinSpinBox, latchedGreenMinValue}, {ui->greenMaxSpinBox, latchedGreenMaxValue},
        {ui->blueMinSpinBox, latchedBlueMinValue},   {ui->blueMaxSpinBox, latchedBlueMaxValue},
    };
}

auto MainWindow::trackingWindowControls()
{
    return QList<LatchedValue>{
        {ui->xMinSpinBox, latchedXMinValue},
        {ui->yMinSpinBox, latchedYMinValue},
        {ui->xMaxSpinBox, latchedXMaxValue},
        {ui->yMaxSpinBox, latchedYMaxValue},
    };
}

// Once the camera has taken a new set-up, the monitor's freeze switch shows off; no command
// is sent for it.
void MainWindow::setTrackingParametersApply()
{
    // While live, they go to the camera between two frames, as the controls show them then.
    if (liveView->deferSetting(QStringLiteral("trackingParameters"), [this] { setTrackingParametersApply(); }))
        return;
    SettingShape shape = latchedShape(trackingParameterControls());
    shape.succeeded = [this](int) { ui->mfCheckBox->setChecked(false); };
    int min[3] = {ui->redMinSpinBox->value(), ui->greenMinSpinBox->value(), ui->blueMinSpinBox->value()};
    int max[3] = {ui->redMaxSpinBox->value(), ui->greenMaxSpinBox->value(), ui->blueMaxSpinBox->value()};
    runSetting(tr("Tracking Parameters Apply Error"), shape, qOverload<int*, int*>(setTrackingParametersWrapper),
               min, max);
}

void MainWindow::setTrackingParametersReset()
{
    SettingShape shape = resetShape(trackingParameterControls(), DefaultParameters);
    shape.succeeded = [this](int) { ui->mfCheckBox->setChecked(false); };
    runSetting(tr("Tracking Parameters Reset Error"), shape, qOverload<>(setTrackingParametersWrapper));
}

void MainWindow::getTrackingParameters()
{
    Tarsic4_tracking_parameters_t parameters{};
    SettingShape shape = latchedShape(trackingParameterControls());
    shape.succeeded = [this, &parameters](int) { showCameraTrackingParameters(parameters); };
    runSetting(tr("Get Tracking Parameters Error"), shape, getTrackingParametersWrapper, &parameters);
}

void MainWindow::showCameraTrackingParameters(const Tarsic4_tracking_parameters_t& parameters)
{
    showAndLatch(trackingParameterControls(), {parameters.redMin, parameters.redMax, parameters.greenMin,
                                               parameters.greenMax, parameters.blueMin, parameters.blueMax});
}

bool MainWindow::readBackTrackingParameters()
{
    Tarsic4_tracking_parameters_t parameters{};
    if (!runTask(tr("Get Tracking Parameters Error"), getTrackingParametersWrapper, &parameters))
        return false;
    showCameraTrackingParameters(parameters);
    return true;
}

void MainWindow::revertTrackingParameters()
{
    for (const LatchedValue& value : trackingParameterControls())
        value.show(value.member());
}

void MainWindow::setTrackingWindowApply()
{
    SettingShape shape = latchedShape(trackingWindowControls());
    shape.succeeded = [this](int) { ui->mfCheckBox->setChecked(false); };
    runSetting(tr("Tracking Window Apply Error"), shape, qOverload<int, int, int, int>(setTrackingWindowWrapper),
               ui->xMinSpinBox->value(), ui->yMinSpinBox->value(), ui->xMaxSpinBox->value(),
               ui->yMaxSpinBox->value());
}

void MainWindow::setTrackingWindowReset()
{
    SettingShape shape = resetShape(trackingWindowControls(), DefaultWindow);
    shape.succeeded = [this](int) { ui->mfCheckBox->setChecked(false); };
    runSetting(tr("Tracking Window Reset Error"), shape, qOverload<>(setTrackingWindowWrapper));
}

void MainWindow::getTrackingWindow()
{
    Tarsic4_tracking_window_t window{};
    SettingShape shape = latchedShape(trackingWindowControls());
    shape.succeeded = [this, &window](int) {
        showAndLatch(trackingWindowControls(),
                     {window.topLeftX, window.topLeftY, window.bottomRightX, window.bottomRightY});
    };
    runSetting(tr("Get Tracking Window Error"), shape, getTrackingWindowWrapper, &window);
}
