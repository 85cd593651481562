/*
 * Builds the usage and help texts as strings; nothing is printed here. The forms and summaries
 * come from the table that operations() returns, so a change to an operation's parameters shows in
 * its help without an edit here. An operation is first turned into pieces, its name and one for
 * each parameter, which are then laid out either as a table row or as a usage line with a hanging
 * indent. Prose is wrapped to HelpWidth, while text with columns of its own is written out with
 * its line breaks and must be kept within the width by hand.
 */
#include "usage.h"

#include "exitstatus.h"

namespace {
// A choice is shown by the words it accepts, any other kind by its name and kind, so a choice's
// name has to be added by the caller.
QString valueOf(const Parameter& parameter)
{
    if (parameter.kind == ArgumentKind::Choice)
        return choiceWords(parameter);
    return QStringLiteral("<%1:%2>").arg(QString::fromLatin1(parameter.name), kindName(parameter.kind));
}

// The operation's name and one piece for each of its parameters.
QStringList invocation(const Operation& operation)
{
    // The name has to stay the first piece: usageOf takes it off the list and treats the rest as
    // arguments.
    QStringList pieces{QString::fromLatin1(operation.name)};
    for (const Parameter& parameter : operation.binding.parameters) {
        const QString name = QString::fromLatin1(parameter.name);
        // The first two branches take the positional parameters, so those after them see options
        // only, which stand in square brackets. A flag such as "csv" gives "[--csv]", and a
        // repeated option such as "object" ends in "...". The choice test comes before the
        // repeated one, so a repeated choice would show without the dots.
        if (!parameter.option && parameter.kind == ArgumentKind::Choice)
            pieces.append(QStringLiteral("<%1:%2>").arg(name, valueOf(parameter)));
        else if (!parameter.option)
            pieces.append(valueOf(parameter));
        else if (parameter.kind == ArgumentKind::Flag)
            pieces.append(QStringLiteral("[--%1]").arg(name));
        else if (parameter.kind == ArgumentKind::Choice)
            pieces.append(QStringLiteral("[--%1 %2]").arg(name, valueOf(parameter)));
        else if (parameter.repeated)
            pieces.append(QStringLiteral("[--%1 <%2> ...]").arg(name, kindName(parameter.kind)));
        else
            pieces.append(QStringLiteral("[--%1 <%2>]").arg(name, kindName(parameter.kind)));
    }
    return pieces;
}

// The words, as lines of at most `width` characters (a longer word has a line of its own).
QStringList wrapped(const QStringList& words, int width)
{
    // Fills each line with as many words as fit. The list returned has at least one line, an empty
    // one when there are no words, and listing relies on that when it takes the first summary
    // line.
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        // The 1 is the space before the word. At a width of 10, "abcd" and "efghi" share a line of
        // exactly 10, while "efghij" would make 11 and starts a new one. The test for an empty
        // line keeps an overlong word from leaving a blank line before it.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    lines.append(line);
    return lines;
}

// A paragraph wrapped at the help's width, each line after `indent`.
QString paragraph(const QString& text, int indent = 0)
{
    // Runs of spaces shrink to one, so text lined up with spaces must not come through here. The
    // indent is taken off the width, which keeps the whole line within HelpWidth.
    QString out;
    for (const QString& line : wrapped(text.split(u' ', Qt::SkipEmptyParts), HelpWidth - indent))
        out += QString(indent, u' ') + line + u'\n';
    return out;
}

// Blocks parted by an empty line; a usage block is kept as it is, every other one wrapped.
QString paragraphs(const QString& text)
{
    // Each block already ends in a line end, so joining them with one more gives the empty line
    // between them.
    QStringList blocks;
    for (const QString& block : text.split(QStringLiteral("\n\n")))
        blocks.append(block.startsWith(QLatin1String("Usage:")) ? block + u'\n' : paragraph(block));
    return blocks.join(u'\n');
}

// The help's table of operations: forms in a column of their own, summaries beside them
// (or under a form too long for its column).
constexpr int FormColumn = 30;

// Keeps the order of the operations table and skips the entries of the other group.
QString listing(Group group)
{
    // Two spaces before the form, its column of 30 and a gap of two: summaries start after 34
    // characters.
    const QString indent(2 + FormColumn + 2, u' ');
    QString text;
    for (const Operation& operation : operations()) {
        if (operation.group != group)
            continue;
        // The 6 is the indent of a form's continuation lines. The first line is indented by only
        // 2, so it fits as well.
        const QStringList form = wrapped(invocation(operation), HelpWidth - 6);
        QStringList summary =
            wrapped(QString::fromLatin1(operation.summary).split(u' '), HelpWidth - int(indent.size()));
        for (int i = 0; i < form.size(); ++i)
            text += (i == 0 ? QStringLiteral("  ") : QStringLiteral("      ")) + form[i] + u'\n';
        // The line end just added is taken off again to put the summary's first line beside the
        // form. A form of 12 characters gets 30 - 12 + 2 = 20 spaces, and 2 + 12 + 20 is the 34 of
        // `indent`. A longer or wrapped form keeps its line end, and the whole summary goes below
        // it.
        if (form.size() == 1 && form[0].size() <= FormColumn) {
            text.chop(1);
            text += QString(FormColumn - form[0].size() + 2, u' ') + summary.takeFirst() + u'\n';
        }
        // Only what is left of the summary: its first line is gone from the list when it was put
        // beside the form.
        for (const QString& line : summary)
            text += indent + line + u'\n';
    }
    return text;
}

// "tarsic4 [OPTIONS] call NAME ARGUMENTS", wrapped under its arguments, after `lead`.
QString usageOf(const Operation& operation, const QString& lead)
{
    QStringList pieces = invocation(operation);
    QString head = lead + QStringLiteral("tarsic4 [OPTIONS] ");
    if (operation.group == Group::Library)
        head += QStringLiteral("call ");
    head += pieces.takeFirst();
    if (pieces.isEmpty())
        return head + u'\n';
    // Continued under the first argument, or further left when that would leave little room.
    const int hang = head.size() + 1 <= 40 ? int(head.size()) + 1 : int(lead.size()) + 9;
    // With the lead "Usage: " and the name "cat" the head is 28 characters long, so `hang` is 29,
    // the place where the first argument starts. A head of 40 characters or more falls back to the
    // lead's 7 plus 9, which is 16.
    QString text = head;
    int column = int(head.size());
    for (const QString& piece : pieces) {
        // The second test allows a break only when the line already holds something past the
        // indent. After a break `column` is hang - 1, so an argument too long for any line is
        // written there instead of breaking again and again. The indent is one short of `hang`
        // because each piece brings its own space.
        if (column + 1 + piece.size() > HelpWidth && column > hang) {
            text += u'\n' + QString(hang - 1, u' ');
            column = hang - 1;
        }
        text += u' ' + piece;
        column += 1 + int(piece.size());
    }
    return text + u'\n';
}

// Appended as it is, without wrapping, so it has to fit on one line and bring its own line end.
const char OptionsNote[] = "OPTIONS: -p, --port PORT; -q, --quiet; --trace (see tarsic4 --help).\n";

// Kept apart from the description because the usage line must not be wrapped, and because the full
// help shows the same description under a heading of its own.
const char FindUsage[] = "Usage: tarsic4 [--trace] find [PORT...]\n";
// The %1 is replaced by the exit status before the text is wrapped, so that lines are measured
// with the real number.
const char FindText[] =
    "Tries each port in turn (every serial port the system lists when none are given; rfc2217://HOST:PORT "
    "names count too) with the normal "
    "connection sequence, which resets whatever is attached there, and prints one JSON line a port, in that "
    "order: the port and \"firmware\":\"1.03\" when a Tarsic4 answered, else \"error\" and why not. Exits 0 "
    "when a camera answered on any port, else %1. A port with no camera takes one connection attempt, about "
    "9 s.";

// The empty line matters: paragraphs splits there, keeps the block that starts with "Usage:" and
// wraps the other.
const char HelpHelp[] = "Usage: tarsic4 help [COMMAND]\n"
                        "\n"
                        "Shows a command's help, as 'tarsic4 COMMAND --help' does; without a command, the whole "
                        "help.";
} // namespace

