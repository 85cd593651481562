/*
 * Puts the operations on the global Tarsic object, and three on the serial link Tarlink, behind
 * plain functions that return int, the shape that runWatchedOnDevice() in calls/devicetask.h
 * expects of a wrapper. The camera functions hand a lambda to locked(), which holds TarsicMutex
 * while the lambda runs, so camera calls made here never overlap. Most make a single library call;
 * the drain and the single tracking result combine several steps under one lock. Arguments go on
 * unchecked, and pointers go on as they are, so the caller keeps what they point to alive until
 * the function has returned. The port functions use Tarlink directly and do not take the mutex.
 */
#include "calls/wrappers.h"

#include "globals.h"

#include <QMutexLocker>

namespace {

// Being a template, it takes each wrapper's lambda as its own type and calls it directly. It
// blocks until the mutex is free, so a wrapper may wait for another holder before its call begins.
// A lambda must not call another wrapper that uses locked(): that would ask for the mutex while
// this call still holds it.
template <typename Call>
int locked(Call call)
{
    // Held by a named local, the mutex is released only when the function returns, after the
    // result has been computed, and also if the call throws.
    QMutexLocker locker(&TarsicMutex);
    // The cast gives every wrapper the same return type, whatever integer or enum type the library
    // method returns.
    return int(call());
}

} // namespace

int beginWrapper()
{
    return locked([&] { return Tarsic.begin(); });
}

int endWrapper()
{
    return locked([&] { return Tarsic.end(); });
}

int getVersionWrapper()
{
    return locked([&] { return Tarsic.getVersion(); });
}

int resetSystemWrapper()
{
    return locked([&] { return Tarsic.resetSystem(); });
}

int sleepDeeplyWrapper()
{
    return locked([&] { return Tarsic.sleepDeeply(); });
}

int sleepLightlyWrapper()
{
    return locked([&] { return Tarsic.sleepLightly(); });
}

// The lambda captures the argument by reference, which works because locked() runs it before this
// function returns. Storing the lambda to run later would leave the reference dangling.
int cameraBrightnessWrapper(int brightness)
{
    return locked([&] { return Tarsic.cameraBrightness(brightness); });
}

int cameraContrastWrapper(int contrast)
{
    return locked([&] { return Tarsic.cameraContrast(contrast); });
}

int cameraRegisterReadWrapper(int reg)
{
    return locked([&] { return Tarsic.cameraRegisterRead(reg); });
}

int cameraRegisterWriteWrapper(int reg, int value, int mask)
{
    return locked([&] { return Tarsic.cameraRegisterWrite(reg, value, mask); });
}

int autoGainControlWrapper(int active)
{
    return locked([&] { return Tarsic.autoGainControl(active); });
}

int autoWhiteBalanceWrapper(int active)
{
    return locked([&] { return Tarsic.autoWhiteBalance(active); });
}

int horizontalMirrorWrapper(int active)
{
    return locked([&] { return Tarsic.horizontalMirror(active); });
}

int verticalFlipWrapper(int active)
{
    return locked([&] { return Tarsic.verticalFlip(active); });
}

int blackAndWhiteModeWrapper(int active)
{
    return locked([&] { return Tarsic.blackAndWhiteMode(active); });
}

int negativeModeWrapper(int active)
{
    return locked([&] { return Tarsic.negativeMode(active); });
}

int getButtonStateWrapper()
{
    return locked([&] { return Tarsic.getButtonState(); });
}

int getButtonDurationWrapper()
{
    return locked([&] { return Tarsic.getButtonDuration(); });
}

int getButtonPressedWrapper()
{
    return locked([&] { return Tarsic.getButtonPressed(); });
}

int getButtonReleasedWrapper()
{
    return locked([&] { return Tarsic.getButtonReleased(); });
}

int panInputWrapper()
{
    return locked([&] { return Tarsic.panInput(); });
}

int tiltInputWrapper()
{
    return locked([&] { return Tarsic.tiltInput(); });
}

int getServoPositionWrapper(int servo)
{
    return locked([&] { return Tarsic.getServoPosition(servo); });
}

int panOutputWrapper(int direction, int output)
{
    return locked([&] { return Tarsic.panOutput(direction, output); });
}

int tiltOutputWrapper(int direction, int output)
{
    return locked([&] { return Tarsic.tiltOutput(direction, output); });
}

