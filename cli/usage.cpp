#include "usage.h"

#include "exitstatus.h"

namespace {
QString invocation(const Operation& operation)
{
    QString text = QString::fromLatin1(operation.name);
    for (const Parameter& parameter : operation.binding.parameters)
        text += QStringLiteral(" <%1:%2>").arg(QString::fromLatin1(parameter.name), kindName(parameter.kind));
    return text;
}

QString listing(Group group)
{
    QStringList forms;
    int width = 0;
    for (const Operation& operation : operations()) {
        if (operation.group != group)
            continue;
        forms.append(invocation(operation));
        width = qMax(width, int(forms.last().size()));
    }
    QString text;
    int i = 0;
    for (const Operation& operation : operations()) {
        if (operation.group != group)
            continue;
        text += QStringLiteral("  %1  %2\n").arg(forms[i++].leftJustified(width), QString::fromLatin1(operation.summary));
    }
    return text;
}
} // namespace

QString usageLine(const Operation& operation)
{
    const QString call = operation.group == Group::Library ? QStringLiteral("call ") : QString();
    return QStringLiteral("tarsic4 [--port PATH] ") + call + invocation(operation);
}

QString shortUsage()
{
    return QStringLiteral("Usage: tarsic4 [--port PATH] COMMAND [ARGUMENTS...]\n"
                          "Try 'tarsic4 --help' for more information.\n");
}

QString helpText()
{
    QString text = QStringLiteral(
        "Usage: tarsic4 [--port PATH] COMMAND [ARGUMENTS...]\n"
        "       tarsic4 [--port PATH] call OPERATION [ARGUMENTS...]\n"
        "       tarsic4 --help | --version\n"
        "\n"
        "Runs one operation on a Tarsic4 camera: connects (begin), runs it, and disconnects (end).\n"
        "\n"
        "Options:\n"
        "  --port PATH  the serial port of the camera; without it, the first serial port\n"
        "               the system lists\n"
        "  --help       show this help\n"
        "  --version    show the client's version\n"
        "\n"
        "Commands:\n");
    text += listing(Group::Verb);
    text += QStringLiteral("\nOperations, run with call OPERATION [ARGUMENTS...]:\n");
    text += listing(Group::Library);
    text += QStringLiteral(
                "\n"
                "Arguments: int and long ones are decimal, or hexadecimal after 0x; a string one is\n"
                "passed as given.\n"
                "\n"
                "Output: an operation's number result is printed as one line; an operation that only\n"
                "succeeds or fails prints nothing when it succeeds. Messages go to standard error.\n"
                "\n"
                "Exit status:\n"
                "  0       success\n"
                "  1-27    the operation failed; the status is the magnitude of its result code\n"
                "  %1      usage error (unknown command or operation, wrong arguments)\n"
                "  %2      no serial port found, or the port cannot be opened or set up\n"
                "  %3      the operation failed with a result that has no message\n")
                .arg(int(ExitUsage))
                .arg(int(ExitPortUnavailable))
                .arg(int(ExitUnknownResult));
    return text;
}
