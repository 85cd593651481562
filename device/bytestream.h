// SPDX-License-Identifier: MIT
#pragma once

#include "tarsic4_export.h"

#include <QtGlobal>
#include <QString>

namespace tarsic4 {

// A full-duplex byte stream the link runs over: a serial port, or an in-memory peer in tests.
// Every call is made on the one thread that owns the stream.
class TARSIC4_EXPORT ByteStream
{
public:
    virtual ~ByteStream() = default;

    virtual qint64 bytesAvailable() = 0;
    // Bytes readable now, including what the system holds for the stream but it has not
    // taken in yet.
    virtual qint64 bytesWaiting() { return bytesAvailable(); }
    // Blocks the calling thread until data is readable or msecs pass; never spins.
    virtual bool waitForReadyRead(int msecs) = 0;
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    // Writes everything or fails; returns the count written, -1 on error.
    virtual qint64 write(const char* data, qint64 size) = 0;
    virtual bool flush() = 0;
    virtual bool setBaudRate(qint32 baud) = 0;
    virtual QString errorString() const = 0;
    // The other end hung up or the port failed (adapter unplugged, terminal closed, read
    // error): nothing more will come. A wait on a lost line returns at once.
    virtual bool lineLost() const { return false; }
    // Looks, without waiting and without taking anything in, whether the other end hung up
    // since the last read; then lineLost().
    virtual bool checkLine() { return lineLost(); }
    // Makes waitForReadyRead() also end when `fd` becomes readable (it then reads it empty);
    // false when the stream cannot, and its waits must be kept short instead.
    virtual bool setWakeDescriptor(int fd)
    {
        Q_UNUSED(fd);
        return false;
    }
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using ByteStream = tarsic4::ByteStream;
#endif
