// SPDX-License-Identifier: MIT
#pragma once

#include "bytestream.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <functional>

namespace tarsic4 {

// An in-memory ByteStream: the host end is the ByteStream interface, the other end is a
// peer that either answers synchronously from inside write() (a scripted peer, no threads)
// or feeds bytes from another thread with peerWrite().
class MemoryStream final : public ByteStream
{
public:
    // Called with each chunk the host writes and the host's baud rate at that moment.
    using Peer = std::function<void(MemoryStream& stream, const QByteArray& bytes, qint32 baud)>;

    MemoryStream() = default;
    explicit MemoryStream(Peer peer) : m_peer(std::move(peer)) {}

    // Peer side; thread-safe.
    void peerWrite(const QByteArray& bytes);
    void peerHangUp();
    QByteArray hostWritten() const;
    QList<qint32> baudRates() const;

    qint64 bytesAvailable() override;
    bool waitForReadyRead(int msecs) override;
    qint64 read(char* data, qint64 maxSize) override;
    qint64 write(const char* data, qint64 size) override;
    bool flush() override { return true; }
    bool setBaudRate(qint32 baud) override;
    QString errorString() const override;
    bool lineLost() const override;

private:
    Peer m_peer;
    mutable QMutex m_mutex;
    QWaitCondition m_readable;
    QByteArray m_toHost;
    QByteArray m_fromHost;
    QList<qint32> m_baudRates;
    qint32 m_baud = 0;
    bool m_hungUp = false;
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using MemoryStream = tarsic4::MemoryStream;
#endif
