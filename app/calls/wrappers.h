#pragma once

#include "tarsic4.h"
#include <QString>


#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// One free function per camera operation the window uses. Each holds the device mutex for
// exactly its one call on the camera and returns that call's result unchanged; all of them
// run on the device thread.

int beginWrapper();
int endWrapper();
int getVersionWrapper();
int resetSystemWrapper();
int sleepDeeplyWrapper();
int sleepLightlyWrapper();
int cameraBrightnessWrapper(int brightness);
int cameraContrastWrapper(int contrast);
int cameraRegisterReadWrapper(int reg);
int cameraRegisterWriteWrapper(int reg, int value, int mask);
int autoGainControlWrapper(int active);
int autoWhiteBalanceWrapper(int active);
int horizontalMirrorWrapper(int active);
int verticalFlipWrapper(int active);
int blackAndWhiteModeWrapper(int active);
int negativeModeWrapper(int active);
int getButtonStateWrapper();
int getButtonDurationWrapper();
int getButtonPressedWrapper();
int getButtonReleasedWrapper();
int panInputWrapper();
int tiltInputWrapper();
int getServoPositionWrapper(int servo);
int panOutputWrapper(int direction, int output);
int tiltOutputWrapper(int direction, int output);
int getInputsWrapper();
int setOutputsWrapper(int directions, int outputs);
int LEDOffWrapper();
int LEDOnWrapper(int frequency);
int setServoPositionWrapper(int servo, int active, int pulseLength);
int automaticPanWrapper(int active, int reverse);
int automaticTiltWrapper(int active, int reverse);
int autoPanParameters(int proportionalGain, int derivativeGain);
int autoTiltParameters(int proportionalGain, int derivativeGain);
int monitorOffWrapper();
int monitorOnWrapper();
int monitorFreezeWrapper(int active);
int monitorSignalWrapper(int active);
int getTrackingParametersWrapper(Tarsic4_tracking_parameters_t* pointer);
int getTrackingWindowWrapper(Tarsic4_tracking_window_t* pointer);
int setTrackingParametersWrapper();
int setTrackingParametersWrapper(int* min, int* max);
int setTrackingWindowWrapper();
int setTrackingWindowWrapper(int topLeftX, int topLeftY, int bottomRightX, int bottomRightY);
int idleCameraWrapper();
// Drains what a stopped transfer still sends, unless `giveWay` is set before or meanwhile.
int drainLineWrapper(std::shared_ptr<std::atomic<bool>> giveWay);
int trackColorWrapper();
int trackColorWrapper(int* min, int* max);
int trackWindowWrapper(int redRange, int greenRange, int blueRange);
// One tracking result: starts colour tracking (or window tracking with the three ranges) and
// takes its first packet; the camera streams on until its next command.
int trackOnceWrapper(bool window, int redRange, int greenRange, int blueRange, Tarsic4_tracking_data_t* result);
int getHistogramWrapper(int channel, int bins);
int getMeanWrapper();
int getTypeFDataPacketWrapper(Tarsic4_image_data_t* pointer);
int getTypeHDataPacketWrapper1(Tarsic4_histogram_data_1_t* pointer);
int getTypeHDataPacketWrapper2(Tarsic4_histogram_data_2_t* pointer);
int getTypeHDataPacketWrapper4(Tarsic4_histogram_data_4_t* pointer);
int getTypeHDataPacketWrapper8(Tarsic4_histogram_data_8_t* pointer);
int getTypeHDataPacketWrapper16(Tarsic4_histogram_data_16_t* pointer);
int getTypeHDataPacketWrapper32(Tarsic4_histogram_data_32_t* pointer);
int getTypeHDataPacketWrapper64(Tarsic4_histogram_data_64_t* pointer);
int getTypeSDataPacketWrapper(Tarsic4_statistics_data_t* pointer);
int getTypeTDataPacketWrapper(Tarsic4_tracking_data_t* pointer);
int pollModeWrapper(int active);
int lineModeWrapper(int active);
int switchingModeWrapper(int active);
int testModeWrapper(int active);
int colorTrackingWrapper(int active);
int histogramTrackingWrapper(int active);
int invertedFilterWrapper(int active);
int noiseFilterWrapper(int threshold);
int changeAttributesWrapper(const char* fileOrDirectoryPathName, const char* attributes);
int changeDirectoryWrapper(const char* directoryPathAndName);
int diskInformationWrapper(Tarsic4_disk_information_t* pointer);
int diskSpaceWrapper(Tarsic4_disk_space_t* pointer);
int formatDiskWrapper();
int listDirectoryWrapper(Tarsic4_directory_entry_t* pointer, size_t size, unsigned int offset);
int makeDirectoryWrapper(const char* directoryPathAndName);
int moveEntryWrapper(const char* oldEntryPathAndName, const char* newEntryPathAndName);
int printLineWrapper(const char* filePathAndName, const char* textToAppend);
int filePrintWrapper(const char* filePathAndName, uint8_t* buffer, size_t size, unsigned int offset);
int removeEntryWrapper(const char* fileOrDirectoryPathAndName);
int unmountDiskWrapper();
int dumpBitmapWrapper();
int dumpFrameWrapper(int horizontalResolution, int verticalResolution);
int sendBitmapWrapper(Tarsic4_image_data_t* pointer);
int sendFrameWrapper(int horizontalResolution, int verticalResolution, uint16_t* buffer, size_t horizonalSize, size_t verticalSize);

// The serial port, opened with the camera's line settings and closed on the device thread.
// When it does not open, `failure` says why and what to do.
int openSerialPortWrapper(QString portName, QString* failure);
int closeSerialPortWrapper();
// Looks, without waiting, whether the port's other end hung up while nothing was sent: 1 when
// the line is lost, else 0.
int checkLineWrapper();
