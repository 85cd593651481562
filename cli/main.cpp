// tarsic4: runs one operation on the camera from the command line.
#include "commandline.h"
#include "exitstatus.h"
#include "interrupt.h"
#include "portname.h"
#include "progressline.h"
#include "session.h"
#include "standardoutput.h"
#include "usage.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <unistd.h>

namespace {
void writeError(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void complain(const QString& message)
{
    writeError(QStringLiteral("tarsic4: %1\n").arg(message));
}

int outputFailed()
{
    complain(outputFailure());
    return ExitOutputFailed;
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
            text += usageLines(*operation, operation == request.candidates.first());
    }
    writeError(text);
    return ExitUsage;
}

// The port a run uses: the one named, TARSIC4_PORT, or the only USB serial adapter.
QString portToUse(const Request& request, QString* problem)
{
    QString named = request.port;
    if (named.isEmpty())
        named = qEnvironmentVariable("TARSIC4_PORT");
    if (!named.isEmpty())
        return resolvePortName(named, QDir::currentPath());
    const PortChoice choice = choosePort(listedPorts());
    *problem = choice.problem;
    return choice.port;
}

// The exit status for what an operation left, with its message.
int finish(const Outcome& outcome)
{
    closeOutput();
    // A write that failed stopped the operation: that is what to tell, and a full disk must
    // not pass for success.
    if (!outputFailure().isEmpty())
        return outputFailed();
    if (!outcome.inputProblem.isEmpty()) {
        complain(outcome.inputProblem);
        return ExitCannotOpen;
    }
    if (!outcome.usageProblem.isEmpty()) {
        complain(outcome.usageProblem);
        return ExitUsage;
    }
    if (!outcome.fileProblem.isEmpty()) {
        complain(outcome.fileProblem);
        return ExitCannotCreate;
    }
    if (outcome.result < 0) {
        complain(outcome.failureText.isEmpty() ? failureMessage(outcome.result) : outcome.failureText);
        return exitStatusOf(outcome.result);
    }
    if (!outcome.incomplete.isEmpty()) {
        complain(outcome.incomplete);
        return ExitIncomplete;
    }
    if (!outcome.note.isEmpty())
        complain(outcome.note);
    return ExitSuccess;
}

// Prints a text of the client's own (help, version) and ends.
int printText(const QString& text)
{
    writeOut(text.toLocal8Bit());
    closeOutput();
    return outputFailure().isEmpty() ? ExitSuccess : outputFailed();
}
} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarsic4"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARSIC4_CLI_VERSION));
    prepareStandardOutput();

    const Request request = parseCommandLine(QCoreApplication::arguments().mid(1));
    switch (request.action) {
    case Request::Help:
        return printText(helpText());
    case Request::CommandHelp:
        return printText(commandHelp(request.topic, request.candidates));
    case Request::Version:
        return printText(QStringLiteral("tarsic4 " TARSIC4_CLI_VERSION "\n"));
    case Request::UsageError:
        return usageError(request);
    case Request::Run:
    case Request::Find:
        break;
    }
    installInterruptHandling();
    if (request.trace)
        traceTraffic([](const QByteArray& line) { std::fwrite(line.constData(), 1, size_t(line.size()), stderr); });
    // The trace has standard error to itself.
    const bool progress = !request.quiet && !request.trace && errorIsTerminal();
    if (request.action == Request::Find) {
        QStringList ports;
        for (const QString& port : request.ports)
            ports.append(resolvePortName(port, QDir::currentPath()));
        if (ports.isEmpty() && listedPorts().isEmpty()) {
            complain(QStringLiteral("the system lists no serial port to try; name the ports: tarsic4 find PORT..."));
            return ExitPortUnavailable;
        }
        const bool found = findCameras(ports, writeOut, progress);
        if (interrupted())
            endInterrupted(interruptStatus());
        closeOutput();
        if (!outputFailure().isEmpty())
            return outputFailed();
        return found ? ExitSuccess : ExitPortUnavailable;
    }

    // Work on files alone: no port, no camera.
    if (request.operation->session == Session::Offline)
        return finish(request.operation->binding.invoke(request.arguments, writeOut));

    QString problem;
    const QString port = portToUse(request, &problem);
    if (port.isEmpty()) {
        complain(problem);
        return ExitPortUnavailable;
    }
    if (!openPort(port, &problem)) {
        complain(problem);
        return ExitPortUnavailable;
    }
    const Outcome outcome = runOperation(*request.operation, request.arguments, writeOut, progress);
    closePort();

    if (interrupted())
        endInterrupted(interruptAccepted() ? exitStatusOf(outcome.result) : interruptStatus());
    return finish(outcome);
}
