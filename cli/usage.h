#pragma once

#include "operations.h"

#include <QString>

// The full help, listing every verb and every operation from the table.
QString helpText();
// One usage line for an operation, e.g. "tarsic4 [--port PATH] call cameraBrightness <brightness:int>".
QString usageLine(const Operation& operation);
// The short usage shown after a usage error.
QString shortUsage();