// The lead for later forms is seven spaces, as wide as "Usage: ", so that the forms of one command
// line up.
QString usageLines(const Operation& operation, bool first)
{
    return usageOf(operation, first ? QStringLiteral("Usage: ") : QStringLiteral("       "));
}

QString shortUsage()
{
    return QStringLiteral("Usage: tarsic4 [-p PORT] [-q] [--trace] COMMAND [ARGUMENTS...]\n"
                          "Try 'tarsic4 --help' for more information.\n");
}

// `forms` holds the operations to describe under the topic. "help" and "find" have fixed texts and
// ignore it. Any other topic with no forms, except "call", yields just an empty line and the
// options note, so the caller has to sort out unknown names first.
QString commandHelp(const QString& topic, const QList<const Operation*>& forms)
{
    if (topic == QLatin1String("help"))
        return paragraphs(QString::fromLatin1(HelpHelp));
    if (topic == QLatin1String("find"))
        return QLatin1String(FindUsage) + u'\n' + paragraph(QString::fromLatin1(FindText).arg(int(ExitPortUnavailable)));
    // Only "call" without an operation gets the list; with forms given, it goes on to the
    // description of those forms below.
    if (topic == QLatin1String("call") && forms.isEmpty()) {
        return QStringLiteral("Usage: tarsic4 [OPTIONS] call OPERATION [ARGUMENTS...]\n\n")
            + paragraph(QStringLiteral("Runs one operation of the camera library by its own name. 'tarsic4 call "
                                       "OPERATION --help' tells its arguments."))
            + QStringLiteral("\nOperations:\n") + listing(Group::Library) + u'\n' + QLatin1String(OptionsNote);
    }
    QString text;
    QStringList details;
    for (qsizetype i = 0; i < forms.size(); ++i) {
        const Operation& operation = *forms[i];
        text += usageLines(operation, i == 0);
        // Nine is two more than the width of "Usage: ", which sets the summary in a little under
        // its usage line.
        text += paragraph(QString::fromLatin1(operation.summary), 9);
        // Details may be null. Forms that share the same text get it once, and all details follow
        // after the last form, in the order they were first met.
        if (operation.details && !details.contains(QLatin1String(operation.details)))
            details.append(QString::fromLatin1(operation.details));
    }
    for (const QString& detail : details)
        text += u'\n' + paragraph(detail);
    return text + u'\n' + QLatin1String(OptionsNote);
}

