// SPDX-License-Identifier: MIT
#include "memorystream.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <cstring>

namespace tarsic4 {

// Two byte queues in memory, both under one mutex, stand in for a serial line. peerWrite() fills
// the queue that read() empties, and write() fills the one that hostWritten() shows.
// waitForReadyRead() sleeps until peerWrite() or peerHangUp() wakes it. After a hang-up write()
// fails, while bytes queued earlier can still be read.
void MemoryStream::peerWrite(const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_toHost += bytes;
    m_readable.wakeAll();
}

void MemoryStream::peerHangUp()
{
    QMutexLocker lock(&m_mutex);
    m_hungUp = true;
    m_readable.wakeAll();
}

QByteArray MemoryStream::hostWritten() const
{
    QMutexLocker lock(&m_mutex);
    return m_fromHost;
}

QList<qint32> MemoryStream::baudRates() const
{
    QMutexLocker lock(&m_mutex);
    return m_baudRates;
}

qint64 MemoryStream::bytesAvailable()
{
    QMutexLocker lock(&m_mutex);
    return m_toHost.size();
}

bool MemoryStream::waitForReadyRead(int msecs)
{
    QMutexLocker lock(&m_mutex);
    // A hung-up peer sends nothing more: the wait ends at once, and lineLost() says why.
    QDeadlineTimer deadline(msecs);
    while (m_toHost.isEmpty() && !m_hungUp) {
        if (!m_readable.wait(&m_mutex, deadline))
            break;
    }
    return !m_toHost.isEmpty();
}

qint64 MemoryStream::read(char* data, qint64 maxSize)
{
    QMutexLocker lock(&m_mutex);
    // The hang-up shows only once the queue is empty; an empty queue with a live peer gives 0
    // instead.
    if (m_toHost.isEmpty() && m_hungUp)
        return -1;
    const qint64 n = qMin<qint64>(maxSize, m_toHost.size());
    std::memcpy(data, m_toHost.constData(), size_t(n));
    m_toHost.remove(0, n);
    return n;
}

qint64 MemoryStream::write(const char* data, qint64 size)
{
    const QByteArray bytes(data, size);
    qint32 baud;
    {
        // The lock must end with this block: QMutex is not recursive, so a peer that answers with
        // peerWrite() from inside the call below would deadlock.
        QMutexLocker lock(&m_mutex);
        if (m_hungUp)
            return -1;
        m_fromHost += bytes;
        baud = m_baud;
    }
    if (m_peer)
        m_peer(*this, bytes, baud);
    return size;
}

bool MemoryStream::setBaudRate(qint32 baud)
{
    QMutexLocker lock(&m_mutex);
    m_baud = baud;
    m_baudRates.append(baud);
    return true;
}

bool MemoryStream::lineLost() const
{
    QMutexLocker lock(&m_mutex);
    return m_hungUp;
}

QString MemoryStream::errorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_hungUp ? QStringLiteral("The peer hung up") : QString();
}

} // namespace tarsic4
