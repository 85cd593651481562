// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// The Telnet framing and the Com Port Control option (RFC 854, RFC 2217) that carry a serial
// line over TCP: both ends of it, the library's network stream and the simulated camera's
// server, use these. No I/O here.
namespace tarsic4::rfc2217 {

namespace telnet {
constexpr quint8 SE = 240;
constexpr quint8 NOP = 241;
constexpr quint8 SB = 250;
constexpr quint8 WILL = 251;
constexpr quint8 WONT = 252;
constexpr quint8 DO = 253;
constexpr quint8 DONT = 254;
constexpr quint8 IAC = 255;

constexpr quint8 Binary = 0;
constexpr quint8 SuppressGoAhead = 3;
constexpr quint8 ComPort = 44;
} // namespace telnet

// Sub-commands of the Com Port option as the client sends them; the server answers each
// with the same number plus ServerOffset.
enum Request : quint8 {
    Signature = 0,
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    NotifyLineState = 6,
    NotifyModemState = 7,
    FlowControlSuspend = 8,
    FlowControlResume = 9,
    SetLineStateMask = 10,
    SetModemStateMask = 11,
    PurgeData = 12,
};
constexpr quint8 ServerOffset = 100;

// Values of the requests above.
constexpr quint8 ParityNone = 1;
constexpr quint8 StopOne = 1;
constexpr quint8 ControlNoFlow = 1;
constexpr quint8 ControlDtrOn = 8;
constexpr quint8 ControlDtrOff = 9;
constexpr quint8 ControlRtsOn = 11;
constexpr quint8 ControlRtsOff = 12;
constexpr quint8 PurgeReceive = 1; // what the server holds from the serial port for the client
constexpr quint8 PurgeTransmit = 2;
constexpr quint8 PurgeBoth = 3;

// A negotiation (verb DO, DONT, WILL or WONT with its option) or a sub-negotiation (verb SB,
// its option and the body between the option and IAC SE, unescaped).
struct Command {
    quint8 verb = 0;
    quint8 option = 0;
    QByteArray body;
    // The size of the data decoded into when the command ended: it came after that many of
    // the data's bytes, before the rest.
    qsizetype at = 0;
    friend bool operator==(const Command& a, const Command& b)
    {
        return a.verb == b.verb && a.option == b.option && a.body == b.body && a.at == b.at;
    }
};

// Splits what arrives into the line's data and Telnet commands. Keeps its place between
// calls, so a command cut in two by the network is still read whole.
class Decoder
{
public:
    // Appends the data bytes of `bytes` to `data` and the commands to `commands`, in order
    // within each; `commands` is not cleared.
    void decode(QByteArrayView bytes, QByteArray& data, std::vector<Command>& commands);
    // A sub-negotiation longer than this is cut off there: a peer cannot make us hold more.
    static constexpr qsizetype MaxBody = 64;

private:
    enum class State : quint8 { Data, Iac, Option, Sub, SubIac };
    State m_state = State::Data;
    Command m_command;
};

// `data` with every IAC doubled, as the line's bytes travel.
QByteArray escape(QByteArrayView data);
// IAC verb option.
QByteArray negotiation(quint8 verb, quint8 option);
// IAC SB COM-PORT-OPTION sub-command value IAC SE, the value escaped.
QByteArray comPort(quint8 subCommand, QByteArrayView value);
QByteArray comPort(quint8 subCommand, quint8 value);
// A 32-bit value in network order, as SET-BAUDRATE carries it.
QByteArray bigEndian32(quint32 value);
quint32 readBigEndian32(QByteArrayView bytes);

} // namespace tarsic4::rfc2217
