#pragma once

#include "scriptedpeer.h"
#include "simptypair.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// Runs a ScriptedPeer behind a pseudo-terminal, so the engine can be tested over a real
// serial port object. The host's baud rate is read from the pty's termios.
class PtyPeer
{
public:
    explicit PtyPeer(int version = 102);
    ~PtyPeer();

    bool start();
    QString devicePath() const { return m_pty.devicePath; }
    // Access to the script; the peer thread holds this lock while it answers.
    template <typename F>
    auto withScript(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_peer);
    }
    // Closes the master side: the host sees the line hang up.
    void hangUp();

private:
    void run();

    ScriptedPeer m_peer;
    std::mutex m_mutex;
    sim::PtyPair m_pty;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};
