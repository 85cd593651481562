/*
 * Runs work on the port and the camera in the device thread, while the caller waits for the
 * result. Tarlink and Tarsic are global state, reached here only from functions passed to
 * callOnDevice. A port is opened first, then operations run on it, each begun and ended by
 * runConnected, and the port is closed last. Failures come back as text or in an Outcome.
 */
#include "session.h"

#include "cameraprobe.h"
#include "devicethread.h"
#include "interrupt.h"
#include "portproblems.h"
#include "progressline.h"
#include "recordtext.h"

#include <QSerialPortInfo>

#include <optional>

namespace {
// The window's words for the same event, with what to do on the command line.
QString disconnectedText(const QString& port)
{
    return QStringLiteral("The camera on %1 was disconnected.\n\nPlug it back in, then run the command again.")
        .arg(port);
}

QString openOnDevice(const QString& name)
{
    if (!Tarlink.openForCamera(name))
        return portOpenFailureText(Tarlink.openFailure(), name, Tarlink.errorString());
    return {};
}

Outcome runConnected(const Operation* operation, const Arguments* arguments, const Print* print, bool progress)
{
    std::optional<ProgressLine> line;
    if (progress)
        line.emplace();
    if (operation->session == Session::Connected) {
        const int begun = Tarsic.begin();
        // Tested before the result code: a lost line may also come back as ERROR_NOT_RESPONDING,
        // and would then get the text for a camera that does not answer.
        if (begun < 0 && Tarsic.lineLost())
            return {begun, {}, disconnectedText(Tarlink.portName())};
        if (begun == ERROR_NOT_RESPONDING)
            return {begun, {}, noAnswerText(Tarlink.portName())};
        if (begun < 0)
            return {begun, {}};
    }
    // An interrupt may have arrived while begin was waiting. The operation is then not started,
    // but the connection just made is still ended.
    if (interrupted()) {
        Tarsic.end();
        return {ERROR_NOT_RESPONDING, {}};
    }
    Outcome outcome = operation->binding.invoke(*arguments, *print);
    // A text the operation gave itself is kept; the disconnection text only fills an empty one.
    if (outcome.result < 0 && outcome.failureText.isEmpty() && Tarsic.lineLost())
        outcome.failureText = disconnectedText(Tarlink.portName());
    // Refused harmlessly when the operation ended the connection itself or a reset failed.
    Tarsic.end();
    return outcome;
}
} // namespace

void traceTraffic(std::function<void(const QByteArray&)> write)
{
    // Taken before the call to the device thread, so that waiting for that thread counts in the
    // times shown.
    const auto origin = std::chrono::steady_clock::now();
    callOnDevice([&] {
        Tarsic.setTrafficObserver([write = std::move(write), origin](const TrafficEvent& event) {
            write(QByteArray::fromStdString(formatTraffic(event, origin)) + '\n');
        });
    });
}

bool findCameras(QStringList ports, const Print& print, bool progress)
{
    if (ports.isEmpty()) {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            ports.append(info.systemLocation());
    }
    bool found = false;
    for (const QString& port : ports) {
        const CameraProbe probe = callOnDevice([&port, progress] {
            std::optional<ProgressLine> line;
            if (progress)
                line.emplace();
            return probeCamera(port);
        });
        // A port that fails gets an "error" field instead of "firmware", and the search goes on to
        // the next one.
        Fields fields{{"port", port.toUtf8()}};
        if (probe.found())
            fields.append({"firmware", probe.firmware().toUtf8()});
        else
            fields.append({"error", probe.message().toUtf8()});
        print(jsonLine(fields));
        found = found || probe.found();
    }
    return found;
}

bool openPort(const QString& name, QString* failure)
{
    *failure = callOnDevice(openOnDevice, name);
    return failure->isEmpty();
}

void closePort()
{
    callOnDevice([] { Tarlink.close(); });
}

Outcome runOperation(const Operation& operation, const Arguments& arguments, const Print& print, bool progress)
{
    return callOnDevice(runConnected, &operation, &arguments, &print, progress);
}
