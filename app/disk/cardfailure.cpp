/*
 * Turns a failed card command into the text of an error box. text() joins the outcome and the
 * camera's reason into a message and adds what advice() has for the code; wording() fixes the
 * outcome beforehand, so that the code and reason can be supplied once the command has failed.
 */
#include "disk/cardfailure.h"

#include "returncode.h"

#include <QCoreApplication>

namespace CardFailure {

namespace {

// These are free functions with no QObject class to supply tr(), so the translation context is
// named by hand. Changing it would lose the existing translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("CardFailure", text);
}

} // namespace

QString advice(int code)
{
    switch (code) {
    case tarsic4::ERROR_DISK_IO:
        return tr("Take the card out and check it in a computer, then put it back and press Refresh.");
    case tarsic4::ERROR_DISK_CORRUPTED:
        return tr("Check the card in a computer, or format it with Format Disk, which erases it.");
    case tarsic4::ERROR_DISK_UNSUPPORTED:
        return tr("The camera reads FAT cards: format it with Format Disk, which erases it.");
    case tarsic4::ERROR_DISK_NOT_DETECTED:
        return tr("Put a micro SD card into the camera, then press Refresh.");
    case tarsic4::ERROR_DISK_FULL:
        return tr("Delete files that are no longer needed, then try again.");
    case tarsic4::ERROR_DIRECTORY_FULL:
        return tr("Make a new folder and put new entries there, or delete some from this one.");
    case tarsic4::ERROR_BAD_TARGET_NAME:
        return tr("A name on the card has at most 8 letters or digits, then a dot and at most 3 more, "
                  "such as NOTES.TXT.");
    case tarsic4::ERROR_BAD_INTERMEDIATE_NAME:
        return tr("Check the folders named in the path: each must exist and have a name of at most "
                  "8 letters or digits.");
    case tarsic4::ERROR_MODIFY_DENIED:
        return tr("It is read-only: untick Read Only, then try again.");
    case tarsic4::ERROR_NOT_FOUND:
        return tr("Press Refresh to see what the card holds now.");
    case tarsic4::ERROR_ALREADY_EXISTS:
        return tr("Choose a name that is not taken yet.");
    case tarsic4::ERROR_DIRECTORY_NOT_EMPTY:
        return tr("Delete what the folder holds first, then delete the folder.");
    case tarsic4::ERROR_NOT_A_DIRECTORY:
        return tr("Choose a folder instead of a file.");
    case tarsic4::ERROR_NOT_A_FILE:
        return tr("Choose a file instead of a folder.");
    // A code without a case gets no advice, but text() still returns its message.
    default:
        return QString();
    }
}

// "A.TXT was not deleted." with the reason "read-only" becomes "A.TXT was not deleted. The
// camera's reason: read-only." Without a reason the outcome stands alone, with no trailing space.
ErrorText text(const QString& outcome, int code, const QString& reason)
{
    QString message = outcome;
    if (!reason.isEmpty())
        message += QLatin1Char(' ') + tr("The camera's reason: %1.").arg(reason);
    return {message, advice(code)};
}

std::function<ErrorText(int, const QString&)> wording(const QString& outcome)
{
    // The outcome is captured by value, so the function can be called after the caller's string is
    // gone.
    return [outcome](int code, const QString& reason) { return text(outcome, code, reason); };
}

QString shownName(const QString& name)
{
    // Without the quotes, a sentence about an empty name would lack its subject.
    return name.isEmpty() ? QStringLiteral("\"\"") : name;
}

} // namespace CardFailure
