#pragma once

#include "operations.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the command line asks for.
struct Request
{
    enum Action { Run, Find, Help, Version, UsageError };
    Action action = UsageError;
    // The port to open; empty for the first one the system lists.
    QString port;
    // --trace: the line's traffic goes to standard error.
    bool trace = false;
    // For find: the ports to probe, in order; empty for every port the system lists.
    QStringList ports;
    // No progress line on standard error.
    bool quiet = false;
    const Operation* operation = nullptr;
    Arguments arguments;
    // For a usage error: what is wrong, and the operations whose usage to show with it.
    QString problem;
    QList<const Operation*> candidates;
};

// Parses the words after the program's name.
Request parseCommandLine(const QStringList& words);
