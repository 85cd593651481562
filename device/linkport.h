// SPDX-License-Identifier: MIT
#pragma once

#include "bytestream.h"
#include "portproblems.h"
#include "tarsic4_export.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QSerialPort>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace tarsic4 {

class NetworkStream;
class SerialStream;

// The program's one serial port object. It opens a named serial port (over QSerialPort), a
// serial port on another computer named rfc2217://HOST:PORT (over TCP, see NetworkStream),
// or a stream handed to it (in-memory peers in tests). The thread that opens
// it owns it: every later call must come from that thread, and a call from any other
// thread fails with a warning instead of racing the port's notifiers. interrupt() is the
// one call that any thread may make.
class TARSIC4_EXPORT LinkPort
{
public:
    enum QueryMode { Polling, EventDriven };

    explicit LinkPort(QueryMode mode = EventDriven);
    ~LinkPort();
    LinkPort(const LinkPort&) = delete;
    LinkPort& operator=(const LinkPort&) = delete;

    void setPortName(const QString& name);
    QString portName() const { return m_portName; }
    void setQueryMode(QueryMode mode) { m_queryMode = mode; }
    QueryMode queryMode() const { return m_queryMode; }

    // Opens the named serial port; the program must have a QCoreApplication (or a
    // QApplication) by then, else this fails and errorString() says so.
    bool open(QIODevice::OpenMode mode);
    bool open(std::unique_ptr<ByteStream> stream);
    // Opens the named serial port the way the camera needs it: polling, read and write,
    // 8 data bits, no parity, one stop bit, no flow control, no time-out, DTR and RTS low.
    // The camera library sets the baud rate. False (and the port closed) when the port does
    // not open or refuses the line format.
    bool openForCamera(const QString& portName);
    bool isOpen() const { return m_stream != nullptr; }
    // The calling thread is the one that opened the port, the only one that may use it.
    bool onOpeningThread() const;
    void close();
    QString errorString() const;
    // Why the last open of a named port failed.
    PortOpenFailure openFailure() const { return m_openFailure; }

    // Line settings; they only apply to a serial port and succeed trivially otherwise.
    bool setDataBits(QSerialPort::DataBits bits);
    bool setFlowControl(QSerialPort::FlowControl flow);
    bool setParity(QSerialPort::Parity parity);
    bool setStopBits(QSerialPort::StopBits bits);
    void setTimeout(long msecs) { m_timeout = msecs; }
    bool setDtr(bool on);
    bool setRts(bool on);
    bool setBaudRate(qint32 baud);
    qint32 baudRate() const { return m_baudRate; }

    // Byte level, for the link.
    // Bytes ready to read; when none, waits up to waitMsecs for some.
    qint64 available(int waitMsecs);
    // Before a block of `bytes` is read: when most of it is still to come, sleeps for about
    // the line time it needs (at most maxMsecs), so that the block costs one wake-up rather
    // than one for each piece the line delivers. Ends early on wake().
    void gather(qint64 bytes, int maxMsecs);
    int read();
    // The next byte already taken from the stream, or -1 when there is none: no waiting and
    // no system call, for the long reads.
    int readBuffered() { return m_rxPos < m_rx.size() ? static_cast<unsigned char>(m_rx[m_rxPos++]) : -1; }
    int peek();
    qint64 write(const char* data, qint64 size);
    bool flush();
    // flush(), then waits until a serial port's driver has sent everything written.
    bool drain();

    // Makes reads report nothing until the port is opened again, so that a call still
    // running on the device thread ends at once. Safe from any thread.
    void interrupt()
    {
        m_interrupted.store(true);
        wake();
    }
    // Ends a wait for data now running on the owner thread, which then reports nothing.
    // Safe from any thread and from a signal handler.
    void wake();
    bool interrupted() const { return m_interrupted.load(std::memory_order_relaxed); }
    // The line hung up or failed since the port was opened (adapter unplugged, terminal
    // closed, read error): waits for data end at once. Safe from any thread.
    bool lineLost() const { return m_lineLost.load(std::memory_order_relaxed); }
    // Looks at once, without waiting and without taking any bytes, whether the line hung up
    // (an unplugged adapter, a closed terminal, a network connection that was closed, reset
    // or timed out), and returns lineLost(). Owner thread only. For noticing a lost line
    // while nothing runs: call it from the device thread every few hundred milliseconds.
    bool checkLine();

private:
    bool onOwnerThread(const char* operation) const;
    bool fill(int waitMsecs);
    // Records a lost line when the stream reports one.
    void noteLoss();

    QString m_portName;
    QueryMode m_queryMode;
    long m_timeout = -1;
    qint32 m_baudRate = 0;
    std::unique_ptr<ByteStream> m_stream;
    SerialStream* m_serial = nullptr;
    NetworkStream* m_network = nullptr;
    QThread* m_owner = nullptr;
    QString m_lastError;
    PortOpenFailure m_openFailure = PortOpenFailure::Other;
    // Bytes taken from the stream in bulk and handed out one at a time.
    QByteArray m_rx;
    qsizetype m_rxPos = 0;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_lineLost{false};
    // Bytes taken from the stream, and when gather() last looked: a line that delivers much
    // faster than its rate (an unpaced pseudo-terminal) is not waited for.
    qint64 m_received = 0;
    qint64 m_gatherReceived = 0;
    qint64 m_gatherAt = 0;
    QElapsedTimer m_clock;
    int m_wake = -1;         // an event descriptor that wake() makes readable
    bool m_wakeable = false; // the stream's waits end on it
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using LinkPort = tarsic4::LinkPort;
#endif
