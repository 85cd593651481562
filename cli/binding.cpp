#include "binding.h"

QByteArray printNothing(int)
{
    return {};
}

QByteArray printNumber(int result)
{
    return QByteArray::number(result) + '\n';
}

QByteArray printFirmwareVersion(int result)
{
    return QByteArray::number(result / 100) + '.' + QByteArray::number(result % 100).rightJustified(2, '0') + '\n';
}

QString kindName(ArgumentKind kind)
{
    switch (kind) {
    case ArgumentKind::Int: return QStringLiteral("int");
    case ArgumentKind::Long: return QStringLiteral("long");
    case ArgumentKind::String: return QStringLiteral("string");
    }
    return {};
}

namespace {
// Decimal, or hexadecimal after "0x"; a leading zero does not mean octal.
bool parseNumber(const QString& word, qint64* number)
{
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
    if (digits.isEmpty() || digits.startsWith(u'-') || digits.startsWith(u'+') || digits.trimmed() != digits)
        return false;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return false;
    *number = negative ? -magnitude : magnitude;
    return true;
}
} // namespace

bool parseArgument(const Parameter& parameter, const QString& word, Argument* argument, QString* problem)
{
    if (parameter.kind == ArgumentKind::String) {
        argument->text = word.toLocal8Bit();
        return true;
    }
    qint64 number = 0;
    if (!parseNumber(word, &number)) {
        *problem = QStringLiteral("%1 must be a number, not '%2'").arg(QString::fromLatin1(parameter.name), word);
        return false;
    }
    if (number < parameter.minimum || number > parameter.maximum) {
        *problem = QStringLiteral("%1 must be between %2 and %3, not %4")
                       .arg(QString::fromLatin1(parameter.name))
                       .arg(parameter.minimum)
                       .arg(parameter.maximum)
                       .arg(word);
        return false;
    }
    argument->number = number;
    return true;
}
