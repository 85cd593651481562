#include "scriptedpeer.h"

ScriptedPeer::ScriptedPeer(int version)
    : m_version(version)
{
    m_banner = QByteArray::number(version / 100) + '.' + QByteArray::number(version % 100).rightJustified(2, '0');
}

std::unique_ptr<MemoryStream> ScriptedPeer::makeStream()
{
    return std::make_unique<MemoryStream>(
        [this](MemoryStream& stream, const QByteArray& bytes, qint32 baud) {
            const QByteArray out = feed(bytes, baud);
            if (!out.isEmpty())
                stream.peerWrite(out);
        });
}

void ScriptedPeer::reply(const QByteArray& command, const QByteArray& bytes, int times)
{
    m_replies[command].append({bytes, times});
}

void ScriptedPeer::idleReply(const QByteArray& bytes, int times)
{
    m_idle.append({bytes, times});
}

void ScriptedPeer::handle(const QByteArray& command, std::function<QByteArray(const QByteArray&)> handler)
{
    m_handlers[command] = std::move(handler);
}

QByteArray ScriptedPeer::feed(const QByteArray& bytes, qint32 baud)
{
    QByteArray out;
    for (char c : bytes) {
        // Bytes at another rate than the camera's reach it as noise.
        if (baud != m_rate)
            m_garbled = true;
        if (c == '\0')
            continue;
        if (c != '\r') {
            m_line += c;
            continue;
        }
        const QByteArray line = m_line;
        const bool garbled = m_garbled;
        m_line.clear();
        m_garbled = false;
        if (line == "RS") {
            m_resetRates.append(baud);
            // The host resets at falling rates; a rate above the last one starts a new sweep.
            // The camera resets on the first reset of a sweep it hears; it is still booting
            // when the rest of that sweep arrives.
            if (m_lastResetBaud == 0 || baud > m_lastResetBaud)
                m_resetThisSweep = false;
            m_lastResetBaud = baud;
            if (m_silent || garbled || m_resetThisSweep)
                continue;
            m_resetThisSweep = true;
        } else if (!line.isEmpty()) {
            m_lastResetBaud = 0;
        } else if (m_resetThisSweep && m_lastResetBaud != 0) {
            continue; // the rest of the sweep's probe bytes
        }
        if (m_silent || garbled)
            continue;
        out += answer(line);
    }
    return out;
}


QByteArray ScriptedPeer::answer(const QByteArray& line)
{
    const QByteArray name = line.split(' ').value(0);
    auto take = [](QList<Reply>& list) {
        Reply& r = list.first();
        const QByteArray bytes = r.bytes;
        if (r.times > 0 && --r.times == 0)
            list.removeFirst();
        return bytes;
    };

    if (line.isEmpty()) {
        if (m_awaitRateConfirm) {
            m_awaitRateConfirm = false;
            return ackPrompt();
        }
        return ":";
    }
    if (line == "GV") {
        if (!m_idle.isEmpty())
            return take(m_idle);
        return "ACK\rTarsic4 v" + m_banner + "\r:";
    }
    if (line == "RS") {
        ++m_resets;
        m_rate = 19200;
        m_awaitRateConfirm = false;
        return "\rTarsic4 v" + m_banner + "\r:";
    }
    m_commands.append(line);
    if (m_replies.contains(line) && !m_replies[line].isEmpty())
        return take(m_replies[line]);
    if (m_replies.contains(name) && !m_replies[name].isEmpty())
        return take(m_replies[name]);
    if (m_handlers.contains(name))
        return m_handlers[name](line);
    if (name == "BM") {
        // Acknowledged at the old rate; the confirmation comes at the new one.
        m_awaitRateConfirm = true;
        m_rate = line.mid(3).toInt();
        return ack();
    }
    if (name == "DM")
        return ackPrompt();
    if (m_hasDefault)
        return m_default;
    return "NCK\r:";
}
