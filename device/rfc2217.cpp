// SPDX-License-Identifier: MIT
#include "rfc2217.h"

#include <cstring>

namespace tarsic4::rfc2217 {

using namespace telnet;

// A state machine whose state and half-read command live in the members, so one Decoder must see a
// single connection's bytes in order.
void Decoder::decode(QByteArrayView bytes, QByteArray& data, std::vector<Command>& commands)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        if (m_state == State::Data) {
            // The line's bytes in bulk up to the next IAC.
            const void* iac = std::memchr(p, IAC, size_t(end - p));
            // Without an IAC the whole rest is data, and the state stays Data for the next call.
            const char* stop = iac ? static_cast<const char*>(iac) : end;
            data.append(p, stop - p);
            p = stop;
            if (p < end) {
                m_state = State::Iac;
                ++p;
            }
            continue;
        }
        const quint8 c = quint8(*p++);
        switch (m_state) {
        case State::Data:
            break;
        case State::Iac:
            // A doubled IAC is one data byte of value 255.
            if (c == IAC) {
                data.append(char(IAC));
                m_state = State::Data;
            } else if (c == WILL || c == WONT || c == DO || c == DONT || c == SB) {
                m_command = Command{c, 0, {}};
                m_state = State::Option;
            } else {
                m_state = State::Data; // NOP, GA and the like mean nothing on a serial line
            }
            break;
        case State::Option:
            m_command.option = c;
            if (m_command.verb == SB) {
                m_state = State::Sub;
            } else {
                // For 'A' IAC DO 44 'B' with data empty at first, at is 1: the command falls
                // between the two letters. Bytes already in data before the call count too.
                m_command.at = data.size();
                commands.push_back(m_command);
                m_state = State::Data;
            }
            break;
        case State::Sub:
            // Past MaxBody bytes are dropped but still scanned, so the end is found and the
            // shortened command is delivered.
            if (c == IAC)
                m_state = State::SubIac;
            else if (m_command.body.size() < MaxBody)
                m_command.body.append(char(c));
            break;
        case State::SubIac:
            if (c == SE) {
                m_command.at = data.size();
                commands.push_back(m_command);
                m_command = Command();
                m_state = State::Data;
            } else {
                // A doubled IAC stands for one body byte; IAC before anything else except SE is
                // dropped with that byte, and the body goes on.
                if (c == IAC && m_command.body.size() < MaxBody)
                    m_command.body.append(char(IAC));
                m_state = State::Sub;
            }
            break;
        }
    }
}

QByteArray escape(QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size() + 8);
    const char* p = data.data();
    const char* const end = p + data.size();
    while (p < end) {
        const void* iac = std::memchr(p, IAC, size_t(end - p));
        const char* stop = iac ? static_cast<const char*>(iac) + 1 : end;
        // The piece ends with the IAC itself, so the append after it makes the pair: 7 255 8
        // becomes 7 255 255 8.
        out.append(p, stop - p);
        if (iac)
            out.append(char(IAC));
        p = stop;
    }
    return out;
}

QByteArray negotiation(quint8 verb, quint8 option)
{
    const char bytes[] = {char(IAC), char(verb), char(option)};
    return QByteArray(bytes, 3);
}

QByteArray comPort(quint8 subCommand, QByteArrayView value)
{
    QByteArray out;
    out.append(char(IAC)).append(char(SB)).append(char(ComPort)).append(char(subCommand));
    // Only the value is escaped; the framing IACs around it must stay single to be read as
    // commands.
    out.append(escape(value));
    out.append(char(IAC)).append(char(SE));
    return out;
}

QByteArray comPort(quint8 subCommand, quint8 value)
{
    const char byte = char(value);
    return comPort(subCommand, QByteArrayView(&byte, 1));
}

QByteArray bigEndian32(quint32 value)
{
    // 115200 is 0x0001C200 and gives the bytes 0, 1, 194, 0.
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

quint32 readBigEndian32(QByteArrayView bytes)
{
    // Fewer than four bytes give the number they spell, so 1, 194 reads as 450 and empty input as
    // 0; bytes after the fourth are ignored.
    quint32 value = 0;
    for (qsizetype i = 0; i < 4 && i < bytes.size(); ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

} // namespace tarsic4::rfc2217