QString helpText()
{
    // Written out line by line, as wrapping would run the usage forms together. Each section below
    // ends in a line end, and a single one added after it makes the empty line before the next.
    QString text = QStringLiteral(
        "Usage: tarsic4 [-p PORT] [-q] [--trace] COMMAND [ARGUMENTS...]\n"
        "       tarsic4 [-p PORT] [-q] [--trace] call OPERATION [ARGUMENTS...]\n"
        "       tarsic4 [--trace] find [PORT...]\n"
        "       tarsic4 help [COMMAND]\n"
        "       tarsic4 --help | --version\n"
        "\n");
    text += paragraph(QStringLiteral(
        "Runs one operation on a Tarsic4 camera: connects (begin), runs it, and disconnects (end). Each run is a "
        "session of its own, and connecting resets the camera: a directory changed with cd stays current only "
        "until the run ends, so ls and cat take paths instead. 'tarsic4 COMMAND --help' tells about one "
        "command."));
    // Laid out by hand too: paragraph would squeeze the spaces that line up the option
    // descriptions.
    text += QStringLiteral(
        "\n"
        "Options (before the command):\n"
        "  -p, --port PORT  the camera's serial port: a path (./cam, /dev/ttyUSB0), a\n"
        "                   device in /dev (ttyUSB0), or rfc2217://HOST:PORT for one on\n"
        "                   another computer (ser2net there). Without it, TARSIC4_PORT;\n"
        "                   without that, the USB serial adapter when it is the only one\n"
        "                   listed\n"
        "  -q, --quiet      no progress line on standard error (on a terminal, every\n"
        "                   command shows how long it waits for the camera)\n"
        "      --trace      write what goes over the serial line to standard error, one\n"
        "                   line each: milliseconds since the start, the line's rate, >\n"
        "                   sent or < received, and the command or reply with control\n"
        "                   characters escaped (\\r, \\0, \\xNN); binary data is summed up\n"
        "                   as a byte count per transfer\n"
        "  -h, --help       show this help; after a command, that command's help\n"
        "      --version    show the client's version\n"
        "\n"
        "Finding the camera:\n");
    // The same description as in commandHelp, set in by 4 to stand under the form, which is
    // indented by 2.
    text += QStringLiteral("  find [PORT...]\n") + paragraph(QString::fromLatin1(FindText).arg(int(ExitPortUnavailable)), 4);
    text += QStringLiteral("\nCommands:\n");
    // Verbs and library operations come from the same table, split by group, so an operation added
    // to it shows up here by itself.
    text += listing(Group::Verb);
    text += QStringLiteral("\nOperations, run with call OPERATION [ARGUMENTS...]:\n");
    text += listing(Group::Library);
    text += u'\n';
    text += paragraph(QStringLiteral(
        "Arguments: int and long ones are decimal, or hexadecimal after 0x; a string one is passed as given. A "
        "command's options ([--name VALUE], also --name=VALUE) may come anywhere after it; every other word "
        "that starts with - is taken as an option too, except - alone and negative numbers, until -- ends the "
        "options (tarsic4 rm -- -OLD.TXT). An image file's suffix names its format (.png, .jpg, .bmp, .ppm, "
        "...); - writes the image to standard output."));
    text += u'\n';
    text += paragraph(QStringLiteral(
        "Output: an operation's number result is printed as one line; an operation that only succeeds or fails "
        "prints nothing when it succeeds. Records (tracking bounds and window, packets, directory entries, card "
        "information and space) are printed as one JSON object a line, with the records' field names; a listing "
        "prints one object per entry. cat, filePrint and sendFrame write raw bytes. Messages go to standard "
        "error. A write to standard output that fails (a full disk) stops the command at once; a row is written "
        "whole or not at all."));
    text += u'\n';
    // The default of 1 and the meaning of 0 are restated from the count option in
    // cli/streamadaptors.cpp; they are not read from there, so both places have to change
    // together.
    text += paragraph(QStringLiteral(
        "Streams: stream KIND starts the stream, prints --count packets (1 unless given) as JSON lines, or with "
        "--csv as CSV rows under a header line, and stops the stream again (idleCamera), also after a failed "
        "packet. Each row starts with time, the seconds since the stream started, and is written out at once. "
        "--count 0 streams until Ctrl-C, SIGTERM or a closed pipe, then stops the stream and exits with 0. "
        "Packets come only from a stream started in the same run: call getType?DataPacket alone waits for a "
        "packet that never comes."));
    text += u'\n';
    text += paragraph(QStringLiteral(
        "Ctrl-C or SIGTERM ends any command within a second; what was printed stays printed and no image file "
        "is written. A camera still sending a frame finishes it first: the next run waits for that before it "
        "connects."));
    // Each arg call fills the lowest placeholder left, so the order of the calls must follow %1 to
    // %6. The six spaces after a placeholder line up the column for a status of two digits. The
    // other statuses are plain text and do not follow any constant; 130 and 143 are the shell's
    // 128 plus the signal number, 2 for SIGINT and 15 for SIGTERM.
    text += QStringLiteral(
                "\n"
                "Environment:\n"
                "  TARSIC4_PORT  the port to use when -p is not given\n"
                "\n"
                "Exit status:\n"
                "  0       success\n"
                "  1-27    the operation failed; the status is the magnitude of its result code\n"
                "  %1      usage error (unknown command or operation, wrong arguments)\n"
                "  %2      the output is not complete: a listing was cut at 65536 entries\n"
                "  %3      no port to use, or the port cannot be opened or set up\n"
                "  %4      the operation failed with a result that has no message\n"
                "  %5      an image file cannot be written\n"
                "  %6      standard output cannot be written\n"
                "  130     interrupted (Ctrl-C)\n"
                "  143     ended by SIGTERM\n")
                .arg(int(ExitUsage))
                .arg(int(ExitIncomplete))
                .arg(int(ExitPortUnavailable))
                .arg(int(ExitUnknownResult))
                .arg(int(ExitCannotCreate))
                .arg(int(ExitOutputFailed));
    return text;
}
