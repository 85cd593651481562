#include "usage.h"

#include "exitstatus.h"

namespace {
QString valueOf(const Parameter& parameter)
{
    if (parameter.kind == ArgumentKind::Choice)
        return choiceWords(parameter);
    return QStringLiteral("<%1:%2>").arg(QString::fromLatin1(parameter.name), kindName(parameter.kind));
}

// The operation's name and one piece for each of its parameters.
QStringList invocation(const Operation& operation)
{
    QStringList pieces{QString::fromLatin1(operation.name)};
    for (const Parameter& parameter : operation.binding.parameters) {
        const QString name = QString::fromLatin1(parameter.name);
        if (!parameter.option && parameter.kind == ArgumentKind::Choice)
            pieces.append(QStringLiteral("<%1:%2>").arg(name, valueOf(parameter)));
        else if (!parameter.option)
            pieces.append(valueOf(parameter));
        else if (parameter.kind == ArgumentKind::Flag)
            pieces.append(QStringLiteral("[--%1]").arg(name));
        else if (parameter.kind == ArgumentKind::Choice)
            pieces.append(QStringLiteral("[--%1 %2]").arg(name, valueOf(parameter)));
        else
            pieces.append(QStringLiteral("[--%1 <%2>]").arg(name, kindName(parameter.kind)));
    }
    return pieces;
}

// The help's layout: forms in a column of their own, summaries beside them (or under a form
// too long for its column), both wrapped at the line's width.
constexpr int FormColumn = 34;
constexpr int LineWidth = 96;

QStringList wrapped(const QStringList& words, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    lines.append(line);
    return lines;
}

QString listing(Group group)
{
    const QString indent(2 + FormColumn + 2, u' ');
    QString text;
    for (const Operation& operation : operations()) {
        if (operation.group != group)
            continue;
        const QStringList form = wrapped(invocation(operation), LineWidth - 2);
        QStringList summary = wrapped(QString::fromLatin1(operation.summary).split(u' '), LineWidth - indent.size());
        for (int i = 0; i < form.size(); ++i)
            text += (i == 0 ? QStringLiteral("  ") : QStringLiteral("      ")) + form[i] + u'\n';
        if (form.size() == 1 && form[0].size() <= FormColumn) {
            text.chop(1);
            text += QString(FormColumn - form[0].size() + 2, u' ') + summary.takeFirst() + u'\n';
        }
        for (const QString& line : summary)
            text += indent + line + u'\n';
    }
    return text;
}
} // namespace

QString usageLine(const Operation& operation)
{
    const QString call = operation.group == Group::Library ? QStringLiteral("call ") : QString();
    return QStringLiteral("tarsic4 [--port PATH] ") + call + invocation(operation).join(u' ');
}

QString shortUsage()
{
    return QStringLiteral("Usage: tarsic4 [--port PATH] COMMAND [ARGUMENTS...]\n"
                          "Try 'tarsic4 --help' for more information.\n");
}

QString helpText()
{
    QString text = QStringLiteral(
        "Usage: tarsic4 [--port PATH] [--trace] [--quiet] COMMAND [ARGUMENTS...]\n"
        "       tarsic4 [--port PATH] [--trace] [--quiet] call OPERATION [ARGUMENTS...]\n"
        "       tarsic4 [--trace] find [PORT...]\n"
        "       tarsic4 --help | --version\n"
        "\n"
        "Runs one operation on a Tarsic4 camera: connects (begin), runs it, and disconnects (end).\n"
        "Each run is a session of its own, and connecting resets the camera: a directory changed\n"
        "with cd stays current only until the run ends, so ls and cat take paths instead.\n"
        "\n"
        "Options:\n"
        "  --port PATH  the serial port of the camera; without it, the first serial port\n"
        "               the system lists\n"
        "  --trace      write what goes over the serial line to standard error, one line each:\n"
        "               milliseconds since the start, the line's rate, > sent or < received,\n"
        "               and the command or reply with control characters escaped (\\r, \\0,\n"
        "               \\xNN); binary data is summed up as a byte count per transfer\n"
        "  --quiet      no progress line on standard error (frame, bitmap, cat and ls show\n"
        "               one on a terminal)\n"
        "  --help       show this help\n"
        "  --version    show the client's version\n"
        "\n"
        "Finding the camera:\n"
        "  find [PORT...]  tries each port in turn (every serial port the system lists when none\n"
        "                  are given) with the normal connection sequence, which resets whatever\n"
        "                  is attached there, and prints one JSON line a port, in that order: the\n"
        "                  port and \"firmware\":\"1.03\" when a Tarsic4 answered, else \"error\"\n"
        "                  and why not; exits 0 when a camera answered on any port, else %6.\n"
        "\n"
        "Commands:\n");
    text += listing(Group::Verb);
    text += QStringLiteral("\nOperations, run with call OPERATION [ARGUMENTS...]:\n");
    text += listing(Group::Library);
    text += QStringLiteral(
                "\n"
                "Arguments: int and long ones are decimal, or hexadecimal after 0x; a string one is\n"
                "passed as given. A command's options ([--name VALUE], also --name=VALUE) may come\n"
                "anywhere after it; -- ends them. An image file's suffix names its format (.png, .jpg,\n"
                ".bmp, .ppm, ...). frame and dump-frame take 640 x 480 pixels unless told otherwise.\n"
                "\n"
                "Output: an operation's number result is printed as one line; an operation that only\n"
                "succeeds or fails prints nothing when it succeeds. Records (tracking bounds and\n"
                "window, packets, directory entries, card information and space) are printed as one\n"
                "JSON object a line, with the records' field names; a listing prints one object per\n"
                "entry. cat, filePrint and sendFrame write raw bytes. Messages go to standard error.\n"
                "\n"
                "Streams: stream KIND starts the stream, prints --count packets (1 unless given) as\n"
                "JSON lines, or with --csv as CSV rows under a header line, and stops the stream again\n"
                "(idleCamera), also after a failed packet. Each row starts with time, the seconds\n"
                "since the stream started, and is written out at once. --count 0 streams until\n"
                "Ctrl-C, SIGTERM or a closed pipe, then stops the stream and exits with 0. Packets\n"
                "come only from a stream started in the same run: call getType?DataPacket alone\n"
                "waits for a packet that never comes.\n"
                "\n"
                "Ctrl-C or SIGTERM ends any command within a second; what was printed stays printed\n"
                "and no image file is written. A camera still sending a frame finishes it first:\n"
                "the next run waits for that before it connects.\n"
                "\n"
                "Exit status:\n"
                "  0       success\n"
                "  1-27    the operation failed; the status is the magnitude of its result code\n"
                "  %1      usage error (unknown command or operation, wrong arguments)\n"
                "  %2      no serial port found, or the port cannot be opened or set up\n"
                "  %3      the operation failed with a result that has no message\n"
                "  %4      an image file cannot be written\n"
                "  %5      standard output cannot be written\n"
                "  130     interrupted (Ctrl-C)\n"
                "  143     ended by SIGTERM\n")
                .arg(int(ExitUsage))
                .arg(int(ExitPortUnavailable))
                .arg(int(ExitUnknownResult))
                .arg(int(ExitCannotCreate))
                .arg(int(ExitOutputFailed));
    return text.arg(int(ExitPortUnavailable));
}