int getInputsWrapper()
{
    return locked([&] { return Tarsic.getInputs(); });
}

int setOutputsWrapper(int directions, int outputs)
{
    return locked([&] { return Tarsic.setOutputs(directions, outputs); });
}

int LEDOffWrapper()
{
    return locked([&] { return Tarsic.LEDOff(); });
}

int LEDOnWrapper(int frequency)
{
    return locked([&] { return Tarsic.LEDOn(frequency); });
}

int setServoPositionWrapper(int servo, int active, int pulseLength)
{
    return locked([&] { return Tarsic.setServoPosition(servo, active, pulseLength); });
}

int automaticPanWrapper(int active, int reverse)
{
    return locked([&] { return Tarsic.automaticPan(active, reverse); });
}

int automaticTiltWrapper(int active, int reverse)
{
    return locked([&] { return Tarsic.automaticTilt(active, reverse); });
}

// Has the same name as the library method, without the usual suffix. The call inside goes through
// Tarsic and so reaches the member, not this function again.
int autoPanParameters(int proportionalGain, int derivativeGain)
{
    return locked([&] { return Tarsic.autoPanParameters(proportionalGain, derivativeGain); });
}

int autoTiltParameters(int proportionalGain, int derivativeGain)
{
    return locked([&] { return Tarsic.autoTiltParameters(proportionalGain, derivativeGain); });
}

int monitorOffWrapper()
{
    return locked([&] { return Tarsic.monitorOff(); });
}

int monitorOnWrapper()
{
    return locked([&] { return Tarsic.monitorOn(); });
}

int monitorFreezeWrapper(int active)
{
    return locked([&] { return Tarsic.monitorFreeze(active); });
}

int monitorSignalWrapper(int active)
{
    return locked([&] { return Tarsic.monitorSignal(active); });
}

// The pointer is read only once the mutex is held, which may be some time after the call was
// queued, so the struct has to outlive the wait as well as the call.
int getTrackingParametersWrapper(Tarsic4_tracking_parameters_t* pointer)
{
    return locked([&] { return Tarsic.getTrackingParameters(pointer); });
}

int getTrackingWindowWrapper(Tarsic4_tracking_window_t* pointer)
{
    return locked([&] { return Tarsic.getTrackingWindow(pointer); });
}

// Overloaded with the version below, so the bare name cannot be deduced as the wrapper argument of
// a template such as runWatchedOnDevice(); a caller has to pick one with a cast or a lambda.
int setTrackingParametersWrapper()
{
    return locked([&] { return Tarsic.setTrackingParameters(); });
}

// Both arrays need at least three elements. They are interleaved into pairs for the library: min
// {10, 20, 30} and max {50, 60, 70} are passed as 10, 50, 20, 60, 30, 70.
int setTrackingParametersWrapper(int* min, int* max)
{
    return locked([&] { return Tarsic.setTrackingParameters(min[0], max[0], min[1], max[1], min[2], max[2]); });
}

int setTrackingWindowWrapper()
{
    return locked([&] { return Tarsic.setTrackingWindow(); });
}

int setTrackingWindowWrapper(int topLeftX, int topLeftY, int bottomRightX, int bottomRightY)
{
    return locked([&] { return Tarsic.setTrackingWindow(topLeftX, topLeftY, bottomRightX, bottomRightY); });
}

int idleCameraWrapper()
{
    return locked([&] { return Tarsic.idleCamera(); });
}

// The flag is shared with LineDrain, which sets it from its own side and drops its pointer when
// the drain has finished. Taking the shared_ptr by value keeps the flag alive here however long
// the task waits to run.
int drainLineWrapper(std::shared_ptr<std::atomic<bool>> giveWay)
{
    return locked([&] {
        // Catches a give-way that came while the task was queued or waiting for the mutex: the
        // line is then left undrained and SUCCESS returned. The cast matters because both returns
        // of the lambda must have the same type, int.
        if (giveWay->load())
            return int(SUCCESS);
        // The drain reports at its start and every so often: there it sees a give-way asked
        // for just before it began.
        Tarsic.setProgressObserver([giveWay](const Tarsic4Progress&) {
            // Runs on each report, so a flag set during the drain also leads to a stop request
            // from here, in addition to the one LineDrain::giveWay() makes itself.
            if (giveWay->load())
                Tarsic.requestStop();
        });
        const int result = Tarsic.drainLine();
        // Without this the observer would stay installed with its copy of the flag, and once the
        // flag was set it would ask later calls to stop as well.
        Tarsic.setProgressObserver({});
        return result;
    });
}

