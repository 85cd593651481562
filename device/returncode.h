// SPDX-License-Identifier: MIT
#pragma once

namespace tarsic4 {

// Result of every library call: zero or positive is success (or the value asked for),
// negative values are these codes.
enum ReturnCode : int {
    // Success is not only this value: a call may return a positive number as its answer, so test
    // for a negative result rather than for inequality with SUCCESS.
    SUCCESS = 0,
    // From here the codes run down without gaps, because resultMessage() uses the magnitude as a
    // table index. A new code goes at the end, together with its message and a higher
    // ERROR_CODE_COUNT.
    ERROR_INVALID_CALL = -1,
    ERROR_NOT_ACTIVATED = -2,
    ERROR_COMMAND_REJECTED = -3,
    ERROR_UNSUPPORTED_FIRMWARE = -4,
    ERROR_UNEXPECTED_RESPONSE = -5,
    ERROR_COMMAND_OVERFLOW = -6,
    ERROR_RESPONSE_OVERFLOW = -7,
    ERROR_NOT_STREAMING = -8,
    ERROR_NOT_RESPONDING = -9,
    ERROR_CAMERA_PARALLEL_BUS = -10,
    ERROR_CAMERA_SERIAL_BUS = -11,
    // From here to -27 the codes concern the micro SD card, its file system and the files on it.
    ERROR_DISK_IO = -12,
    ERROR_DISK_CORRUPTED = -13,
    ERROR_DISK_UNSUPPORTED = -14,
    ERROR_DISK_NOT_DETECTED = -15,
    ERROR_DISK_FULL = -16,
    ERROR_DIRECTORY_FULL = -17,
    ERROR_BAD_TARGET_NAME = -18,
    ERROR_BAD_INTERMEDIATE_NAME = -19,
    ERROR_ACCESS_DENIED = -20,
    ERROR_MODIFY_DENIED = -21,
    ERROR_NOT_FOUND = -22,
    ERROR_ALREADY_EXISTS = -23,
    ERROR_DIRECTORY_LINK_MISSING = -24,
    ERROR_DIRECTORY_NOT_EMPTY = -25,
    // The path named a file where a directory was needed; ERROR_NOT_A_FILE is the reverse case.
    ERROR_NOT_A_DIRECTORY = -26,
    ERROR_NOT_A_FILE = -27,
};

// The magnitude of the last code, with SUCCESS not counted. Nothing derives it from the enum, so
// it has to be changed by hand when a code is added.
constexpr int ERROR_CODE_COUNT = 27;

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
// The names as the window and older programs use them, outside the namespace.
using tarsic4::ReturnCode;
using tarsic4::SUCCESS;
using tarsic4::ERROR_INVALID_CALL;
using tarsic4::ERROR_NOT_ACTIVATED;
using tarsic4::ERROR_COMMAND_REJECTED;
using tarsic4::ERROR_UNSUPPORTED_FIRMWARE;
using tarsic4::ERROR_UNEXPECTED_RESPONSE;
using tarsic4::ERROR_COMMAND_OVERFLOW;
using tarsic4::ERROR_RESPONSE_OVERFLOW;
using tarsic4::ERROR_NOT_STREAMING;
using tarsic4::ERROR_NOT_RESPONDING;
using tarsic4::ERROR_CAMERA_PARALLEL_BUS;
using tarsic4::ERROR_CAMERA_SERIAL_BUS;
using tarsic4::ERROR_DISK_IO;
using tarsic4::ERROR_DISK_CORRUPTED;
using tarsic4::ERROR_DISK_UNSUPPORTED;
using tarsic4::ERROR_DISK_NOT_DETECTED;
using tarsic4::ERROR_DISK_FULL;
using tarsic4::ERROR_DIRECTORY_FULL;
using tarsic4::ERROR_BAD_TARGET_NAME;
using tarsic4::ERROR_BAD_INTERMEDIATE_NAME;
using tarsic4::ERROR_ACCESS_DENIED;
using tarsic4::ERROR_MODIFY_DENIED;
using tarsic4::ERROR_NOT_FOUND;
using tarsic4::ERROR_ALREADY_EXISTS;
using tarsic4::ERROR_DIRECTORY_LINK_MISSING;
using tarsic4::ERROR_DIRECTORY_NOT_EMPTY;
using tarsic4::ERROR_NOT_A_DIRECTORY;
using tarsic4::ERROR_NOT_A_FILE;
using tarsic4::ERROR_CODE_COUNT;
#endif
