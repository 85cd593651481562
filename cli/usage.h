#pragma once

#include "operations.h"

#include <QList>
#include <QString>

// Every help text fits in this many columns.
constexpr int HelpWidth = 79;

// The full help, listing every verb and every operation from the table.
QString helpText();
// The help of one command (`topic` as typed: "mkdir", "stream", "call sendFrame", "find",
// "help"), with the usage of each operation it stands for.
QString commandHelp(const QString& topic, const QList<const Operation*>& operations);
// An operation's usage, e.g. "Usage: tarsic4 [OPTIONS] call cameraBrightness <brightness:int>",
// wrapped, with its line end; indented without "Usage:" when it is not the first.
QString usageLines(const Operation& operation, bool first = true);
// The short usage shown after a usage error.
QString shortUsage();