int trackColorWrapper()
{
    return locked([&] { return Tarsic.trackColor(); });
}

// Takes its limits in the same layout as setTrackingParametersWrapper(): three elements in each
// array, passed on as min and max pairs.
int trackColorWrapper(int* min, int* max)
{
    return locked([&] { return Tarsic.trackColor(min[0], max[0], min[1], max[1], min[2], max[2]); });
}

int trackWindowWrapper(int redRange, int greenRange, int blueRange)
{
    return locked([&] { return Tarsic.trackWindow(redRange, greenRange, blueRange); });
}

// Both steps run under one lock, so no other wrapper's command can come between starting the
// tracking and taking its packet. With `window` false the three ranges are ignored.
int trackOnceWrapper(bool window, int redRange, int greenRange, int blueRange, Tarsic4_tracking_data_t* result)
{
    return locked([&] {
        const int started = window ? Tarsic.trackWindow(redRange, greenRange, blueRange) : Tarsic.trackColor();
        // A negative start result is returned as it is and no packet is awaited, so `result` is
        // not passed to the library. Zero or above goes on to the packet, whose own result is then
        // returned: a start of -1 gives -1, a start of 0 gives whatever the packet read returns.
        return started < 0 ? started : Tarsic.getTypeTDataPacket(result);
    });
}

int getHistogramWrapper(int channel, int bins)
{
    return locked([&] { return Tarsic.getHistogram(channel, bins); });
}

int getMeanWrapper()
{
    return locked([&] { return Tarsic.getMean(); });
}

int getTypeFDataPacketWrapper(Tarsic4_image_data_t* pointer)
{
    return locked([&] { return Tarsic.getTypeFDataPacket(pointer); });
}

// The library overloads one method on the struct type. The number in each wrapper's name keeps
// these functions distinct, so each can be named as a task without a cast.
int getTypeHDataPacketWrapper1(Tarsic4_histogram_data_1_t* pointer)
{
    return locked([&] { return Tarsic.getTypeHDataPacket(pointer); });
}

int getTypeHDataPacketWrapper2(Tarsic4_histogram_data_2_t* pointer)
{
    return locked([&] { return Tarsic.getTypeHDataPacket(pointer); });
}

int getTypeHDataPacketWrapper4(Tarsic4_histogram_data_4_t* pointer)
{
    return locked([&] { return Tarsic.getTypeHDataPacket(pointer); });
}

int getTypeHDataPacketWrapper8(Tarsic4_histogram_data_8_t* pointer)
{
    return locked([&] { return Tarsic.getTypeHDataPacket(pointer); });
}

int getTypeHDataPacketWrapper16(Tarsic4_histogram_data_16_t* pointer)
{
    return locked([&] { return Tarsic.getTypeHDataPacket(pointer); });
}

int getTypeHDataPacketWrapper32(Tarsic4_histogram_data_32_t* pointer)
{
    return locked([&] { return Tarsic.getTypeHDataPacket(pointer); });
}

int getTypeHDataPacketWrapper64(Tarsic4_histogram_data_64_t* pointer)
{
    return locked([&] { return Tarsic.getTypeHDataPacket(pointer); });
}

int getTypeSDataPacketWrapper(Tarsic4_statistics_data_t* pointer)
{
    return locked([&] { return Tarsic.getTypeSDataPacket(pointer); });
}

int getTypeTDataPacketWrapper(Tarsic4_tracking_data_t* pointer)
{
    return locked([&] { return Tarsic.getTypeTDataPacket(pointer); });
}

int pollModeWrapper(int active)
{
    return locked([&] { return Tarsic.pollMode(active); });
}

int lineModeWrapper(int active)
{
    return locked([&] { return Tarsic.lineMode(active); });
}

int switchingModeWrapper(int active)
{
    return locked([&] { return Tarsic.switchingMode(active); });
}

int testModeWrapper(int active)
{
    return locked([&] { return Tarsic.testMode(active); });
}

int colorTrackingWrapper(int active)
{
    return locked([&] { return Tarsic.colorTracking(active); });
}

