// SPDX-License-Identifier: MIT
#include "traffic.h"

#include <cstdio>
#include <utility>

namespace tarsic4 {

namespace {
// The camera's own lines are at most 255 characters; anything longer is noise (a wrong rate,
// a line with no end) and is cut into lines of this length.
constexpr size_t LongestLine = 255;
// A line without its end that has been quiet this long is shown as it is.
constexpr std::chrono::milliseconds QuietLine{50};
} // namespace

// Walks by size, not to a terminating null, so null bytes in the middle of the data are shown too.
std::string escapeTraffic(const char* bytes, size_t size)
{
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        // Unsigned, so that a byte such as 0xff compares as 255 and prints as \xFF instead of as a
        // negative number.
        const auto c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\0': text += "\\0"; break;
        case '\\': text += "\\\\"; break;
        default:
            if (c < 0x20 || c > 0x7e) {
                // Backslash, x, two digits and the terminating null fill the five characters
                // exactly.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                text += hex;
            } else {
                text += char(c);
            }
        }
    }
    return text;
}

std::string formatTraffic(const TrafficEvent& event, std::chrono::steady_clock::time_point origin)
{
    using namespace std::chrono;
    const long long ms = duration_cast<milliseconds>(event.time - origin).count();
    const char* marker = event.direction == TrafficEvent::Direction::Sent ? ">" : "<";
    // Two numbers of 20 characters still fit: 20 + 4 + 20 + 3 characters and the null make 48.
    char head[48];
    std::snprintf(head, sizeof head, "%6lld ms %6ld %s ", ms, event.rate, marker);
    switch (event.kind) {
    case TrafficEvent::Kind::ResetSweep:
        return head + ("[reset] " + event.text);
    case TrafficEvent::Kind::BinarySummary:
        return head + ("[" + event.text + "]");
    case TrafficEvent::Kind::Command:
    case TrafficEvent::Kind::ReplyLine:
        break;
    }
    return head + event.text;
}

TrafficRecorder::TrafficRecorder(TrafficObserver observer)
    : m_observer(std::move(observer))
{
}

// Stamps the event with the current m_rate, so held bytes must be reported before the rate
// changes. The observer must hold a function, since calling an empty std::function throws.
void TrafficRecorder::report(TrafficEvent::Direction direction, TrafficEvent::Kind kind, Clock::time_point time,
                           std::string text)
{
    TrafficEvent event;
    event.time = time;
    event.rate = m_rate;
    event.direction = direction;
    event.kind = kind;
    event.text = std::move(text);
    m_observer(event);
}

void TrafficRecorder::flushCommand()
{
    if (m_command.empty())
        return;
    // sizeof counts the terminating null, hence the - 1. Only the end of the command is compared,
    // so padding written before the reset does not hide it.
    static constexpr char Reset[] = "RS\r";
    const bool reset = m_command.size() >= sizeof Reset - 1
        && m_command.compare(m_command.size() - (sizeof Reset - 1), sizeof Reset - 1, Reset) == 0;
    std::string text = escapeTraffic(m_command.data(), m_command.size());
    // Emptied before the observer runs, so an observer that throws does not leave the same bytes
    // to be reported again.
    m_command.clear();
    report(TrafficEvent::Direction::Sent, reset ? TrafficEvent::Kind::ResetSweep : TrafficEvent::Kind::Command,
         m_commandTime, std::move(text));
}

void TrafficRecorder::flushLine()
{
    if (m_line.empty())
        return;
    std::string text = escapeTraffic(m_line.data(), m_line.size());
    m_line.clear();
    report(TrafficEvent::Direction::Received, TrafficEvent::Kind::ReplyLine, m_lineTime, std::move(text));
}

void TrafficRecorder::sent(const char* data, size_t size)
{
    if (size == 0)
        return;
    // A reply line still without its end came before this command, so it goes out first and the
    // events keep the order of the line.
    flushLine();
    if (m_command.empty())
        m_commandTime = Clock::now();
    m_command.append(data, size);
}

void TrafficRecorder::received(uint8_t byte)
{
    // The first byte of a reply shows that the command is complete.
    flushCommand();
    if (m_transfer) {
        ++m_transferBytes;
        return;
    }
    const Clock::time_point now = Clock::now();
    m_lastByteTime = now;
    if (byte == '\r') {
        flushLine(); // a bare carriage return says nothing and is left out
        return;
    }
    if (m_line.empty())
        m_lineTime = now;
    m_line += char(byte);
    // The prompt has no carriage return to wait for and goes out at once. In "a:" the colon is the
    // second character, so the line goes on.
    if ((byte == ':' && m_line.size() == 1) || m_line.size() >= LongestLine)
        flushLine();
}

void TrafficRecorder::waiting(bool none)
{
    flushCommand();
    if (none && !m_line.empty() && !m_transfer && Clock::now() - m_lastByteTime >= QuietLine)
        flushLine();
}

void TrafficRecorder::rateChanged(long rate)
{
    // Both go out before m_rate is set, as report() would otherwise stamp them with the new rate.
    flushCommand();
    flushLine();
    m_rate = rate;
}

void TrafficRecorder::flushed()
{
    flushCommand();
    flushLine();
}

void TrafficRecorder::transferBegins(const char* what)
{
    flushCommand();
    flushLine();
    // Only the pointer is kept, so the text must live until transferEnds; a string literal does.
    m_transfer = what;
    m_transferBytes = 0;
    m_transferTime = Clock::now();
}

void TrafficRecorder::transferEnds(bool cutShort)
{
    if (!m_transfer)
        return;
    if (m_transferBytes == 0) {
        m_transfer = nullptr; // nothing came: nothing to say
        return;
    }
    using namespace std::chrono;
    const long long ms = duration_cast<milliseconds>(Clock::now() - m_transferTime).count();
    char text[160];
    std::snprintf(text, sizeof text, "%s: %zu bytes in %lld ms%s", m_transfer, m_transferBytes, ms,
                  cutShort ? ", cut short" : "");
    // Cleared after the text is made from it and before the observer runs, so the transfer is over
    // even when the observer throws.
    m_transfer = nullptr;
    report(TrafficEvent::Direction::Received, TrafficEvent::Kind::BinarySummary, m_transferTime, text);
}

} // namespace tarsic4
