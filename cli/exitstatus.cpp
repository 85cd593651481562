/*
 * Maps a result to the client's exit status and its message text; a negative code without a
 * message exits with 70.
 */
#include "exitstatus.h"

#include "resultmessages.h"

int exitStatusOf(int result)
{
    if (result >= 0)
        return ExitSuccess;
    return resultMessage(result) ? -result : ExitUnknownResult;
}

QString failureMessage(int result)
{
    if (const char* message = resultMessage(result))
        return QString::fromUtf8(message);
    return QStringLiteral("the operation failed with result %1").arg(result);
}
