// SPDX-License-Identifier: MIT
#pragma once

#include "tarsic4_export.h"
#include "traffic.h"

#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace tarsic4 {

// Byte-level serial link with the interface of a microcontroller serial port. Every
// operation works on the program's one port, tarsic4::port (Tarlink).
class TARSIC4_EXPORT SerialLink
{
public:
    SerialLink();
    explicit SerialLink(int port);

    // Sets the line's rate, once what was written at the old one has gone out, and marginMs
    // more (at least about a millisecond) for a port that passes bytes on late.
    void begin(unsigned long baud, unsigned long marginMs = 0);
    // Waits until everything written has gone out on the line.
    void end();
    int read();
    // Like read(), but only a byte that has arrived already; -1 when none has.
    int readBuffered();
    size_t write(uint8_t c);
    size_t write(const char* str);
    size_t write(const uint8_t* buffer, size_t size);
    int available();
    // Like available(), but waits up to maxWaitMs for data when none is there; a hang-up,
    // an interrupt or wake() ends the wait at once.
    int waitAvailable(unsigned long maxWaitMs);
    // Lets most of a block of `bytes` arrive before it is read (see LinkPort::gather).
    void gather(unsigned long bytes, unsigned long maxWaitMs);
    // Ends a waitAvailable() running on another thread. Safe from a signal handler.
    void wake();
    void flush();
    int peek();
    void delayMilliseconds(unsigned long ms);
    unsigned long milliseconds();
    // True once the port was told to give up (the program is closing).
    bool interrupted() const;
    // True once the line hung up or failed (see LinkPort::lineLost).
    bool lineLost() const;
    // The rate the line runs at now.
    long baudRate() const;
    // Whether a camera call may use the line: the port is open, and this thread opened it.
    // A call from another thread is a mistake in the program, told in one warning.
    bool usable() const;

    // Reports every write and every line read to `observer`; an empty one turns it off.
    // Only while no operation runs.
    void setTrafficObserver(TrafficObserver observer);

    // Marks the bytes read during its life as one binary transfer, counted and not shown.
    class Transfer
    {
    public:
        Transfer(SerialLink& link, const char* what)
            : _traffic(link._traffic.get())
        {
            if (_traffic)
                _traffic->transferBegins(what);
        }
        ~Transfer()
        {
            if (_traffic)
                _traffic->transferEnds(std::uncaught_exceptions() > _exceptions);
        }
        // Ends it before the scope does, when more is read after the binary data.
        void end()
        {
            if (_traffic)
                _traffic->transferEnds(false);
            _traffic = nullptr;
        }
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;

    private:
        TrafficRecorder* _traffic;
        int _exceptions = std::uncaught_exceptions();
    };

private:
    class Sleep
    {
    public:
        static void msleep(unsigned long msecs);
        static void nsleep(qint64 nsecs);
    };

    // Counts `bytes` handed to the line now towards the time it is busy sending.
    void _sending(size_t bytes);
    void _waitUntilSent(qint64 marginNs);

    int _port;
    QElapsedTimer _timer;
    // When the line has sent everything written to it, at 10 bits a byte (on _timer, ns).
    qint64 _sentBy = 0;
    // Null unless someone watches the line, so that watching nobody costs one test.
    std::unique_ptr<TrafficRecorder> _traffic;
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using Tarlink4 = tarsic4::SerialLink;
#endif
