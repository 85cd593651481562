// SPDX-License-Identifier: MIT
#include "linkport.h"

#include "networkstream.h"
#include "serialstream.h"

#include <QCoreApplication>
#include <QThread>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace tarsic4 {

namespace {
// Puts one interface over a local serial port, a network one or a stream handed in. open() picks
// between the first two by name, and the opening thread becomes the owner, which calls that drive
// the stream check. Input moves in chunks through fill() into m_rx, from which read() and peek()
// serve single bytes. Two atomic flags, one for a stop and one for a lost line, bar further input
// from the stream and writes to it until the next open.
constexpr qsizetype ChunkSize = 64 * 1024;
// gather() wakes this much before the block's line time is up, and does not sleep for less.
constexpr int GatherMarginMsecs = 4;
// Together with the margin, this means at least 8 ms of line time must remain before gather()
// sleeps at all.
constexpr int GatherLeastMsecs = 4;
// A stream that wake() cannot reach waits in slices this long, so a stop still ends it soon.
constexpr int UnwakeableSliceMsecs = 10;
}

LinkPort::LinkPort(QueryMode mode)
    : m_queryMode(mode)
{
#ifdef Q_OS_LINUX
    // Non-blocking, so a write in wake() cannot stall its caller. If creation fails, m_wake is
    // negative and waits fall back to short slices.
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#endif
    m_clock.start();
}

