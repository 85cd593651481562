#pragma once

#include <QString>

// Exit statuses of the client. A failed operation exits with its result code's magnitude
// (1 to 27); everything else stays outside that range.
enum ExitStatus : int {
    ExitSuccess = 0,
    ExitUsage = 64,
    // The operation worked but its output is not all there is (a listing cut at its limit).
    ExitIncomplete = 65,
    // A file the client was to read cannot be read.
    ExitCannotOpen = 66,
    ExitPortUnavailable = 69,
    ExitUnknownResult = 70,
    ExitCannotCreate = 73,
    ExitOutputFailed = 74,
};

// The exit status for an operation's result (0 for a non-negative one).
int exitStatusOf(int result);
// The message for a failed operation's result.
QString failureMessage(int result);
