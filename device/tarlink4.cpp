#include "tarlink4.h"

#include "globals.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <climits>
#include <cstring>

namespace {
// How long available() waits for new data when none is there.
constexpr int AvailableWaitMsecs = 1;
}

void Tarlink4::Sleep::msleep(unsigned long msecs)
{
    QMutex mutex;
    QWaitCondition never;
    QMutexLocker lock(&mutex);
    never.wait(&mutex, msecs);
}

Tarlink4::Tarlink4()
    : Tarlink4(0)
{
}

Tarlink4::Tarlink4(int port)
    : _port(port)
{
    _timer.start();
}

void Tarlink4::begin(unsigned long baud)
{
    if (_traffic)
        _traffic->rateChanged(long(baud));
    Sleep::msleep(1);
    Tarlink.setBaudRate(qint32(baud));
    Sleep::msleep(1);
}

void Tarlink4::end()
{
    if (_traffic)
        _traffic->flushed();
    Sleep::msleep(1);
    Tarlink.flush();
    Sleep::msleep(1);
}

int Tarlink4::read()
{
    const int c = Tarlink.read();
    if (_traffic && c >= 0)
        _traffic->received(uint8_t(c));
    return c;
}

size_t Tarlink4::write(uint8_t c)
{
    const char byte = char(c);
    if (_traffic)
        _traffic->sent(&byte, 1);
    return Tarlink.write(&byte, 1) == 1 ? 1 : 0;
}

size_t Tarlink4::write(const char* str)
{
    const qint64 n = qint64(std::strlen(str));
    if (_traffic)
        _traffic->sent(str, size_t(n));
    const qint64 written = Tarlink.write(str, n);
    return written > 0 ? size_t(written) : 0;
}

size_t Tarlink4::write(const uint8_t* buffer, size_t size)
{
    if (_traffic)
        _traffic->sent(reinterpret_cast<const char*>(buffer), size);
    const qint64 written = Tarlink.write(reinterpret_cast<const char*>(buffer), qint64(size));
    return written > 0 ? size_t(written) : 0;
}

int Tarlink4::available()
{
    const qint64 n = Tarlink.available(AvailableWaitMsecs);
    if (_traffic)
        _traffic->waiting(n <= 0);
    return n > 0 ? int(qMin<qint64>(n, INT_MAX)) : 0;
}

int Tarlink4::waitAvailable(unsigned long maxWaitMs)
{
    // What was written is a command on its way before the wait, not after its answer came.
    if (_traffic)
        _traffic->waiting(false);
    const qint64 n = Tarlink.available(int(qMin<unsigned long>(maxWaitMs, INT_MAX)));
    if (_traffic)
        _traffic->waiting(n <= 0);
    return n > 0 ? int(qMin<qint64>(n, INT_MAX)) : 0;
}

void Tarlink4::gather(unsigned long bytes, unsigned long maxWaitMs)
{
    Tarlink.gather(qint64(bytes), int(qMin<unsigned long>(maxWaitMs, INT_MAX)));
}

void Tarlink4::wake()
{
    Tarlink.wake();
}

void Tarlink4::flush()
{
    Tarlink.flush();
}

int Tarlink4::peek()
{
    return Tarlink.peek();
}

void Tarlink4::delayMilliseconds(unsigned long ms)
{
    Sleep::msleep(ms);
}

bool Tarlink4::interrupted() const
{
    return Tarlink.interrupted();
}

bool Tarlink4::lineLost() const
{
    return Tarlink.lineLost();
}

long Tarlink4::baudRate() const
{
    return Tarlink.baudRate();
}

void Tarlink4::setTrafficObserver(TrafficObserver observer)
{
    _traffic = observer ? std::make_unique<TrafficRecorder>(std::move(observer)) : nullptr;
}
