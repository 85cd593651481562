// The camera's settings, inputs, outputs and stream starts: one short command each.
#include "tarsic4.h"

#include <cstdio>

namespace {

constexpr unsigned long CommandTimeout = 1000;

long parseDuration(const char* line, void* record)
{
    long& duration = *static_cast<long*>(record);
    return std::sscanf(line, "%ld ", &duration) == 1 ? duration : long(ERROR_UNEXPECTED_RESPONSE);
}

long parseTrackingParameters(const char* line, void* record)
{
    auto& p = *static_cast<Tarsic4_tracking_parameters_t*>(record);
    const int read = std::sscanf(line, "%d %d %d %d %d %d ", &p.redMin, &p.redMax, &p.greenMin, &p.greenMax,
                                 &p.blueMin, &p.blueMax);
    return read == 6 ? SUCCESS : ERROR_UNEXPECTED_RESPONSE;
}

long parseTrackingWindow(const char* line, void* record)
{
    auto& w = *static_cast<Tarsic4_tracking_window_t*>(record);
    const int read = std::sscanf(line, "%d %d %d %d ", &w.topLeftX, &w.topLeftY, &w.bottomRightX, &w.bottomRightY);
    return read == 4 ? SUCCESS : ERROR_UNEXPECTED_RESPONSE;
}

} // namespace

long Tarsic4::_recordCommand(const char* command, unsigned long timeout, _Parser parse, void* record)
{
    _Operation operation(*this);
    const int result = _commandWrapper(command, timeout);
    if (result != SUCCESS)
        return result;
    try {
        _receiveData();
        const long value = parse(_resBuffer, record);
        // The prompt is awaited even after a bad line, so the connection stays usable.
        _waitForIdle();
        return value;
    } catch (const Abort& abort) {
        return abort.code;
    }
}

int Tarsic4::cameraBrightness(int brightness)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "CB %d\r", brightness);
}

int Tarsic4::cameraContrast(int contrast)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "CC %d\r", contrast);
}

int Tarsic4::cameraRegisterRead(int reg)
{
    return _formattedCommand(&Tarsic4::_intCommandWrapper, CommandTimeout, "CR %d\r", reg);
}

int Tarsic4::cameraRegisterWrite(int reg, int value, int mask)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "CW %d %d %d\r", reg, value, mask);
}

int Tarsic4::autoGainControl(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "AG %d\r", active);
}

int Tarsic4::autoWhiteBalance(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "AW %d\r", active);
}

int Tarsic4::horizontalMirror(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "HM %d\r", active);
}

int Tarsic4::verticalFlip(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "VF %d\r", active);
}

int Tarsic4::blackAndWhiteMode(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "BW %d\r", active);
}

int Tarsic4::negativeMode(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "NG %d\r", active);
}

int Tarsic4::getButtonState()
{
    return _intCommandWrapper("GB\r", CommandTimeout);
}

long Tarsic4::getButtonDuration()
{
    long duration = 0;
    return _recordCommand("GD\r", CommandTimeout, parseDuration, &duration);
}

int Tarsic4::getButtonPressed()
{
    return _intCommandWrapper("GP\r", CommandTimeout);
}

int Tarsic4::getButtonReleased()
{
    return _intCommandWrapper("GR\r", CommandTimeout);
}

int Tarsic4::panInput()
{
    return _intCommandWrapper("PI\r", CommandTimeout);
}

int Tarsic4::panOutput(int direction, int output)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "PO %d %d\r", direction, output);
}

int Tarsic4::tiltInput()
{
    return _intCommandWrapper("TI\r", CommandTimeout);
}

int Tarsic4::tiltOutput(int direction, int output)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "TO %d %d\r", direction, output);
}

int Tarsic4::getInputs()
{
    return _intCommandWrapper("GI\r", CommandTimeout);
}

int Tarsic4::setOutputs(int directions, int outputs)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "SO %d %d\r", directions, outputs);
}

int Tarsic4::LEDOff()
{
    return _voidCommandWrapper("L0\r", CommandTimeout);
}

