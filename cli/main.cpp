// tarsic4: runs one operation on the camera from the command line.
#include "commandline.h"
#include "exitstatus.h"
#include "interrupt.h"
#include "progressline.h"
#include "session.h"
#include "usage.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Why standard output could not be written, once it could not; written on the device thread,
// read once the operation has returned.
QString outputFailure;

void writeOut(const QByteArray& text)
{
    if (text.isEmpty() || !outputFailure.isEmpty())
        return;
    if (std::fwrite(text.constData(), 1, size_t(text.size()), stdout) != size_t(text.size())
        || std::fflush(stdout) != 0) {
        if (errno == EPIPE && noteOutputClosed())
            return; // how an open-ended stream ends
        outputFailure = QString::fromLocal8Bit(std::strerror(errno));
    }
}

void writeError(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void complain(const QString& message)
{
    writeError(QStringLiteral("tarsic4: %1\n").arg(message));
}

// Keeps Qt's debug chatter off the terminal; anything worse is a message like any other.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    complain(message);
}

// What was printed is out, and an image never got its name; no message, the user asked.
// The camera's globals are not torn down: the interrupt's watcher may still use them.
[[noreturn]] void endInterrupted(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

int usageError(const Request& request)
{
    QString text = QStringLiteral("tarsic4: %1\n").arg(request.problem);
    if (request.candidates.isEmpty()) {
        text += shortUsage();
    } else {
        for (const Operation* operation : request.candidates)
            text += QStringLiteral("Usage: %1\n").arg(usageLine(*operation));
    }
    writeError(text);
    return ExitUsage;
}
} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarsic4"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARSIC4_CLI_VERSION));

    const Request request = parseCommandLine(QCoreApplication::arguments().mid(1));
    switch (request.action) {
    case Request::Help:
        writeOut(helpText().toLocal8Bit());
        return ExitSuccess;
    case Request::Version:
        writeOut(QByteArrayLiteral("tarsic4 " TARSIC4_CLI_VERSION "\n"));
        return ExitSuccess;
    case Request::UsageError:
        return usageError(request);
    case Request::Run:
    case Request::Find:
        break;
    }
    installInterruptHandling();
    if (request.trace)
        traceTraffic([](const QByteArray& line) { std::fwrite(line.constData(), 1, size_t(line.size()), stderr); });
    if (request.action == Request::Find) {
        const bool found = findCameras(request.ports, writeOut);
        if (interrupted())
            endInterrupted(interruptStatus());
        if (!outputFailure.isEmpty()) {
            complain(QStringLiteral("cannot write standard output: %1").arg(outputFailure));
            return ExitOutputFailed;
        }
        return found ? ExitSuccess : ExitPortUnavailable;
    }

    QString port = request.port;
    if (port.isEmpty()) {
        port = firstSerialPort();
        if (port.isEmpty()) {
            complain(QStringLiteral("no serial port found; name one with --port PATH"));
            return ExitPortUnavailable;
        }
    }
    QString failure;
    if (!openPort(port, &failure)) {
        complain(failure);
        return ExitPortUnavailable;
    }
    // The trace has standard error to itself.
    const bool progress = !request.quiet && !request.trace && showsProgress(*request.operation) && errorIsTerminal();
    const Outcome outcome = runOperation(*request.operation, request.arguments, writeOut, progress);
    closePort();

    if (interrupted())
        endInterrupted(interruptAccepted() ? exitStatusOf(outcome.result) : interruptStatus());

    if (!outcome.fileProblem.isEmpty()) {
        complain(outcome.fileProblem);
        return ExitCannotCreate;
    }
    if (outcome.result < 0) {
        complain(outcome.failureText.isEmpty() ? failureMessage(outcome.result) : outcome.failureText);
        return exitStatusOf(outcome.result);
    }
    // A full disk must not pass for success.
    if (!outputFailure.isEmpty()) {
        complain(QStringLiteral("cannot write standard output: %1").arg(outputFailure));
        return ExitOutputFailed;
    }
    return ExitSuccess;
}
