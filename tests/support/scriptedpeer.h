#pragma once

#include "memorystream.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// A camera made of a script, for testing the engine over an in-memory stream. It answers
// the connection sequence (reset, banner, baud-rate switch, demo mode) and the idle probe
// like the camera does, and every other command line from a table the test fills in.
// Everything happens synchronously inside the host's write, so tests need no threads.
class ScriptedPeer
{
public:
    explicit ScriptedPeer(int version = 102);

    // Makes a stream whose peer is this script; hand it to Tarlink.open().
    std::unique_ptr<MemoryStream> makeStream();

    // The reply to a command line (without its "\r"); `times` < 0 means every time.
    void reply(const QByteArray& command, const QByteArray& bytes, int times = -1);
    // The reply to any command with no entry of its own.
    void replyToOthers(const QByteArray& bytes) { m_default = bytes; m_hasDefault = true; }
    // Replaces the answer to the idle probe (the "GV" line) for the next `times` probes.
    void idleReply(const QByteArray& bytes, int times = -1);
    // The banner text after "\rTarsic4 v" on reset, e.g. "1.02" or "x.yz".
    void setBannerVersion(const QByteArray& text) { m_banner = text; }
    void setSilent(bool silent) { m_silent = silent; }
    // A custom handler for a command: returns the reply bytes.
    void handle(const QByteArray& command, std::function<QByteArray(const QByteArray& line)> handler);

    // Command lines the host sent, excluding the idle probe's empty line and "GV".
    QList<QByteArray> commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }
    int resets() const { return m_resets; }
    // The host's rate at each reset command it sent, heard or not.
    QList<qint32> resetRates() const { return m_resetRates; }

    // The camera's answer to bytes the host wrote at the given baud rate.
    QByteArray feed(const QByteArray& bytes, qint32 baud);

    static QByteArray ackPrompt() { return "ACK\r:"; }
    static QByteArray ack() { return "ACK\r"; }

private:
    QByteArray answer(const QByteArray& line);

    struct Reply
    {
        QByteArray bytes;
        int times;
    };
    int m_version;
    QByteArray m_banner;
    QByteArray m_line;
    QHash<QByteArray, QList<Reply>> m_replies;
    QHash<QByteArray, std::function<QByteArray(const QByteArray&)>> m_handlers;
    QList<Reply> m_idle;
    QByteArray m_default;
    bool m_hasDefault = false;
    bool m_silent = false;
    bool m_awaitRateConfirm = false;
    bool m_resetThisSweep = false;
    qint32 m_lastResetBaud = 0;
    bool m_garbled = false;
    qint32 m_rate = 19200;
    QList<QByteArray> m_commands;
    int m_resets = 0;
    QList<qint32> m_resetRates;
};
