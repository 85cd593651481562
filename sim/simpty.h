#pragma once

#include "simcamera.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace sim {

struct PtyOptions {
    CameraOptions camera;
    bool paced = true; // output at the negotiated rate, else as fast as the terminal takes it
    QString linkPath;  // optional symbolic link to the device, made on start, removed on stop
};

// The camera on a pseudo-terminal: the host opens devicePath() as its serial port.
// One worker thread serves the line; every public call is thread-safe.
class PtySimulator
{
public:
    using Options = PtyOptions;

    explicit PtySimulator(const Options& options = {});
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    // Opens the terminal and starts serving; false with a reason on failure.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    QString devicePath() const { return m_devicePath; }
    QString linkPath() const { return m_options.linkPath; }
    // A HangUp fault closed the line.
    bool hasHungUp() const { return m_hungUp.load(); }
    // Whether a host has the device open, as the simulator last looked: a host that closed
    // it is seen gone a moment later.
    bool hostAttached() const { return m_hostAttached.load(); }
    // Processor time the worker thread has used, in seconds (0 when it does not run), so
    // that a measurement of the host in the same process can leave the camera out.
    double workerCpuSeconds();

    void injectFault(Fault kind, const QByteArray& command = {}, int errorCode = 0);
    void injectFault(const FaultSpec& fault);
    void clearFaults();
    void setMessagesEnabled(bool on);
    // The user presses the camera's button now and lets go after durationMs (a press
    // still scripted is finished first).
    void pressButton(qint64 durationMs);

    // Runs f on the camera under the simulator's lock.
    template <class F>
    auto withCamera(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_camera);
    }

private:
    Options m_options;
    QString m_devicePath;
    int m_master = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_openWatch = -1; // reports the device's opening (inotify), or -1
    int m_heldDevice = -1; // the device side, open here from the line's end until destruction
    bool m_linkMade = false;

    std::mutex m_mutex; // guards m_camera
    Camera m_camera;
    std::atomic<bool> m_hungUp{false};
    std::atomic<bool> m_hostAttached{false};
    std::thread m_thread;

    void serve();
    // Waits until the host opens the terminal again; false when asked to stop meanwhile.
    bool waitForHost();
    // Waits up to ms for a stop request.
    bool stopRequested(int ms) const;
    void closeFds();
    // Keeps the terminal's number taken once the line is down, until this simulator goes.
    void holdDevice();
};

} // namespace sim
