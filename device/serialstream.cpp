#include "serialstream.h"

namespace {
// Long enough for a full command at the slowest rate the camera uses.
constexpr int WriteTimeoutMsecs = 2000;
}

SerialStream::SerialStream(const QString& portName)
{
    m_port.setPortName(portName);
}

SerialStream::~SerialStream()
{
    if (m_port.isOpen())
        m_port.close();
}

bool SerialStream::open(QIODevice::OpenMode mode)
{
    return m_port.open(mode);
}

qint64 SerialStream::bytesAvailable()
{
    return m_port.bytesAvailable();
}

bool SerialStream::waitForReadyRead(int msecs)
{
    return m_port.waitForReadyRead(msecs);
}

qint64 SerialStream::read(char* data, qint64 maxSize)
{
    return m_port.read(data, maxSize);
}

qint64 SerialStream::write(const char* data, qint64 size)
{
    qint64 written = m_port.write(data, size);
    if (written != size)
        return -1;
    // No event loop runs on the device thread, so push the bytes out here.
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(WriteTimeoutMsecs))
            return -1;
    }
    return written;
}

bool SerialStream::flush()
{
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(WriteTimeoutMsecs))
            return false;
    }
    return true;
}

bool SerialStream::setBaudRate(qint32 baud)
{
    return m_port.setBaudRate(baud);
}

QString SerialStream::errorString() const
{
    return m_port.errorString();
}
