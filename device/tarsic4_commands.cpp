// SPDX-License-Identifier: MIT
// The camera's settings, inputs, outputs and stream starts: one short command each.
#include "tarsic4.h"

#include <cstdio>

namespace tarsic4 {

namespace {

// Turns the public calls into short text commands ending in a carriage return and hands them, with
// this limit of 1000 ms, to a wrapper chosen by the reply expected. Commands with arguments are
// first written into _cmdBuffer by _formattedCommand; fixed ones go straight to their wrapper.
// Replies that need decoding take _recordCommand, which passes the line in _resBuffer to one of
// the parsers below.
constexpr unsigned long CommandTimeout = 1000;

// The value goes both into the record and into the return value, because _recordCommand hands back
// whatever its parser returns. A line that does not start with a number gives the error code
// instead.
long parseDuration(const char* line, void* record)
{
    long& duration = *static_cast<long*>(record);
    return std::sscanf(line, "%ld ", &duration) == 1 ? duration : long(ERROR_UNEXPECTED_RESPONSE);
}

long parseTrackingParameters(const char* line, void* record)
{
    // The cast is unchecked: the record passed to _recordCommand must be of the type that its
    // parser expects.
    auto& p = *static_cast<TrackingParameters*>(record);
    // sscanf stores each field as it converts it, so a short line leaves the record partly
    // changed: "10 20 30" sets redMin, redMax and greenMin, gives read == 3 and ends in the error
    // code.
    const int read = std::sscanf(line, "%d %d %d %d %d %d ", &p.redMin, &p.redMax, &p.greenMin, &p.greenMax,
                                 &p.blueMin, &p.blueMax);
    return read == 6 ? SUCCESS : ERROR_UNEXPECTED_RESPONSE;
}

// Works as parseTrackingParameters does, with four corner coordinates, x before y. The record
// holds a complete window only when SUCCESS comes back.
long parseTrackingWindow(const char* line, void* record)
{
    auto& w = *static_cast<TrackingWindow*>(record);
    const int read = std::sscanf(line, "%d %d %d %d ", &w.topLeftX, &w.topLeftY, &w.bottomRightX, &w.bottomRightY);
    return read == 4 ? SUCCESS : ERROR_UNEXPECTED_RESPONSE;
}

} // namespace

// Returns long because a parser may return a value as well as a code, as parseDuration does. The
// record must not be null, since the parsers write through it unchecked.
long Camera::_recordCommand(const char* command, unsigned long timeout, Parser parse, void* record)
{
    // Keeps one operation open from sending the command to reading the prompt. Under a caller with
    // a scope of its own, such as diskInformation, this one is nested and the outer one keeps the
    // progress reports.
    OperationScope operation(*this);
    const int result = _commandWrapper(command, timeout);
    // After a failed command no reply line is awaited; reading on would only run into the
    // deadline.
    if (result != SUCCESS)
        return result;
    // The reading helpers give up by throwing Abort, which must not leave the library, so it
    // becomes a return code here.
    try {
        _receiveData();
        const long value = parse(_resBuffer, record);
        // The prompt is awaited even after a bad line, so the connection stays usable.
        _waitForIdle();
        return value;
    } catch (const Abort& abort) {
        // A missing prompt wins over a good line: the caller gets the abort code although the
        // record may already be filled.
        return abort.code;
    }
}

// The number is sent as given. The setters in this file check no ranges, so a limit has to be kept
// by the caller or by the camera.
int Camera::cameraBrightness(int brightness)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "CB %d\r", brightness);
}

int Camera::cameraContrast(int contrast)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "CC %d\r", contrast);
}

// The register's value comes back through the same int as the error codes, so a caller has to test
// for a negative result first.
int Camera::cameraRegisterRead(int reg)
{
    return _formattedCommand(&Camera::_intCommandWrapper, CommandTimeout, "CR %d\r", reg);
}

int Camera::cameraRegisterWrite(int reg, int value, int mask)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "CW %d %d %d\r", reg, value, mask);
}

// The switch is printed as it stands, not reduced to 0 or 1: an argument of 2 sends "AG 2". The
// other on/off settings format theirs in the same way.
int Camera::autoGainControl(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "AG %d\r", active);
}

int Camera::autoWhiteBalance(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "AW %d\r", active);
}

int Camera::horizontalMirror(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "HM %d\r", active);
}

int Camera::verticalFlip(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "VF %d\r", active);
}

int Camera::blackAndWhiteMode(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "BW %d\r", active);
}

int Camera::negativeMode(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "NG %d\r", active);
}

int Camera::getButtonState()
{
    return _intCommandWrapper("GB\r", CommandTimeout);
}

// Uses _recordCommand because the result is a long, which _intCommandWrapper cannot return. The
// local variable only gives the parser somewhere to write.
long Camera::getButtonDuration()
{
    long duration = 0;
    return _recordCommand("GD\r", CommandTimeout, parseDuration, &duration);
}

int Camera::getButtonPressed()
{
    return _intCommandWrapper("GP\r", CommandTimeout);
}

int Camera::getButtonReleased()
{
    return _intCommandWrapper("GR\r", CommandTimeout);
}

int Camera::panInput()
{
    return _intCommandWrapper("PI\r", CommandTimeout);
}

int Camera::panOutput(int direction, int output)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "PO %d %d\r", direction, output);
}

