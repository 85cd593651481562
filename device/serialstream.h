// SPDX-License-Identifier: MIT
#pragma once

#include "bytestream.h"

#include <QSerialPort>

#include <vector>

namespace tarsic4 {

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
    bool checkLine() override;
    bool setWakeDescriptor(int fd) override;

private:
    // Reads what the descriptor has into m_input; false when nothing came.
    bool takeIn();

    QSerialPort m_port;
    std::vector<char> m_input; // read from the descriptor; not yet taken: m_inputPos to m_inputEnd
    qint64 m_inputPos = 0;
    qint64 m_inputEnd = 0;
    int m_readable = -1; // an epoll set holding the port's descriptor, where there is one
    bool m_lost = false;
    int m_wake = -1;
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using SerialStream = tarsic4::SerialStream;
#endif
