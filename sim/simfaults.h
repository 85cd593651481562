#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace sim {

class Reply;

enum class Fault {
    NoAnswer,    // the command is lost: no effect, no reply
    Garbled,     // the reply's first word is scrambled ("AKC" for "ACK")
    Truncated,   // only the first half of the reply goes out
    HangUp,      // the first half goes out, then the line goes dead
    Rejected,    // "NCK" and the prompt instead of running the command
    ErrorReport, // an error report instead of running the command
    Stall,       // the reply (a frame too) stops after stallAfter bytes for stallMs, then goes on
};

struct FaultSpec {
    Fault kind = Fault::NoAnswer;
    QByteArray command; // empty: the next command whatever its name (empty lines are no commands)
    int errorCode = 0;  // for ErrorReport: -10 ... -27
    qint64 stallMs = 0;          // for Stall
    qsizetype stallAfter = 0;    // for Stall: bytes sent before it; 0: half a reply, a stream's first piece
};

// Faults waiting for their command; each one hits a single reply.
class FaultPlan
{
public:
    void add(const FaultSpec& fault);
    void clear();
    bool isEmpty() const { return m_faults.isEmpty(); }
    // Removes and returns the first fault meant for this command.
    std::optional<FaultSpec> take(const QByteArray& command);

private:
    QList<FaultSpec> m_faults;
};

// Whether the fault stands in for the command (which then does not run).
bool replacesCommand(Fault kind);
// The reply that stands in for the command.
void substitute(const FaultSpec& fault, Reply& reply);
// Spoils a reply the command produced.
void damage(const FaultSpec& fault, Reply& reply);

} // namespace sim
