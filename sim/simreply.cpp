/*
 * Builds one command's reply as a list of segments. Each call that adds bytes writes to the last
 * segment and returns the reply, so chained calls put their bytes on the wire in call order, and
 * startSegment() moves the writing end on.
 */
#include "simreply.h"

#include "simerrors.h"

namespace sim {

// The list starts with one empty segment because tail() takes its last element and needs one to
// exist.
Reply::Reply(QByteArray messageLines)
    : m_messageLines(std::move(messageLines))
    , m_segments(1)
{
}

Reply& Reply::ack()
{
    return line("ACK");
}

Reply& Reply::nck()
{
    return line("NCK").prompt();
}

Reply& Reply::line(QByteArrayView text)
{
    tail().append(text.data(), text.size()).append('\r');
    return *this;
}

Reply& Reply::raw(QByteArrayView bytes)
{
    tail().append(bytes.data(), bytes.size());
    return *this;
}

Reply& Reply::prompt()
{
    tail().append(':');
    return *this;
}

Reply& Reply::messages()
{
    tail().append(m_messageLines);
    return *this;
}

Reply& Reply::error(int code)
{
    return ack().messages().line(errorLine(code)).prompt();
}

Reply& Reply::done()
{
    return ack().messages().prompt();
}

Reply& Reply::answer(QByteArrayView text)
{
    return ack().messages().line(text).prompt();
}

Reply& Reply::value(qint64 v)
{
    return answer(QByteArray::number(v));
}

Reply& Reply::startSegment(qint64 delayMs, qint32 baud, bool flushInput)
{
    Segment s;
    s.delayMs = delayMs;
    s.baud = baud;
    s.flushInput = flushInput;
    m_segments.append(s);
    return *this;
}

qsizetype Reply::size() const
{
    // Adds up all segments, whatever their rates or delays.
    qsizetype n = 0;
    for (const Segment& s : m_segments)
        n += s.bytes.size();
    return n;
}

} // namespace sim
