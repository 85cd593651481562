#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace sim {

// A stretch of a reply that goes out at one rate, no earlier than its delay after the command.
struct Segment {
    QByteArray bytes;
    qint32 baud = 0;        // 0: the rate the command arrived at
    qint64 delayMs = 0;     // counted from the moment the command was read
    bool flushInput = false; // the receiver drops what it holds before this goes out
    bool hangUp = false;     // the line goes dead after this
};

// What the camera sends back for one command line.
class Reply
{
public:
    // messageLines: the "MSG" lines (each ending in "\r") that messages() puts in; empty for none.
    explicit Reply(QByteArray messageLines = {});

    Reply& ack();
    Reply& nck(); // "NCK" and the prompt
    Reply& line(QByteArrayView text);
    Reply& raw(QByteArrayView bytes);
    Reply& prompt();
    // The camera's chatter, where the host skips it: after an acknowledgement, before more lines.
    Reply& messages();
    // An error report and the prompt, after the acknowledgement.
    Reply& error(int code);
    // A command that went through: the acknowledgement and the prompt.
    Reply& done();
    // The acknowledgement, one line of answer and the prompt.
    Reply& answer(QByteArrayView text);
    Reply& value(qint64 v);
    // What follows goes out in a new segment.
    Reply& startSegment(qint64 delayMs, qint32 baud = 0, bool flushInput = false);

    QList<Segment>& segments() { return m_segments; }
    const QList<Segment>& segments() const { return m_segments; }
    qsizetype size() const;

private:
    QByteArray& tail() { return m_segments.last().bytes; }

    QByteArray m_messageLines;
    QList<Segment> m_segments;
};

} // namespace sim