void LinkPort::wake()
{
#ifdef Q_OS_LINUX
    if (m_wake >= 0) {
        const uint64_t one = 1;
        // The result can be ignored: a full counter refuses the write, but then the descriptor is
        // readable already.
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
#endif
}

// Does not go through close(), whose owner check would keep the stream alive when another thread
// destroys the port.
LinkPort::~LinkPort()
{
    // A port still open at exit is dropped here; the owner thread should have closed it.
    m_serial = nullptr;
    m_network = nullptr;
    m_stream.reset();
}

void LinkPort::setPortName(const QString& name)
{
    m_portName = name;
}

bool LinkPort::onOpeningThread() const
{
    return m_stream && m_owner == QThread::currentThread();
}

// A closed port passes too, so callers test m_stream themselves before they touch the stream.
bool LinkPort::onOwnerThread(const char* operation) const
{
    if (!m_stream || m_owner == QThread::currentThread())
        return true;
    qWarning("LinkPort::%s called from a thread that does not own the port", operation);
    return false;
}

bool LinkPort::open(QIODevice::OpenMode mode)
{
    m_openFailure = PortOpenFailure::Other;
    if (m_stream) {
        m_lastError = QStringLiteral("The port is already open");
        return false;
    }
    // The port's notifiers need the application's event dispatcher; without one every
    // wait would warn and the port would be read blind.
    if (!QCoreApplication::instance()) {
        m_lastError = QStringLiteral("The program has no QCoreApplication: create one in main() before "
                                     "opening the port");
        return false;
    }
    if (isNetworkPortName(m_portName)) {
        auto network = std::make_unique<NetworkStream>();
        if (!network->open(m_portName)) {
            m_lastError = network->errorString();
            m_openFailure = network->failure();
            return false;
        }
        // The raw pointer outlives the move, which hands over ownership and leaves the object in
        // place. Through it the line settings reach calls that ByteStream does not have.
        m_network = network.get();
        return open(std::unique_ptr<ByteStream>(std::move(network)));
    }
    auto serial = std::make_unique<SerialStream>(m_portName);
    if (!serial->open(mode)) {
        m_lastError = serial->errorString();
        m_openFailure = portOpenFailure(serial->port().error(), m_portName);
        return false;
    }
    m_serial = serial.get();
    return open(std::unique_ptr<ByteStream>(std::move(serial)));
}

bool LinkPort::open(std::unique_ptr<ByteStream> stream)
{
    if (m_stream || !stream) {
        m_lastError = QStringLiteral("The port is already open");
        return false;
    }
    m_stream = std::move(stream);
    m_owner = QThread::currentThread();
    m_rx.clear();
    m_rxPos = 0;
    // Zero keeps gather() from sleeping until setBaudRate() has succeeded on this stream.
    m_baudRate = 0;
    m_lastError.clear();
    // Both flags outlast close(), so without this reset a stop or loss on the previous connection
    // would block this one.
    m_interrupted.store(false);
    m_lineLost.store(false);
    m_wakeable = m_wake >= 0 && m_stream->setWakeDescriptor(m_wake);
    return true;
}

bool LinkPort::openForCamera(const QString& portName)
{
    setPortName(portName);
    setQueryMode(Polling);
    if (!open(QIODevice::ReadWrite))
        return false;
    if (!setDataBits(QSerialPort::Data8) || !setFlowControl(QSerialPort::NoFlowControl)
        || !setParity(QSerialPort::NoParity) || !setStopBits(QSerialPort::OneStop)) {
        // Copied before close() destroys the stream: errorString() asks the stream while there is
        // one and m_lastError afterwards.
        m_lastError = errorString();
        close();
        return false;
    }
    setTimeout(-1);
    // Pseudo-terminals and some adapters have no modem lines; that is no reason to fail.
    setDtr(false);
    setRts(false);
    return true;
}

void LinkPort::close()
{
    if (!m_stream || !onOwnerThread("close"))
        return;
    // The borrowed pointers are cleared with their owner, else the line settings would reach into
    // a destroyed stream.
    m_serial = nullptr;
    m_network = nullptr;
    m_stream.reset();
    m_owner = nullptr;
    m_rx.clear();
    m_rxPos = 0;
}

QString LinkPort::errorString() const
{
    if (m_stream)
        return m_stream->errorString();
    return m_lastError;
}

bool LinkPort::setDataBits(QSerialPort::DataBits bits)
{
    if (!m_stream || !onOwnerThread("setDataBits"))
        return false;
    if (m_network)
        return m_network->setDataSize(int(bits));
    // A stream handed in has neither pointer set, so the setting counts as done.
    return !m_serial || m_serial->port().setDataBits(bits);
}

bool LinkPort::setFlowControl(QSerialPort::FlowControl flow)
{
    if (!m_stream || !onOwnerThread("setFlowControl"))
        return false;
    if (m_network) {
        const quint8 value = flow == QSerialPort::SoftwareControl ? 2 : flow == QSerialPort::HardwareControl ? 3 : 1;
        return m_network->setControl(value);
    }
    return !m_serial || m_serial->port().setFlowControl(flow);
}

bool LinkPort::setParity(QSerialPort::Parity parity)
{
    if (!m_stream || !onOwnerThread("setParity"))
        return false;
    if (m_network) {
        switch (parity) {
        case QSerialPort::OddParity: return m_network->setParity(2);
        case QSerialPort::EvenParity: return m_network->setParity(3);
        case QSerialPort::MarkParity: return m_network->setParity(4);
        case QSerialPort::SpaceParity: return m_network->setParity(5);
        default: return m_network->setParity(rfc2217::ParityNone);
        }
    }
    return !m_serial || m_serial->port().setParity(parity);
}

bool LinkPort::setStopBits(QSerialPort::StopBits bits)
{
    if (!m_stream || !onOwnerThread("setStopBits"))
        return false;
    // The network code is not the number of stop bits: 3 stands for one and a half.
    if (m_network)
        return m_network->setStopSize(bits == QSerialPort::TwoStop ? 2 : bits == QSerialPort::OneAndHalfStop ? 3 : 1);
    return !m_serial || m_serial->port().setStopBits(bits);
}

bool LinkPort::setDtr(bool on)
{
    if (!m_stream || !onOwnerThread("setDtr"))
        return false;
    if (m_network)
        return m_network->setControl(on ? rfc2217::ControlDtrOn : rfc2217::ControlDtrOff);
    return !m_serial || m_serial->port().setDataTerminalReady(on);
}

bool LinkPort::setRts(bool on)
{
    if (!m_stream || !onOwnerThread("setRts"))
        return false;
    if (m_network)
        return m_network->setControl(on ? rfc2217::ControlRtsOn : rfc2217::ControlRtsOff);
    return !m_serial || m_serial->port().setRequestToSend(on);
}

bool LinkPort::setBaudRate(qint32 baud)
{
    if (!m_stream || !onOwnerThread("setBaudRate"))
        return false;
    if (!m_stream->setBaudRate(baud))
        return false;
    // Stored only on success, because gather() works out its sleep from this rate.
    m_baudRate = baud;
    return true;
}

// Overwrites m_rx, so callers must have used up the old bytes first. False means no bytes came, be
// it through time-out, wake-up, error or loss.
bool LinkPort::fill(int waitMsecs)
{
    // The wait may now end before the caller's time is up, so a longer one takes repeated calls.
    if (!m_wakeable)
        waitMsecs = qMin(waitMsecs, UnwakeableSliceMsecs);
    if (m_stream->bytesAvailable() <= 0 && !m_stream->waitForReadyRead(waitMsecs)) {
        noteLoss();
        return false;
    }
    const qint64 ready = m_stream->bytesAvailable();
    if (ready <= 0) {
        noteLoss();
        return false;
    }
    m_rx.resize(qMin<qint64>(ready, ChunkSize));
    m_rxPos = 0;
    const qint64 got = m_stream->read(m_rx.data(), m_rx.size());
    // A read may bring fewer bytes than asked for, or -1. Trimming drops the unfilled tail, and an
    // error leaves the buffer empty.
    m_rx.resize(qMax<qint64>(got, 0));
    m_received += m_rx.size();
    if (got < 0)
        noteLoss();
    return !m_rx.isEmpty();
}

bool LinkPort::checkLine()
{
    if (!m_stream || !onOwnerThread("checkLine"))
        return false;
    // A loss is remembered: once the flag is set the stream is not asked again until the next
    // open.
    if (!lineLost() && m_stream->checkLine())
        m_lineLost.store(true);
    return lineLost();
}

// Only sets the flag and uses m_stream untested, so it may be called only while a stream is open.
void LinkPort::noteLoss()
{
    if (m_stream->lineLost())
        m_lineLost.store(true);
}

qint64 LinkPort::available(int waitMsecs)
{
    // Buffered bytes are reported before the other checks, which guard only the taking of more
    // from the stream.
    if (m_rxPos < m_rx.size())
        return m_rx.size() - m_rxPos;
    if (!m_stream || interrupted() || lineLost() || !onOwnerThread("available"))
        return 0;
    return fill(waitMsecs) ? m_rx.size() : 0;
}

void LinkPort::gather(qint64 bytes, int maxMsecs)
{
#ifdef Q_OS_LINUX
    if (!m_stream || !m_wakeable || m_baudRate <= 0 || interrupted() || lineLost() || !onOwnerThread("gather"))
        return;
    const qint64 now = m_clock.elapsed();
    const qint64 arrived = m_received - m_gatherReceived;
    const qint64 took = now - m_gatherAt;
    // The marks move before the returns below, so the next call measures only what came since this
    // one.
    m_gatherReceived = m_received;
    m_gatherAt = now;
    // The factor 10000 turns bytes per millisecond into bits per second at 10 bits a byte. At
    // 115200 baud the limit is 172800, so 2000 bytes in 100 ms, a rate of 200000, returns here.
    if (took <= 0 || arrived * 10000 / took > qint64(m_baudRate) * 3 / 2)
        return; // faster than the line's rate: nothing to wait for
    // Leaves out both the unread bytes in m_rx and those the stream can already deliver.
    const qint64 missing = bytes - (m_rx.size() - m_rxPos) - m_stream->bytesWaiting();
    if (missing <= 0)
        return;
    const qint64 lineMsecs = missing * 10000 / m_baudRate; // 10 bits a byte
    // With 1152 bytes missing at 115200 baud the line needs 100 ms, so the sleep is 96 ms, or
    // maxMsecs if that is less.
    const int sleep = int(qMin<qint64>(lineMsecs - GatherMarginMsecs, maxMsecs));
    if (sleep < GatherLeastMsecs)
        return;
    // Only a wake-up ends this early; the next wait for data takes it in.
    pollfd p{m_wake, POLLIN, 0};
    ::poll(&p, 1, sleep);
#else
    Q_UNUSED(bytes);
    Q_UNUSED(maxMsecs);
#endif
}

int LinkPort::read()
{
    if (m_rxPos >= m_rx.size() && available(0) <= 0)
        return -1;
    // The cast keeps byte 0xFF at 255, apart from the -1 that means no data.
    return static_cast<unsigned char>(m_rx[m_rxPos++]);
}

int LinkPort::peek()
{
    if (m_rxPos >= m_rx.size() && available(0) <= 0)
        return -1;
    return static_cast<unsigned char>(m_rx[m_rxPos]);
}

qint64 LinkPort::write(const char* data, qint64 size)
{
    if (!m_stream || interrupted() || lineLost() || !onOwnerThread("write"))
        return -1;
    const qint64 written = m_stream->write(data, size);
    if (written < 0)
        noteLoss();
    return written;
}

bool LinkPort::flush()
{
    if (!m_stream || !onOwnerThread("flush"))
        return false;
    return m_stream->flush();
}

bool LinkPort::drain()
{
    if (!flush())
        return false;
#ifdef Q_OS_LINUX
    if (m_serial && m_serial->port().isOpen()) {
        int result;
        // A signal can break off tcdrain() before the output has gone, so EINTR repeats it while
        // other errors end the loop and return false.
        do
            result = ::tcdrain(int(m_serial->port().handle()));
        while (result != 0 && errno == EINTR);
        return result == 0;
    }
#endif
    return true;
}

} // namespace tarsic4