int Camera::tiltInput()
{
    return _intCommandWrapper("TI\r", CommandTimeout);
}

int Camera::tiltOutput(int direction, int output)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "TO %d %d\r", direction, output);
}

int Camera::getInputs()
{
    return _intCommandWrapper("GI\r", CommandTimeout);
}

int Camera::setOutputs(int directions, int outputs)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "SO %d %d\r", directions, outputs);
}

// The digit belongs to the command name here: "L0" takes no argument, while LEDOn sends "L1"
// followed by the frequency.
int Camera::LEDOff()
{
    return _voidCommandWrapper("L0\r", CommandTimeout);
}

int Camera::LEDOn(long frequency)
{
    // The arguments reach a C variadic function unconverted, so the specifier must match the
    // parameter's type: %ld for this long, %d for the ints elsewhere.
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "L1 %ld\r", frequency);
}

int Camera::getServoPosition(int servo)
{
    return _formattedCommand(&Camera::_intCommandWrapper, CommandTimeout, "GS %d\r", servo);
}

int Camera::setServoPosition(int servo, int active, int pulseLength)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "SS %d %d %d\r", servo, active,
                             pulseLength);
}

int Camera::automaticPan(int active, int reverse)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "AP %d %d\r", active, reverse);
}

int Camera::automaticTilt(int active, int reverse)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "AT %d %d\r", active, reverse);
}

int Camera::autoPanParameters(int proportionalGain, int derivativeGain)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "PP %d %d\r", proportionalGain,
                             derivativeGain);
}

int Camera::autoTiltParameters(int proportionalGain, int derivativeGain)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "TP %d %d\r", proportionalGain,
                             derivativeGain);
}

int Camera::monitorOff()
{
    return _voidCommandWrapper("M0\r", CommandTimeout);
}

int Camera::monitorOn()
{
    return _voidCommandWrapper("M1\r", CommandTimeout);
}

int Camera::monitorFreeze(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "MF %d\r", active);
}

int Camera::monitorSignal(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "MS %d\r", active);
}

int Camera::getTrackingParameters(TrackingParameters* pointer)
{
    // Checked before anything is sent, as the parser would write through the pointer.
    if (!pointer)
        return ERROR_INVALID_CALL;
    // The cast loses nothing: this parser returns only codes, never a measured value.
    return int(_recordCommand("GT\r", CommandTimeout, parseTrackingParameters, pointer));
}

int Camera::getTrackingWindow(TrackingWindow* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    return int(_recordCommand("GW\r", CommandTimeout, parseTrackingWindow, pointer));
}

// Sends the bare command without bounds. This differs from passing six zeros to the overload
// below, which would send them as values.
int Camera::setTrackingParameters()
{
    return _voidCommandWrapper("ST\r", CommandTimeout);
}

int Camera::setTrackingParameters(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax)
{
    // Even the longest numbers fit _cmdBuffer: with 32-bit ints it is 2 letters, six times a space
    // and up to 11 characters, and the carriage return, 75 characters in a buffer of 256.
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "ST %d %d %d %d %d %d\r", redMin,
                             redMax, greenMin, greenMax, blueMin, blueMax);
}

int Camera::setTrackingWindow()
{
    return _voidCommandWrapper("SW\r", CommandTimeout);
}

int Camera::setTrackingWindow(int topLeftX, int topLeftY, int bottomRightX, int bottomRightY)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "SW %d %d %d %d\r", topLeftX, topLeftY,
                             bottomRightX, bottomRightY);
}

// Runs through _commandWrapper, the step after which _recordCommand still has its reply to read.
// Data that follows the accepted command is therefore not read here, and SUCCESS does not mean
// that a tracking result has arrived.
int Camera::trackColor()
{
    return _commandWrapper("TC\r", CommandTimeout);
}

int Camera::trackColor(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax)
{
    return _formattedCommand(&Camera::_commandWrapper, CommandTimeout, "TC %d %d %d %d %d %d\r", redMin, redMax,
                             greenMin, greenMax, blueMin, blueMax);
}

int Camera::trackWindow(int redRange, int greenRange, int blueRange)
{
    return _formattedCommand(&Camera::_commandWrapper, CommandTimeout, "TW %d %d %d\r", redRange, greenRange,
                             blueRange);
}

// Only starts the histogram; the bins are not read here. The header offers packet readers for 1,
// 2, 4, 8, 16, 32 and 64 bins, but this method does not hold the argument to those counts.
int Camera::getHistogram(int channel, int bins)
{
    return _formattedCommand(&Camera::_commandWrapper, CommandTimeout, "GH %d %d\r", channel, bins);
}

int Camera::getMean()
{
    return _commandWrapper("GM\r", CommandTimeout);
}

int Camera::pollMode(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "PM %d\r", active);
}

int Camera::lineMode(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "LM %d\r", active);
}

int Camera::switchingMode(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "SM %d\r", active);
}

int Camera::testMode(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "TM %d\r", active);
}

int Camera::colorTracking(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "CT %d\r", active);
}

int Camera::histogramTracking(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "HT %d\r", active);
}

int Camera::invertedFilter(int active)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "IF %d\r", active);
}

int Camera::noiseFilter(int threshold)
{
    return _formattedCommand(&Camera::_voidCommandWrapper, CommandTimeout, "NF %d\r", threshold);
}

} // namespace tarsic4
