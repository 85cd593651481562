#pragma once

#include "bytestream.h"

#include <QSerialPort>

// ByteStream over a QSerialPort. Created, used and destroyed on one thread: the port's
// notifiers belong to the thread that creates it.
class SerialStream final : public ByteStream
{
public:
    explicit SerialStream(const QString& portName);
    ~SerialStream() override;

    bool open(QIODevice::OpenMode mode);
    QSerialPort& port() { return m_port; }

    qint64 bytesAvailable() override;
    qint64 bytesWaiting() override;
    bool waitForReadyRead(int msecs) override;
    qint64 read(char* data, qint64 maxSize) override;
    qint64 write(const char* data, qint64 size) override;
    bool flush() override;
    bool setBaudRate(qint32 baud) override;
    QString errorString() const override;
    bool lineLost() const override;
    bool setWakeDescriptor(int fd) override;

private:
    QSerialPort m_port;
    int m_readable = -1; // an epoll set holding the port's descriptor, where there is one
    bool m_lost = false;
    int m_wake = -1;
};
