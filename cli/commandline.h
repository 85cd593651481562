#pragma once

#include "operations.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the command line asks for.
struct Request
{
    enum Action { Run, Find, Help, CommandHelp, Version, UsageError };
    Action action = UsageError;
    // The port as given (--port, -p); empty when none was.
    QString port;
    // --trace: the line's traffic goes to standard error.
    bool trace = false;
    // For find: the ports to probe, in order, as given; empty for every port the system lists.
    QStringList ports;
    // No progress line on standard error.
    bool quiet = false;
    const Operation* operation = nullptr;
    Arguments arguments;
    // For a usage error: what is wrong, and the operations whose usage to show with it.
    QString problem;
    QList<const Operation*> candidates;
    // For CommandHelp: the command as typed ("mkdir", "stream", "stream mean", "call",
    // "call sendFrame", "find", "help"); the operations it stands for are the candidates.
    QString topic;
};

// Parses the words after the program's name.
Request parseCommandLine(const QStringList& words);

// Whether a word after a command is an option (or a request for help): it starts with "-"
// but is not "-" alone (standard output) nor a negative number. "--" ends the options.
bool isOptionWord(const QString& word);
