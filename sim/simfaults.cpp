/*
 * Keeps a queue of planned faults and spoils or replaces replies with them. take() removes the
 * fault it hands out, so a fault strikes once. replacesCommand() splits the kinds in two:
 * NoAnswer, Rejected and ErrorReport are for substitute(), the others for damage(), which edits
 * the segments of a finished reply in place.
 */
#include "simfaults.h"

#include "simreply.h"

#include <algorithm>

namespace sim {

void FaultPlan::add(const FaultSpec& fault)
{
    m_faults.append(fault);
}

void FaultPlan::clear()
{
    m_faults.clear();
}

std::optional<FaultSpec> FaultPlan::take(const QByteArray& command)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        // The order of adding decides: a fault without a name, queued before one for "GV", is the
        // one that GV takes.
        if (m_faults[i].command.isEmpty() || m_faults[i].command == command)
            return m_faults.takeAt(i);
    }
    return std::nullopt;
}

bool replacesCommand(Fault kind)
{
    return kind == Fault::NoAnswer || kind == Fault::Rejected || kind == Fault::ErrorReport;
}

void substitute(const FaultSpec& fault, Reply& reply)
{
    // NoAnswer matches neither branch and leaves the reply as it is.
    if (fault.kind == Fault::Rejected)
        reply.nck();
    else if (fault.kind == Fault::ErrorReport)
        reply.error(fault.errorCode);
}

namespace {

// Swaps the second and third characters of the first line that has three.
void garble(Reply& reply)
{
    for (Segment& s : reply.segments()) {
        qsizetype start = 0;
        while (start < s.bytes.size()) {
            qsizetype end = s.bytes.indexOf('\r', start);
            if (end < 0)
                end = s.bytes.size();
            if (end - start >= 3) {
                std::swap(s.bytes[start + 1], s.bytes[start + 2]);
                return;
            }
            start = end + 1;
        }
    }
}

// Keeps the first keep bytes over all segments; the last one kept may end the line.
void cut(Reply& reply, qsizetype keep, bool hangUp)
{
    QList<Segment>& segments = reply.segments();
    qsizetype i = 0;
    for (; i < segments.size(); ++i) {
        Segment& s = segments[i];
        // With segments of 10 and 30 bytes and keep 20, the first uses up 10 and the second is
        // truncated to 10; later segments are dropped.
        if (s.bytes.size() >= keep) {
            s.bytes.truncate(keep);
            break;
        }
        keep -= s.bytes.size();
    }
    if (i < segments.size())
        segments.resize(i + 1);
    segments.last().hangUp = hangUp;
}

// Holds back what follows the first `keep` bytes until `delayMs` after the command.
void stall(Reply& reply, qsizetype keep, qint64 delayMs)
{
    QList<Segment>& segments = reply.segments();
    for (qsizetype i = 0; i < segments.size(); ++i) {
        Segment& s = segments[i];
        // Strictly more than keep, so the held part is never empty; a reply of keep bytes or fewer
        // stays unchanged.
        if (s.bytes.size() > keep) {
            Segment rest = s;
            rest.bytes = s.bytes.mid(keep);
            rest.delayMs = std::max(s.delayMs, delayMs);
            rest.flushInput = false;
            s.bytes.truncate(keep);
            s.hangUp = false;
            segments.insert(i + 1, rest);
            // Later segments must not be due before the held part.
            for (qsizetype j = i + 2; j < segments.size(); ++j)
                segments[j].delayMs = std::max(segments[j].delayMs, delayMs);
            return;
        }
        keep -= s.bytes.size();
    }
}

} // namespace

void damage(const FaultSpec& fault, Reply& reply)
{
    const Fault kind = fault.kind;
    switch (kind) {
    case Fault::Garbled:
        garble(reply);
        break;
    case Fault::Truncated:
    case Fault::HangUp:
        cut(reply, reply.size() / 2, kind == Fault::HangUp);
        break;
    case Fault::Stall:
        stall(reply, fault.stallAfter > 0 ? fault.stallAfter : reply.size() / 2, fault.stallMs);
        break;
    default:
        break;
    }
}

} // namespace sim
