// tarsic4: runs one operation on the camera from the command line.
#include "commandline.h"
#include "exitstatus.h"
#include "interrupt.h"
#include "portname.h"
#include "progressline.h"
#include "session.h"
#include "usage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why standard output could not be written, once it could not; written on the device thread,
// read once the operation has returned.
QString outputFailure;
// Standard output is a regular file, whose last row can be taken back.
bool outputIsFile = false;
// Standard output and error are one terminal: the progress line goes before output does.
bool outputSharesTerminal = false;

// Started with standard output closed: its writes fail, as they would have.
bool outputClosedAtStart = false;

// A descriptor the client was started without is taken by /dev/null before anything opens a
// file that would land on it (the camera's globals open descriptors as they are built);
// standard output's copy is read-only, so that writing to it fails.
__attribute__((constructor(101))) void holdStandardDescriptors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
        outputClosedAtStart = outputClosedAtStart || fd == STDOUT_FILENO;
    }
}

void lookAtOutput()
{
    struct stat out = {};
    struct stat err = {};
    if (::fstat(STDOUT_FILENO, &out) != 0)
        return;
    outputIsFile = S_ISREG(out.st_mode);
    outputSharesTerminal = ::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO) && ::fstat(STDERR_FILENO, &err) == 0
        && out.st_rdev == err.st_rdev;
}

// Where standard output goes, for a message: " (/path)" when it is a file or a device.
QString outputName()
{
    if (outputClosedAtStart)
        return {};
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/1"));
    return target.startsWith(u'/') ? QStringLiteral(" (%1)").arg(target) : QString();
}

void noteOutputFailure(int error, const QString& name)
{
    outputFailure = QStringLiteral("cannot write standard output%1: %2")
                        .arg(name, QString::fromLocal8Bit(std::strerror(error)));
}

// Where the next row starts in a regular file: its end when it is opened for appending.
off_t rowStart()
{
    if (!outputIsFile)
        return -1;
    if (::fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) {
        struct stat out = {};
        return ::fstat(STDOUT_FILENO, &out) == 0 ? out.st_size : -1;
    }
    return ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
}

// Standard output goes straight to its descriptor: nothing waits in a buffer, each row is
// out when it is printed, and a row that did not fit is taken back from a file, so that a
// full disk leaves the file ending on a whole row. False once a write failed.
bool writeOut(const QByteArray& text)
{
    if (!outputFailure.isEmpty())
        return false;
    if (text.isEmpty())
        return true;
    if (outputSharesTerminal)
        clearProgressLine();
    const off_t start = rowStart();
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.constData() + done, size_t(text.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : ENOSPC;
        if (done > 0 && start >= 0 && ::ftruncate(STDOUT_FILENO, start) == 0)
            ::lseek(STDOUT_FILENO, start, SEEK_SET);
        if (error == EPIPE && noteOutputClosed())
            return false; // how an open-ended stream ends
        noteOutputFailure(error, outputName());
        return false;
    }
    return true;
}

// What a file system reports only when the file is closed counts as a failed write too. A
// standard output that was never open is no failure when nothing went to it.
void closeOutput(bool wroteSomething)
{
    const QString name = outputName();
    if (::close(STDOUT_FILENO) != 0 && outputFailure.isEmpty() && (errno != EBADF || wroteSomething))
        noteOutputFailure(errno, name);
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

int outputFailed()
{
    complain(outputFailure);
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

// Whether anything went to standard output, for closing it.
bool printedAnything = false;

bool print(const QByteArray& text)
{
    printedAnything = printedAnything || !text.isEmpty();
    return writeOut(text);
}

// Prints a text of the client's own (help, version) and ends.
int printText(const QString& text)
{
    print(text.toLocal8Bit());
    closeOutput(printedAnything);
    return outputFailure.isEmpty() ? ExitSuccess : outputFailed();
}
} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarsic4"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARSIC4_CLI_VERSION));
    lookAtOutput();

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
        const bool found = findCameras(ports, print, progress);
        if (interrupted())
            endInterrupted(interruptStatus());
        closeOutput(printedAnything);
        if (!outputFailure.isEmpty())
            return outputFailed();
        return found ? ExitSuccess : ExitPortUnavailable;
    }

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
    const Outcome outcome = runOperation(*request.operation, request.arguments, print, progress);
    closePort();

    if (interrupted())
        endInterrupted(interruptAccepted() ? exitStatusOf(outcome.result) : interruptStatus());

    closeOutput(printedAnything);
    // A write that failed stopped the operation: that is what to tell, and a full disk must
    // not pass for success.
    if (!outputFailure.isEmpty())
        return outputFailed();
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
    return ExitSuccess;
}