int Tarsic4::LEDOn(long frequency)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "L1 %ld\r", frequency);
}

int Tarsic4::getServoPosition(int servo)
{
    return _formattedCommand(&Tarsic4::_intCommandWrapper, CommandTimeout, "GS %d\r", servo);
}

int Tarsic4::setServoPosition(int servo, int active, int pulseLength)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "SS %d %d %d\r", servo, active,
                             pulseLength);
}

int Tarsic4::automaticPan(int active, int reverse)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "AP %d %d\r", active, reverse);
}

int Tarsic4::automaticTilt(int active, int reverse)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "AT %d %d\r", active, reverse);
}

int Tarsic4::autoPanParameters(int proportionalGain, int derivativeGain)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "PP %d %d\r", proportionalGain,
                             derivativeGain);
}

int Tarsic4::autoTiltParameters(int proportionalGain, int derivativeGain)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "TP %d %d\r", proportionalGain,
                             derivativeGain);
}

int Tarsic4::monitorOff()
{
    return _voidCommandWrapper("M0\r", CommandTimeout);
}

int Tarsic4::monitorOn()
{
    return _voidCommandWrapper("M1\r", CommandTimeout);
}

int Tarsic4::monitorFreeze(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "MF %d\r", active);
}

int Tarsic4::monitorSignal(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "MS %d\r", active);
}

int Tarsic4::getTrackingParameters(Tarsic4_tracking_parameters_t* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    return int(_recordCommand("GT\r", CommandTimeout, parseTrackingParameters, pointer));
}

int Tarsic4::getTrackingWindow(Tarsic4_tracking_window_t* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    return int(_recordCommand("GW\r", CommandTimeout, parseTrackingWindow, pointer));
}

int Tarsic4::setTrackingParameters()
{
    return _voidCommandWrapper("ST\r", CommandTimeout);
}

int Tarsic4::setTrackingParameters(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "ST %d %d %d %d %d %d\r", redMin,
                             redMax, greenMin, greenMax, blueMin, blueMax);
}

int Tarsic4::setTrackingWindow()
{
    return _voidCommandWrapper("SW\r", CommandTimeout);
}

int Tarsic4::setTrackingWindow(int topLeftX, int topLeftY, int bottomRightX, int bottomRightY)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "SW %d %d %d %d\r", topLeftX, topLeftY,
                             bottomRightX, bottomRightY);
}

int Tarsic4::trackColor()
{
    return _commandWrapper("TC\r", CommandTimeout);
}

int Tarsic4::trackColor(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax)
{
    return _formattedCommand(&Tarsic4::_commandWrapper, CommandTimeout, "TC %d %d %d %d %d %d\r", redMin, redMax,
                             greenMin, greenMax, blueMin, blueMax);
}

int Tarsic4::trackWindow(int redRange, int greenRange, int blueRange)
{
    return _formattedCommand(&Tarsic4::_commandWrapper, CommandTimeout, "TW %d %d %d\r", redRange, greenRange,
                             blueRange);
}

int Tarsic4::getHistogram(int channel, int bins)
{
    return _formattedCommand(&Tarsic4::_commandWrapper, CommandTimeout, "GH %d %d\r", channel, bins);
}

int Tarsic4::getMean()
{
    return _commandWrapper("GM\r", CommandTimeout);
}

int Tarsic4::pollMode(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "PM %d\r", active);
}

int Tarsic4::lineMode(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "LM %d\r", active);
}

int Tarsic4::switchingMode(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "SM %d\r", active);
}

int Tarsic4::testMode(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "TM %d\r", active);
}

int Tarsic4::colorTracking(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "CT %d\r", active);
}

int Tarsic4::histogramTracking(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "HT %d\r", active);
}

int Tarsic4::invertedFilter(int active)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "IF %d\r", active);
}

int Tarsic4::noiseFilter(int threshold)
{
    return _formattedCommand(&Tarsic4::_voidCommandWrapper, CommandTimeout, "NF %d\r", threshold);
}
