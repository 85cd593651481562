/*
 * Describes the parameters of a command and turns the words typed for them into checked arguments.
 * The builder functions fill a Parameter with its kind, range, fallback and choices;
 * parseArgument() then switches on the kind and either fills the Argument or explains the refusal
 * in *problem. Small checkers handle numbers, boxes, attributes and characters that cannot be
 * sent, and parseArgument() words most of the messages. The print functions and outcomeOf() work
 * at the other end, on the number a call returned.
 */
#include "binding.h"

#include "imagefile.h"

#include <QStringList>

QByteArray printNothing(long)
{
    return {};
}

QByteArray printNumber(long result)
{
    return QByteArray::number(result) + '\n';
}

// The last two digits are the minor version, padded with a zero: 102 prints as 1.02, not 1.2.
QByteArray printFirmwareVersion(long result)
{
    return QByteArray::number(result / 100) + '.' + QByteArray::number(result % 100).rightJustified(2, '0') + '\n';
}

Outcome outcomeOf(long result)
{
    // Zero and above is success, whatever the number; a negative result is carried on as the error
    // code.
    if (result >= 0)
        return {};
    // A long can be wider than an int. The result is negative here, so the lower end is the only
    // one that needs clamping.
    return {result < INT_MIN ? INT_MIN : int(result), {}};
}

namespace {
// Int is chosen only when both bounds fit, so a value that passes the range check also fits an
// int. A range of 0 to 4294967295 becomes Long.
ArgumentKind numberKind(qint64 minimum, qint64 maximum)
{
    return minimum >= INT_MIN && maximum <= INT_MAX ? ArgumentKind::Int : ArgumentKind::Long;
}
} // namespace

Parameter numberParameter(const char* name, qint64 minimum, qint64 maximum)
{
    return {name, numberKind(minimum, maximum), minimum, maximum, false, 0, {}};
}

Parameter stringParameter(const char* name)
{
    return {name, ArgumentKind::String, 0, 0, false, 0, {}};
}

Parameter imageFileParameter(const char* name)
{
    return {name, ArgumentKind::ImageFile, 0, 0, false, 0, {}};
}

Parameter choiceParameter(const char* name, QList<Choice> choices)
{
    return {name, ArgumentKind::Choice, 0, 0, false, 0, std::move(choices)};
}

// The fallback is stored as given and not checked against the range; keeping it sensible is up to
// the caller.
Parameter numberOption(const char* name, qint64 minimum, qint64 maximum, qint64 fallback)
{
    return {name, numberKind(minimum, maximum), minimum, maximum, true, fallback, {}};
}

Parameter choiceOption(const char* name, QList<Choice> choices, qint64 fallback)
{
    return {name, ArgumentKind::Choice, 0, 0, true, fallback, std::move(choices)};
}

// Absent, a flag has the fallback 0; present, parseArgument() sets it to 1.
Parameter flagOption(const char* name)
{
    return {name, ArgumentKind::Flag, 0, 1, true, 0, {}};
}

Parameter imageFormatOption(const char* name)
{
    return {name, ArgumentKind::ImageFormat, 0, 0, true, 0, {}};
}

Parameter attributesParameter(const char* name)
{
    return {name, ArgumentKind::Attributes, 0, 0, false, 0, {}};
}

Parameter imageInputParameter(const char* name)
{
    return {name, ArgumentKind::ImageInput, 0, 0, false, 0, {}};
}

// The one builder here that sets the last field, which marks an option that may be given several
// times.
Parameter repeatedBoxOption(const char* name)
{
    return {name, ArgumentKind::Box, 0, 0, true, 0, {}, true};
}

Parameter percentOption(const char* name)
{
    return {name, ArgumentKind::Percent, 0, 100, true, 0, {}};
}

QString kindName(ArgumentKind kind)
{
    switch (kind) {
    case ArgumentKind::Int: return QStringLiteral("int");
    case ArgumentKind::Long: return QStringLiteral("long");
    case ArgumentKind::String: return QStringLiteral("string");
    case ArgumentKind::ImageFile: return QStringLiteral("image");
    case ArgumentKind::ImageFormat: return QStringLiteral("format");
    case ArgumentKind::Choice: return QStringLiteral("choice");
    case ArgumentKind::Flag: return QStringLiteral("flag");
    case ArgumentKind::Attributes: return QStringLiteral("RHSVDA");
    case ArgumentKind::ImageInput: return QStringLiteral("image");
    case ArgumentKind::Box: return QStringLiteral("X,Y,W,H");
    case ArgumentKind::Percent: return QStringLiteral("percent");
    }
    // Reached only for a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return {};
}

