#pragma once

// A camera for the fuzz targets: it answers the idle probe as a 1.02 camera would and the next
// command with the fuzzer's bytes. Once they are used up it tells the port to give up, so no
// input waits out a deadline.

#include "globals.h"
#include "memorystream.h"
#include "scriptedpeer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

class FuzzStream final : public ByteStream
{
public:
    explicit FuzzStream(QByteArray reply) : m_reply(std::move(reply)) {}

    qint64 bytesAvailable() override { return m_out.size(); }
    bool waitForReadyRead(int) override
    {
        if (m_out.isEmpty())
            Tarlink.interrupt();
        return !m_out.isEmpty();
    }
    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_out.size());
        std::memcpy(data, m_out.constData(), size_t(n));
        m_out.remove(0, n);
        return n;
    }
    qint64 write(const char* data, qint64 size) override
    {
        m_line.append(data, size);
        if (m_line.endsWith("\rGV\r")) {
            m_out += ":ACK\rTarsic4 v1.02\r:";
            m_line.clear();
        } else if (m_line.endsWith('\r')) {
            m_out += m_reply;
            m_reply.clear();
            m_line.clear();
        }
        return size;
    }
    bool flush() override { return true; }
    bool setBaudRate(qint32) override { return true; }
    QString errorString() const override { return {}; }

private:
    QByteArray m_reply;
    QByteArray m_line;
    QByteArray m_out;
};

// Connects the global camera once; the port goes again, the camera stays connected for every
// input.
inline bool connectFuzzCamera()
{
    static const bool connected = [] {
        ScriptedPeer peer(102);
        Tarlink.open(peer.makeStream());
        const bool ok = Tarsic.begin() == 0;
        Tarlink.close();
        return ok;
    }();
    return connected;
}

// Puts the camera on a line whose next reply is `reply`.
inline void answerWith(const uint8_t* data, size_t size)
{
    Tarlink.open(std::make_unique<FuzzStream>(QByteArray(reinterpret_cast<const char*>(data), int(size))));
}

// A result outside the library's range is a fault.
inline void checkResult(long result)
{
    if (result < -ERROR_CODE_COUNT)
        std::abort();
}
