// SPDX-License-Identifier: MIT
#pragma once

#include "tarsic4_export.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarsic4 {

// What went over the serial line, one event per command written, reply line read or binary
// transfer, for a user who needs to see the conversation with the camera.
struct TrafficEvent
{
    enum class Direction { Sent, Received };
    enum class Kind {
        Command,       // a command as written, control characters escaped
        ReplyLine,     // one line from the camera, without its carriage return
        BinarySummary, // a binary transfer summed up: what it was and how many bytes
        ResetSweep,    // the reset that begins a connection, written at one rate
    };

    std::chrono::steady_clock::time_point time; // of the event's first byte
    long rate = 0;                              // the line's baud rate at that time
    Direction direction = Direction::Sent;
    Kind kind = Kind::Command;
    std::string text;
};

// Called on the thread that runs the camera, once for each event, in the order of the line.
using TrafficObserver = std::function<void(const TrafficEvent&)>;

// `bytes` with backslash, control characters and bytes above 126 escaped: \r, \n, \t, \0,
// \\ and \xNN.
TARSIC4_EXPORT std::string escapeTraffic(const char* bytes, size_t size);

// One line of text for an event: the milliseconds since `origin`, the rate, the direction
// and the text, e.g. "  1234 ms  230400 > \0\0\0\rGV\r".
TARSIC4_EXPORT std::string formatTraffic(const TrafficEvent& event, std::chrono::steady_clock::time_point origin);

// Turns the bytes the link writes and reads into events. Writes are gathered into one
// command until the link starts to wait for a reply, changes its rate or flushes; received
// bytes are cut into lines at carriage returns (a ":" that starts a line is the camera's
// prompt, a line of its own); inside a binary transfer they are only counted.
class TARSIC4_EXPORT TrafficRecorder
{
public:
    explicit TrafficRecorder(TrafficObserver observer);

    void sent(const char* data, size_t size);
    void received(uint8_t byte);
    // The link is about to wait for bytes; `none` when none are waiting.
    void waiting(bool none);
    void rateChanged(long rate);
    void flushed();
    void transferBegins(const char* what);
    void transferEnds(bool cutShort);

private:
    using Clock = std::chrono::steady_clock;

    void report(TrafficEvent::Direction direction, TrafficEvent::Kind kind, Clock::time_point time,
              std::string text);
    void flushCommand();
    void flushLine();

    TrafficObserver m_observer;
    long m_rate = 0;

    std::string m_command;
    Clock::time_point m_commandTime;

    std::string m_line;
    Clock::time_point m_lineTime;
    Clock::time_point m_lastByteTime;

    const char* m_transfer = nullptr;
    size_t m_transferBytes = 0;
    Clock::time_point m_transferTime;
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using TrafficEvent = tarsic4::TrafficEvent;
using TrafficObserver = tarsic4::TrafficObserver;
using TrafficRecorder = tarsic4::TrafficRecorder;
using tarsic4::escapeTraffic;
using tarsic4::formatTraffic;
#endif