int histogramTrackingWrapper(int active)
{
    return locked([&] { return Tarsic.histogramTracking(active); });
}

int invertedFilterWrapper(int active)
{
    return locked([&] { return Tarsic.invertedFilter(active); });
}

int noiseFilterWrapper(int threshold)
{
    return locked([&] { return Tarsic.noiseFilter(threshold); });
}

// Queued through runWatchedOnDevice(), only the pointers are copied, not the characters. The
// strings must therefore stay alive until the future has finished; a temporary's data would be
// gone by then.
int changeAttributesWrapper(const char* fileOrDirectoryPathName, const char* attributes)
{
    return locked([&] { return Tarsic.changeAttributes(fileOrDirectoryPathName, attributes); });
}

int changeDirectoryWrapper(const char* directoryPathAndName)
{
    return locked([&] { return Tarsic.changeDirectory(directoryPathAndName); });
}

int diskInformationWrapper(Tarsic4_disk_information_t* pointer)
{
    return locked([&] { return Tarsic.diskInformation(pointer); });
}

int diskSpaceWrapper(Tarsic4_disk_space_t* pointer)
{
    return locked([&] { return Tarsic.diskSpace(pointer); });
}

int formatDiskWrapper()
{
    return locked([&] { return Tarsic.formatDisk(); });
}

int listDirectoryWrapper(Tarsic4_directory_entry_t* pointer, size_t size, unsigned int offset)
{
    return locked([&] { return Tarsic.listDirectory(pointer, size, offset); });
}

int makeDirectoryWrapper(const char* directoryPathAndName)
{
    return locked([&] { return Tarsic.makeDirectory(directoryPathAndName); });
}

int moveEntryWrapper(const char* oldEntryPathAndName, const char* newEntryPathAndName)
{
    return locked([&] { return Tarsic.moveEntry(oldEntryPathAndName, newEntryPathAndName); });
}

int printLineWrapper(const char* filePathAndName, const char* textToAppend)
{
    return locked([&] { return Tarsic.printLine(filePathAndName, textToAppend); });
}

int filePrintWrapper(const char* filePathAndName, uint8_t* buffer, size_t size, unsigned int offset)
{
    return locked([&] { return Tarsic.filePrint(filePathAndName, buffer, size, offset); });
}

int removeEntryWrapper(const char* fileOrDirectoryPathAndName)
{
    return locked([&] { return Tarsic.removeEntry(fileOrDirectoryPathAndName); });
}

int unmountDiskWrapper()
{
    return locked([&] { return Tarsic.unmountDisk(); });
}

int dumpBitmapWrapper()
{
    return locked([&] { return Tarsic.dumpBitmap(); });
}

int dumpFrameWrapper(int horizontalResolution, int verticalResolution)
{
    return locked([&] { return Tarsic.dumpFrame(horizontalResolution, verticalResolution); });
}

int sendBitmapWrapper(Tarsic4_image_data_t* pointer)
{
    return locked([&] { return Tarsic.sendBitmap(pointer); });
}

// The two zeros, one after each size, are fixed here and cannot be chosen by the caller. The
// buffer sizes are passed separately from the resolution and are not compared with it.
int sendFrameWrapper(int horizontalResolution, int verticalResolution, uint16_t* buffer, size_t horizonalSize, size_t verticalSize)
{
    return locked([&] { return Tarsic.sendFrame(horizontalResolution, verticalResolution, buffer, horizonalSize, 0, verticalSize, 0); });
}

// The name is a QString by value, so a queued task owns its copy, while `failure` must point to a
// string that lives until the task ends. That string is written only when opening fails, so
// success is told by the return value and not by the text being empty.
int openSerialPortWrapper(QString portName, QString* failure)
{
    if (Tarlink.openForCamera(portName))
        return SUCCESS;
    *failure = portOpenFailureText(Tarlink.openFailure(), portName, Tarlink.errorString());
    // The same code for every reason the port did not open; what tells them apart is in the text.
    return ERROR_INVALID_CALL;
}

// Returns a constant, as close() gives no result that is looked at here; the int return lets it
// run as a task like the others.
int closeSerialPortWrapper()
{
    Tarlink.close();
    return SUCCESS;
}

// The result is an answer and not a status code, so it should not be compared with SUCCESS.
int checkLineWrapper()
{
    return Tarlink.checkLine() ? 1 : 0;
}
