// SPDX-License-Identifier: MIT
#include "tarlink4.h"

#include "globals.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

namespace tarsic4 {

namespace {
// How long available() waits for new data when none is there.
constexpr int AvailableWaitMsecs = 1;
constexpr qint64 RateChangeMarginNs = 1'000'000;
}

void SerialLink::Sleep::msleep(unsigned long msecs)
{
    QMutex mutex;
    QWaitCondition never;
    QMutexLocker lock(&mutex);
    never.wait(&mutex, msecs);
}

void SerialLink::Sleep::nsleep(qint64 nsecs)
{
    if (nsecs > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(nsecs));
}

SerialLink::SerialLink()
    : SerialLink(0)
{
}

SerialLink::SerialLink(int port)
    : _port(port)
{
    _timer.start();
}

bool SerialLink::usable() const
{
    if (!port.isOpen())
        return false;
    if (port.onOpeningThread())
        return true;
    qWarning("tarsic4: a camera call from a thread other than the one that opened the port was "
             "refused; open, use and close the port on one thread");
    return false;
}

void SerialLink::begin(unsigned long baud, unsigned long marginMs)
{
    if (_traffic)
        _traffic->rateChanged(long(baud));
    // A new rate garbles the bytes still going out at the old one. A port server on the
    // network, or the simulator behind a pseudo-terminal, passes them on a little later than
    // their line time, and only then may the rate change.
    _waitUntilSent(std::max<qint64>(RateChangeMarginNs, qint64(marginMs) * 1'000'000));
    port.setBaudRate(qint32(baud));
}

void SerialLink::end()
{
    if (_traffic)
        _traffic->flushed();
    _waitUntilSent(0);
}

void SerialLink::_waitUntilSent(qint64 marginNs)
{
    // The driver says when a serial port has sent everything; a pseudo-terminal or a network
    // port does not, so also wait out the line time of what was written.
    port.drain();
    Sleep::nsleep(_sentBy + marginNs - _timer.nsecsElapsed());
}

void SerialLink::_sending(size_t bytes)
{
    const long baud = port.baudRate();
    if (baud <= 0 || bytes == 0)
        return;
    _sentBy = std::max(_sentBy, _timer.nsecsElapsed()) + qint64(bytes) * 10'000'000'000LL / baud;
}

int SerialLink::readBuffered()
{
    const int c = port.readBuffered();
    if (_traffic && c >= 0)
        _traffic->received(uint8_t(c));
    return c;
}

int SerialLink::read()
{
    const int c = port.read();
    if (_traffic && c >= 0)
        _traffic->received(uint8_t(c));
    return c;
}

size_t SerialLink::write(uint8_t c)
{
    const char byte = char(c);
    if (_traffic)
        _traffic->sent(&byte, 1);
    _sending(1);
    return port.write(&byte, 1) == 1 ? 1 : 0;
}

size_t SerialLink::write(const char* str)
{
    const qint64 n = qint64(std::strlen(str));
    if (_traffic)
        _traffic->sent(str, size_t(n));
    _sending(size_t(n));
    const qint64 written = port.write(str, n);
    return written > 0 ? size_t(written) : 0;
}

size_t SerialLink::write(const uint8_t* buffer, size_t size)
{
    if (_traffic)
        _traffic->sent(reinterpret_cast<const char*>(buffer), size);
    _sending(size);
    const qint64 written = port.write(reinterpret_cast<const char*>(buffer), qint64(size));
    return written > 0 ? size_t(written) : 0;
}

int SerialLink::available()
{
    const qint64 n = port.available(AvailableWaitMsecs);
    if (_traffic)
        _traffic->waiting(n <= 0);
    return n > 0 ? int(qMin<qint64>(n, INT_MAX)) : 0;
}

int SerialLink::waitAvailable(unsigned long maxWaitMs)
{
    // What was written is a command on its way before the wait, not after its answer came.
    if (_traffic)
        _traffic->waiting(false);
    const qint64 n = port.available(int(qMin<unsigned long>(maxWaitMs, INT_MAX)));
    if (_traffic)
        _traffic->waiting(n <= 0);
    return n > 0 ? int(qMin<qint64>(n, INT_MAX)) : 0;
}

void SerialLink::gather(unsigned long bytes, unsigned long maxWaitMs)
{
    port.gather(qint64(bytes), int(qMin<unsigned long>(maxWaitMs, INT_MAX)));
}

void SerialLink::wake()
{
    port.wake();
}

void SerialLink::flush()
{
    port.flush();
}

int SerialLink::peek()
{
    return port.peek();
}

void SerialLink::delayMilliseconds(unsigned long ms)
{
    Sleep::msleep(ms);
}

bool SerialLink::interrupted() const
{
    return port.interrupted();
}

bool SerialLink::lineLost() const
{
    return port.lineLost();
}

long SerialLink::baudRate() const
{
    return port.baudRate();
}

void SerialLink::setTrafficObserver(TrafficObserver observer)
{
    _traffic = observer ? std::make_unique<TrafficRecorder>(std::move(observer)) : nullptr;
}

} // namespace tarsic4
