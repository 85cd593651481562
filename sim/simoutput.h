#pragma once

#include <QByteArray>

namespace sim {

// Produces a long output piece by piece, only as fast as the line takes it.
class OutputSource
{
public:
    virtual ~OutputSource() = default;
    // The next piece (a packet, a column); empty when there is nothing more.
    virtual QByteArray next() = 0;
    // When the next piece can be made, on the camera's clock; 0: whenever the line is free.
    virtual qint64 readyAt() const { return 0; }
    // A packet stream ends when the host sends anything; a transfer (a frame) goes on to
    // its end, and the camera does not hear the line until then.
    virtual bool endsOnInput() const { return true; }
    // The last piece was taken: the camera is done with it and hears the line again.
    virtual bool atEnd() const { return false; }
};

// Bytes the camera hands to the line, all at one rate.
struct OutputChunk {
    QByteArray bytes;
    qint32 baud = 0;
    bool flushInputFirst = false; // drop what the line delivered but the camera has not read yet
    bool hangUpAfter = false;     // close the line once these bytes are out

    bool isEmpty() const { return bytes.isEmpty() && !flushInputFirst && !hangUpAfter; }
};

} // namespace sim