QString choiceWords(const Parameter& parameter)
{
    QStringList words;
    for (const Choice& choice : parameter.choices)
        words.append(QString::fromLatin1(choice.word));
    return words.join(u'|');
}

// Only the number is filled in, so for kinds that carry text the argument keeps the text it was
// constructed with.
Argument fallbackArgument(const Parameter& parameter)
{
    Argument argument;
    argument.number = parameter.fallback;
    return argument;
}

namespace {
// Decimal, or hexadecimal after "0x"; a leading zero does not mean octal.
bool parseNumber(const QString& word, qint64* number)
{
    // The sign comes off first and the base prefix after it, so "-0x10" is read as base 16 with
    // the digits "10" and gives -16.
    QString digits = word;
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.startsWith(u'-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    // A second sign or a blank has to be refused here, since toLongLong() could accept it: "--5"
    // would otherwise be negated twice and come out as 5. A lone "-" or "0x" leaves no digits and
    // fails too.
    if (digits.isEmpty() || digits.startsWith(u'-') || digits.startsWith(u'+') || digits.trimmed() != digits)
        return false;
    bool ok = false;
    // Digits too large for 64 bits clear ok. As the magnitude is read without its sign, the lowest
    // number that gets through is -9223372036854775807.
    const qint64 magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return false;
    *number = negative ? -magnitude : magnitude;
    return true;
}

// The camera takes names and texts in double quotes on one command line: a quote would end
// the argument and a control character the command, and what follows would be read as
// commands of their own. The character that makes `text` unusable, described; empty when none.
QString unsendableCharacter(const QByteArray& text)
{
    for (const char c : text) {
        // Where char is signed, a Latin-1 letter such as 0xe9 would be negative and pass for a
        // control character in the comparison with 0x20.
        const uchar byte = uchar(c);
        if (byte == '"')
            return QStringLiteral("a double quote");
        if (byte == '\r')
            return QStringLiteral("a carriage return");
        if (byte == '\n')
            return QStringLiteral("a line feed");
        if (byte == '\t')
            return QStringLiteral("a tab");
        if (byte < 0x20 || byte == 0x7f)
            return QStringLiteral("the control character 0x%1").arg(uint(byte), 2, 16, QLatin1Char('0'));
    }
    return {};
}

// The first character of `word` beyond Latin-1, quoted with its code point; empty when none.
QString nonLatin1Character(const QString& word)
{
    // Going by code points rather than UTF-16 units keeps a surrogate pair together, so the
    // message names one character. Code points are padded to four digits: 0x142 shows as U+0142.
    for (const char32_t code : word.toUcs4()) {
        if (code > 0xff)
            return QStringLiteral("\"%1\" (U+%2)")
                .arg(QString::fromUcs4(&code, 1), QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
    }
    return {};
}

// Four whole numbers up to 65535 parted by commas: a left and top edge of at least 0, a width
// and height of at least 1.
bool isBox(const QString& word)
{
    // Empty parts are kept, so "1,2,3," has four parts and fails on the last one, which is no
    // number.
    const QStringList parts = word.split(u',');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        // toInt() puts up with blanks around a number and a leading plus, hence the extra tests.
        // The minimum depends on the place: "0,0,1,1" passes, while "5,5,0,10" fails because its
        // width is 0.
        if (!ok || parts[i].trimmed() != parts[i] || parts[i].startsWith(u'+') || value < (i < 2 ? 0 : 1)
            || value > 65535)
            return false;
    }
    return true;
}

// Six places, each its own letter or "_".
bool isAttributeString(const QString& word)
{
    static const QString letters = QStringLiteral("RHSVDA");
    if (word.size() != letters.size())
        return false;
    for (int i = 0; i < letters.size(); ++i) {
        // The place decides, not just the letter: "R____A" passes, "A____R" and "r____a" do not.
        if (word[i] != letters[i] && word[i] != QLatin1Char('_'))
            return false;
    }
    return true;
}
} // namespace

// Returns true with the argument filled, or false with *problem holding a message for the user.
// Kinds other than numbers, choices and flags keep their word as text, to be interpreted later.
// Checks that involve several arguments do not belong here, as this sees one word at a time.
bool parseArgument(const Parameter& parameter, const QString& word, Argument* argument, QString* problem)
{
    const QString name = QString::fromLatin1(parameter.name);
    switch (parameter.kind) {
    case ArgumentKind::String: {
        // The card's names and texts are Latin-1, as the client prints them back and the window
        // writes them: a character beyond it is refused, never sent as other bytes.
        const QString foreign = nonLatin1Character(word);
        if (!foreign.isEmpty()) {
            *problem = QStringLiteral("%1 holds %2, which the camera's card cannot hold: it takes Latin-1 "
                                      "characters only; nothing was sent")
                           .arg(name, foreign);
            return false;
        }
        // Converted only after the check above, because toLatin1() cannot represent other
        // characters and would lose them. The next check then looks at the very bytes that are
        // kept.
        argument->text = word.toLatin1();
        const QString bad = unsendableCharacter(argument->text);
        if (!bad.isEmpty()) {
            *problem = QStringLiteral("%1 holds %2, which cannot be sent: the camera takes names and texts in "
                                      "double quotes, on one line")
                           .arg(name, bad);
            return false;
        }
        return true;
    }
    case ArgumentKind::Attributes:
        if (!isAttributeString(word)) {
            *problem = QStringLiteral("%1 must be six letters in the order RHSVDA, each its own letter or _ for "
                                      "off (e.g. R____A), not '%2'")
                           .arg(name, word);
            return false;
        }
        argument->text = word.toLatin1();
        return true;
    case ArgumentKind::ImageFile:
        // Its format may come from an option: the binding's check looks at both.
        if (word.isEmpty()) {
            *problem = QStringLiteral("%1 must name a file, or - for standard output").arg(name);
            return false;
        }
        // A path is for the local file system, so it takes the local encoding instead of the
        // card's Latin-1. "-" passes through unchanged.
        argument->text = word.toLocal8Bit();
        return true;
    case ArgumentKind::ImageInput:
        if (word.isEmpty()) {
            *problem = QStringLiteral("%1 must name an image file, or - for standard input").arg(name);
            return false;
        }
        argument->text = word.toLocal8Bit();
        return true;
    case ArgumentKind::Box:
        if (!isBox(word)) {
            *problem = QStringLiteral("%1 must be a box as X,Y,W,H in pixels (left, top, width, height, each "
                                      "up to 65535; e.g. 10,20,30,40), not '%2'")
                           .arg(name, word);
            return false;
        }
        argument->text = word.toLatin1();
        return true;
    case ArgumentKind::Percent: {
        bool ok = false;
        const double share = word.toDouble(&ok);
        if (!ok || word.trimmed() != word || !(share >= double(parameter.minimum) && share <= double(parameter.maximum))) {
            *problem = QStringLiteral("%1 must be a percentage from %2 to %3 (e.g. 0.5), not '%4'")
                           .arg(name)
                           .arg(parameter.minimum)
                           .arg(parameter.maximum)
                           .arg(word);
            return false;
        }
        // Kept as text, so a fraction such as 0.5 is not rounded away.
        argument->text = word.toLatin1();
        return true;
    }
    case ArgumentKind::ImageFormat:
        *problem = imageFormatProblem(word);
        argument->text = word.toLower().toLatin1();
        // Success is judged by the message being empty, so this kind overwrites *problem even when
        // the word is accepted.
        return problem->isEmpty();
    case ArgumentKind::Choice:
        for (const Choice& choice : parameter.choices) {
            // The match is exact, upper and lower case included.
            if (word == QLatin1String(choice.word)) {
                argument->number = choice.value;
                return true;
            }
        }
        *problem = QStringLiteral("%1 must be one of %2, not '%3'").arg(name, choiceWords(parameter), word);
        return false;
    case ArgumentKind::Flag:
        // The word is not looked at; that the flag was given is enough.
        argument->number = 1;
        return true;
    case ArgumentKind::Int:
    case ArgumentKind::Long:
        // Both number kinds leave the switch for the shared parsing below; the other kinds return
        // from within it.
        break;
    }
    qint64 number = 0;
    if (!parseNumber(word, &number)) {
        *problem = QStringLiteral("%1 must be a number, not '%2'").arg(name, word);
        return false;
    }
    // Both bounds are allowed values. On a refusal the argument is left untouched.
    if (number < parameter.minimum || number > parameter.maximum) {
        *problem = QStringLiteral("%1 must be between %2 and %3, not %4")
                       .arg(name)
                       .arg(parameter.minimum)
                       .arg(parameter.maximum)
                       .arg(word);
        return false;
    }
    argument->number = number;
    return true;
}
