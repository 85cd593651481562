/*
 * Checks text on its way into camera commands, which carry names in double quotes on one line.
 * Typed text is converted to Latin-1 bytes or refused, while a name already on the card is only
 * tested, since altering it would address another entry.
 */
#include "disk/cardtext.h"

#include <QStringList>

namespace {

bool breaksCommand(uint c)
{
    return c == '"' || c < 0x20 || c == 0x7f;
}

} // namespace

std::optional<QByteArray> CardText::fromTyped(const QString& text, const QString& field, QString* problem)
{
    QStringList missing;
    QByteArray bytes;
    bytes.reserve(text.size());
    // Whole code points are read, so a character outside the 16-bit range is reported once and not
    // as two surrogates.
    for (const uint c : text.toUcs4()) {
        if (c > 0xff) {
            const char32_t character = c;
            // The code is padded to four digits: 0x100 is shown as U+0100.
            const QString shown = tr("\"%1\" (U+%2)")
                                      .arg(QString::fromUcs4(&character, 1),
                                           QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
            if (!missing.contains(shown))
                missing.append(shown);
        } else {
            // Characters up to 0xff keep their value as one byte, so é becomes 0xE9, while a quote
            // or control character becomes an underscore.
            bytes.append(breaksCommand(c) ? '_' : char(c));
        }
    }
    if (missing.isEmpty())
        return bytes;
    // `problem` may be null, and it is left untouched on success.
    if (problem)
        *problem = tr("%1 holds %2, which the camera's card cannot store: it takes Latin-1 characters only (the "
                      "letters, digits and signs of Western European languages). Nothing was sent to the camera.")
                       .arg(field, missing.join(QLatin1String(", ")));
    return std::nullopt;
}

QString CardText::unsendableName(const QByteArray& name)
{
    QString what;
    for (const char c : name) {
        const uchar byte = uchar(c);
        if (byte == '"') {
            what = tr("a double quote");
            break;
        }
        if (breaksCommand(byte)) {
            what = tr("the control character 0x%1").arg(uint(byte), 2, 16, QLatin1Char('0'));
            break;
        }
    }
    if (what.isEmpty())
        return {};
    return tr("%1 cannot be reached from here: its name holds %2, and the camera's commands carry names in "
              "double quotes on one line, so the camera would hear another name. Rename it on a computer with a "
              "card reader.")
        .arg(QString::fromLatin1(name), what);
}
