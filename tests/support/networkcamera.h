#pragma once

#include "ser2netbridge.h"
#include "simnet.h"
#include "simpty.h"

#include <memory>

enum class Server { Ser2net, Listen };

// The simulated camera on another computer, served by ser2net bridging its pseudo-terminal
// or by the simulator's own server.
class NetworkCamera
{
public:
    NetworkCamera(Server server, const sim::PtyOptions& options)
    {
        if (server == Server::Listen) {
            sim::NetOptions net;
            net.pty = options;
            m_net = std::make_unique<sim::NetSimulator>(net);
        } else {
            m_pty = std::make_unique<sim::PtySimulator>(options);
        }
    }
    bool start(QString* why)
    {
        if (m_net)
            return m_net->start(why);
        return m_pty->start(why) && m_bridge.start(m_pty->devicePath(), why);
    }
    QString address() const { return m_net ? m_net->address() : m_bridge.address(); }
    sim::PtySimulator& camera() { return m_net ? m_net->camera() : *m_pty; }
    // The server goes away at once. Safe from another thread; ended() must follow.
    void cutOff()
    {
        if (m_net)
            m_net->stop();
        else
            m_bridge.kill();
    }
    void ended()
    {
        if (!m_net)
            m_bridge.wait();
    }

private:
    std::unique_ptr<sim::PtySimulator> m_pty;
    std::unique_ptr<sim::NetSimulator> m_net;
    Ser2netBridge m_bridge;
};
