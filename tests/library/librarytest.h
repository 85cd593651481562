#pragma once

// Shared pieces of the command, packet, disk and image tests.

#include "testsupport.h"

#include <QByteArray>
#include <QMetaType>

#include <functional>

// One library call, as a row of a data table.
using Call = std::function<long()>;
Q_DECLARE_METATYPE(Call)

// A camera report of the error with this sum, followed by the prompt.
inline QByteArray errorReport(int sum)
{
    return errorLineWithSum(sum) + "\r:";
}
