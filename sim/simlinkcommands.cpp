// The commands that manage the link: reset, version, rate, demo mode and sleep.
#include "simcamera.h"

namespace sim {

namespace {

bool isSupportedBaud(qint64 baud)
{
    return baud == 19200 || baud == 115200 || baud == 230400;
}

} // namespace

void Camera::addLinkCommands()
{
    m_commands.add("RS", [this](const Args& a, Reply& r) { resetCommand(a, r); });
    m_commands.add("GV", [this](const Args& a, Reply& r) { versionCommand(a, r); });
    m_commands.add("BM", [this](const Args& a, Reply& r) { baudCommand(a, r); });
    m_commands.add("DM", [this](const Args& a, Reply& r) { demoCommand(a, r); });
    m_commands.add("SL", [this](const Args& a, Reply& r) { sleepCommand(SleepState::Light, a, r); });
    m_commands.add("SD", [this](const Args& a, Reply& r) { sleepCommand(SleepState::Deep, a, r); });
}

void Camera::resetCommand(const Args& args, Reply& reply)
{
    if (!args.isEmpty()) {
        reply.nck();
        return;
    }
    powerUp();
    // Booting: whatever arrives now is lost, so a host that repeats the reset at other
    // rates gets one banner, sent at the power-up rate once the boot is over.
    m_bootUntil = now() + m_options.bootMs;
    reply.startSegment(m_options.bootMs, ResetBaud, true)
        .raw("\r")
        .line(versionText())
        .messages()
        .prompt();
}

void Camera::versionCommand(const Args& args, Reply& reply)
{
    if (!args.isEmpty()) {
        reply.nck();
        return;
    }
    // No chatter here: the host matches this reply byte for byte.
    reply.ack().line(versionText()).prompt();
}

void Camera::baudCommand(const Args& args, Reply& reply)
{
    const std::optional<qint64> baud = args.size() == 1 ? toInteger(args[0]) : std::nullopt;
    if (!baud || !isSupportedBaud(*baud)) {
        reply.nck();
        return;
    }
    // Acknowledged at the old rate; then the camera listens at the new one for a line end.
    // No chatter after this acknowledgement: the host changes its rate right after it.
    reply.ack();
    m_baud = qint32(*baud);
    m_awaitingBaud = true;
}

void Camera::confirmBaud(Reply& reply)
{
    m_awaitingBaud = false;
    reply.ack().messages().prompt();
}

void Camera::demoCommand(const Args& args, Reply& reply)
{
    const std::optional<bool> on = toFlag(args);
    if (!on) {
        reply.nck();
        return;
    }
    m_demoMode = *on;
    reply.ack().messages().prompt();
}

void Camera::sleepCommand(SleepState kind, const Args& args, Reply& reply)
{
    if (!args.isEmpty()) {
        reply.nck();
        return;
    }
    reply.ack();
    m_sleep = kind;
}

} // namespace sim
