#pragma once

#include "simpty.h"

#include <QString>

#include <atomic>
#include <thread>

namespace sim {

struct NetOptions {
    PtyOptions pty;
    QString host = QStringLiteral("127.0.0.1"); // where to listen: loopback unless told otherwise
    quint16 port = 0;                           // 0: any free port
};

// The camera served over the network as an RFC 2217 serial port server, the way ser2net
// serves a real one: the simulated camera on its pseudo-terminal, and a bridge that opens
// the terminal for each client, sets the client's rates on it and passes the bytes both
// ways. One client at a time; a second is turned away. Every public call is thread-safe.
class NetSimulator
{
public:
    explicit NetSimulator(const NetOptions& options = {});
    ~NetSimulator();
    NetSimulator(const NetSimulator&) = delete;
    NetSimulator& operator=(const NetSimulator&) = delete;

    // Starts the camera and listens; false with a reason on failure.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // rfc2217://HOST:PORT, the port the one listened on.
    QString address() const;
    quint16 port() const { return m_port; }
    // The camera behind the server, for faults and the like.
    PtySimulator& camera() { return m_camera; }
    // Connections turned away because one was already served.
    int turnedAway() const { return m_turnedAway.load(); }

private:
    void serve();

    NetOptions m_options;
    PtySimulator m_camera;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<int> m_turnedAway{0};
    std::thread m_thread;

    void closeFds();
};

} // namespace sim
