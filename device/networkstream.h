// SPDX-License-Identifier: MIT
#pragma once

#include "bytestream.h"
#include "portproblems.h"
#include "rfc2217.h"
#include "tarsic4_export.h"

#include <QByteArray>
#include <QString>

#include <bitset>
#include <vector>

namespace tarsic4 {

// A serial port on another computer, reached as "rfc2217://HOST:PORT": HOST is a name, an
// IPv4 address or an IPv6 address in brackets.
struct NetworkPortName
{
    QString host;
    quint16 port = 0;
};

// The name starts with "rfc2217://" (in any case): it is meant as a network port, well
// formed or not.
TARSIC4_EXPORT bool isNetworkPortName(const QString& name);
// False, with the reason in `why`, when the name is not HOST:PORT after the scheme.
TARSIC4_EXPORT bool parseNetworkPortName(const QString& name, NetworkPortName* parsed, QString* why = nullptr);
TARSIC4_EXPORT QString networkPortName(const QString& host, quint16 port);

// ByteStream over TCP to an RFC 2217 server (ser2net's telnet(rfc2217) accepter, or the
// simulated camera's --listen). Line settings travel as Com Port requests between the
// bytes, in order, so bytes written before a rate change leave the far port at the old rate
// and bytes written after it at the new one. Created, used and destroyed on one thread.
class NetworkStream final : public ByteStream
{
public:
    // Connecting, from the name look-up to the server's consent to the Com Port option.
    static constexpr int ConnectBudgetMsecs = 3000;
    // How long a rate change waits for the server to confirm it before the next bytes go.
    static constexpr int AnswerWaitMsecs = 300;

    NetworkStream();
    ~NetworkStream() override;
    NetworkStream(const NetworkStream&) = delete;
    NetworkStream& operator=(const NetworkStream&) = delete;

    // Connects to `name` and agrees on the Com Port option within budgetMsecs. False, with
    // failure() and errorString() saying why, when it cannot.
    bool open(const QString& name, int budgetMsecs = ConnectBudgetMsecs);
    PortOpenFailure failure() const { return m_failure; }

    // Com Port requests. Only a rate change waits for its answer; a server that leaves a
    // kind of request unanswered is not asked to answer it again, and that is no failure
    // (ser2net on a pseudo-terminal never answers the modem lines).
    bool setDataSize(int bits);
    bool setParity(quint8 parity);
    bool setStopSize(quint8 stopSize);
    bool setControl(quint8 control);

    qint64 bytesAvailable() override;
    qint64 bytesWaiting() override;
    bool waitForReadyRead(int msecs) override;
    qint64 read(char* data, qint64 maxSize) override;
    qint64 write(const char* data, qint64 size) override;
    // Everything written is on its way already; the server drops what it holds from the far
    // port and has not sent yet.
    bool flush() override;
    bool setBaudRate(qint32 baud) override;
    QString errorString() const override { return m_error; }
    bool lineLost() const override { return m_lost; }
    bool setWakeDescriptor(int fd) override;
    bool checkLine() override;

    // What the server answered to the last rate change; 0 before one was answered.
    qint32 confirmedBaudRate() const { return m_confirmedBaud; }

private:
    // Waits up to msecs for the socket; takes in what it has. False on time-out or wake-up.
    bool takeIn(int msecs);
    void handle(const rfc2217::Command& command);
    bool sendRaw(const QByteArray& bytes);
    bool request(quint8 subCommand, const QByteArray& value, bool awaitAnswer);
    void lose(const QString& why);
    bool fail(PortOpenFailure failure, const QString& why);
    bool turnedAway();

    int m_socket = -1;
    int m_readable = -1; // epoll set: the socket and the wake descriptor
    int m_wake = -1;
    rfc2217::Decoder m_decoder;
    std::vector<rfc2217::Command> m_commands;
    std::vector<char> m_raw;
    QByteArray m_data; // the line's bytes not yet read: from m_dataPos
    qsizetype m_dataPos = 0;
    bool m_lost = false;
    QString m_error;
    PortOpenFailure m_failure = PortOpenFailure::Other;

    // Telnet option state.
    bool m_comPortAgreed = false;
    bool m_comPortRefused = false;
    std::bitset<256> m_weWill;   // options we said WILL to
    std::bitset<256> m_weDo;     // options we said DO to
    std::bitset<256> m_answered; // Com Port answers seen since the request, by sub-command
    std::bitset<256> m_silent;   // requests the server once left unanswered
    qint32 m_baud = 0;
    qint32 m_confirmedBaud = 0;
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using tarsic4::NetworkPortName;
using tarsic4::NetworkStream;
using tarsic4::isNetworkPortName;
using tarsic4::networkPortName;
using tarsic4::parseNetworkPortName;
namespace rfc2217 = tarsic4::rfc2217;
#endif
