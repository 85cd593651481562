// SPDX-License-Identifier: MIT
#include "networkstream.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarsic4 {

using namespace rfc2217;
using namespace rfc2217::telnet;

namespace {

// Carries a serial line over TCP with the Telnet-based RFC 2217 protocol. open() parses the name,
// looks it up, connects, negotiates the options and asks for the current rate, all before the
// stream is of use. From then on takeIn() reads the socket and splits what it gets: line bytes go
// to m_data, where read() finds them, and commands go to handle(), which sets the flags that
// open() and request() wait for. Data and commands leave through sendRaw(), in the order of the
// calls. Once lose() has set m_lost, nothing here clears it, and both sendRaw() and takeIn()
// refuse to work.
const QLatin1String Scheme("rfc2217://");
constexpr size_t RawChunk = 65536;
// Long enough for a full command at the slowest rate the camera uses.
constexpr int WriteTimeoutMsecs = 2000;
// How long closing waits for the server to end the connection on its side.
constexpr int CloseWaitMsecs = 250;
// A peer that stops answering is given up on after this much silence at the TCP level:
// keep-alive probes once the connection was idle for a while, and a user time-out for data
// that is never acknowledged.
constexpr int KeepIdleSecs = 2;
constexpr int KeepIntervalSecs = 1;
constexpr int KeepCount = 2;
constexpr unsigned UserTimeoutMsecs = 3000;

// The free functions and the members share this one context, so translation files must hold the
// texts under "NetworkStream".
QString tr(const char* text)
{
    return QCoreApplication::translate("NetworkStream", text);
}

// Never below 0, because poll() and epoll_wait() take a negative time as "wait for ever". With a
// budget of 250 and 300 ms gone, 250 - 300 = -50 becomes 0.
int remaining(const QElapsedTimer& clock, int budget)
{
    return int(std::max<qint64>(0, budget - clock.elapsed()));
}

// An IPv4 address, or an IPv6 one (with or without a zone after "%").
bool isAddress(const QString& host, bool v6Only)
{
    unsigned char buffer[sizeof(in6_addr)];
    // inet_pton() knows no zones, so "fe80::1%eth0" is tested as "fe80::1".
    const QByteArray text = host.section(QLatin1Char('%'), 0, 0).toLatin1();
    if (::inet_pton(AF_INET6, text.constData(), buffer) == 1)
        return true;
    return !v6Only && !host.contains(QLatin1Char('%')) && ::inet_pton(AF_INET, text.constData(), buffer) == 1;
}

// getaddrinfo() has no time-out of its own: it runs on a thread of its own, which is left to
// finish by itself when the budget runs out first.
struct Lookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Set by the waiting side when it gives up. The thread then has to free the result itself;
    // otherwise the list passes to the waiter.
    bool abandoned = false;
    int status = 0;
    addrinfo* result = nullptr;
};

// Owns the list that lookUp() hands over, so that each early return in open() frees it.
struct AddressList
{
    addrinfo* list = nullptr;
    ~AddressList()
    {
        if (list)
            ::freeaddrinfo(list);
    }
};

// 0, or the getaddrinfo() status; EAI_AGAIN when the look-up did not end in time.
int lookUp(const QByteArray& host, const QByteArray& service, int msecs, AddressList* out)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_ADDRCONFIG leaves out address families this computer has no address for; AI_NUMERICSERV
    // says the service is a plain number, which needs no look-up.
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    if (isAddress(QString::fromUtf8(host), false)) {
        // An address is not looked up anywhere: no thread needed.
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        return ::getaddrinfo(host.constData(), service.constData(), &hints, &out->list);
    }
    auto lookup = std::make_shared<Lookup>();
    // The thread may outlive the caller, so it captures copies and a share of the Lookup;
    // whichever side ends last frees that.
    std::thread([lookup, host, service, hints] {
        addrinfo* result = nullptr;
        const int status = ::getaddrinfo(host.constData(), service.constData(), &hints, &result);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        if (lookup->abandoned) {
            if (result)
                ::freeaddrinfo(result);
            return;
        }
        lookup->status = status;
        lookup->result = result;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, std::chrono::milliseconds(msecs), [&] { return lookup->finished; })) {
        // Still under the mutex: the thread either finished before this, and the wait succeeded,
        // or it will find the flag set.
        lookup->abandoned = true;
        return EAI_AGAIN;
    }
    out->list = lookup->result;
    return lookup->status;
}

void tuneSocket(int fd)
{
    const int on = 1;
    // Commands are a few bytes, answered at once: never hold them back.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &KeepIdleSecs, sizeof KeepIdleSecs);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &KeepIntervalSecs, sizeof KeepIntervalSecs);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &KeepCount, sizeof KeepCount);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &UserTimeoutMsecs, sizeof UserTimeoutMsecs);
}

// Starts a connection and waits for it; 0 or the errno it ended with (ETIMEDOUT when the
// time ran out).
int connectWithin(int fd, const sockaddr* address, socklen_t length, int msecs)
{
    if (::connect(fd, address, length) == 0)
        return 0;
    // The socket is non-blocking, so EINPROGRESS is the normal answer and the outcome is awaited
    // with poll().
    if (errno != EINPROGRESS)
        return errno;
    pollfd p{fd, POLLOUT, 0};
    int n;
    do
        n = ::poll(&p, 1, msecs);
    while (n < 0 && errno == EINTR);
    if (n == 0)
        return ETIMEDOUT;
    // A refused connection wakes poll() just as an accepted one does. SO_ERROR tells them apart: 0
    // means connected, anything else is the errno of the attempt.
    int error = 0;
    socklen_t size = sizeof error;
    if (n < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

// The options handle() agrees to when the server asks; others get WONT or DONT.
bool isTelnetOption(quint8 option)
{
    return option == Binary || option == SuppressGoAhead || option == ComPort;
}

} // namespace

bool isNetworkPortName(const QString& name)
{
    return name.startsWith(Scheme, Qt::CaseInsensitive);
}

bool parseNetworkPortName(const QString& name, NetworkPortName* parsed, QString* why)
{
    // Lets each check below give its reason and return in one step; `why` may be null.
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!isNetworkPortName(name))
        return fail(tr("it does not start with rfc2217://"));
    QString rest = name.mid(Scheme.size());
    // One closing slash is accepted. A second one would stay in the port text and fail the number
    // test.
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    QString host;
    QString port;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0 || rest.mid(close + 1, 1) != QLatin1String(":"))
            return fail(tr("an IPv6 address goes in brackets, followed by a colon and the port"));
        // For "[::1]:3333" the bracket closes at index 4: the host is the 3 characters from index
        // 1, "::1", and the port starts at index 6.
        host = rest.mid(1, close - 1);
        port = rest.mid(close + 2);
        if (!isAddress(host, true))
            return fail(tr("%1 is not an IPv6 address").arg(host));
    } else {
        // The last colon is the one before the port. "::1:3333" splits into "::1" and "3333", and
        // the colons left in the host then bring up the hint about brackets.
        const int colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return fail(tr("the port number is missing (rfc2217://HOST:PORT)"));
        host = rest.left(colon);
        port = rest.mid(colon + 1);
        if (host.contains(QLatin1Char(':')))
            return fail(tr("an IPv6 address goes in brackets: rfc2217://[ADDRESS]:PORT"));
    }
    if (host.isEmpty())
        return fail(tr("the host is missing (rfc2217://HOST:PORT)"));
    // isAddress() ignored the zone, so this loop is what checks its characters. A colon can only
    // come from a bracketed address here.
    for (const QChar c : host) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')
              || c == QLatin1Char(':') || c == QLatin1Char('%')))
            return fail(tr("%1 is not a host name or address").arg(host));
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // toUInt() would also take a sign, as in "+80"; the digit test keeps such text out.
    if (port.isEmpty() || !ok || number == 0 || number > 65535
        || !std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); }))
        return fail(tr("%1 is not a port number from 1 to 65535").arg(port.isEmpty() ? tr("nothing") : port));
    // Written only after all checks have passed, so a failure leaves the caller's value as it was.
    // Null just tests the name.
    if (parsed)
        *parsed = {host, quint16(number)};
    return true;
}

QString networkPortName(const QString& host, quint16 port)
{
    const bool v6 = host.contains(QLatin1Char(':'));
    return QStringLiteral("rfc2217://%1%2%3:%4")
        .arg(v6 ? QStringLiteral("[") : QString(), host, v6 ? QStringLiteral("]") : QString())
        .arg(port);
}

// The buffer gets its full size here and keeps it. With an empty one recv() would return 0, which
// takeIn() understands as the server closing the connection.
NetworkStream::NetworkStream()
    : m_raw(RawChunk)
{
}

NetworkStream::~NetworkStream()
{
    // This closes the epoll set only; the wake descriptor in it remains the caller's to close.
    if (m_readable >= 0)
        ::close(m_readable);
    if (m_socket >= 0) {
        // A port server lets go of its serial port only once the connection has ended on its
        // side too: wait briefly for that, so that the next connection finds the port free.
        if (!m_lost && ::shutdown(m_socket, SHUT_WR) == 0) {
            QElapsedTimer clock;
            clock.start();
            char discard[4096];
            // What the server still sends is read and dropped until recv() returns 0, which is its
            // end of the connection. The time is worked out anew from the clock each round, so 250
            // ms is the limit for the whole wait and not for each chunk.
            for (int left = CloseWaitMsecs; left > 0; left = remaining(clock, CloseWaitMsecs)) {
                pollfd fd{m_socket, POLLIN, 0};
                if (::poll(&fd, 1, left) <= 0)
                    break;
                const ssize_t n = ::recv(m_socket, discard, sizeof discard, 0);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                    break;
            }
        }
        ::close(m_socket);
    }
}

// Returns false so that callers can write "return fail(...)". Setting m_socket to -1 keeps the
// destructor from closing the same descriptor number again.
bool NetworkStream::fail(PortOpenFailure failure, const QString& why)
{
    m_failure = failure;
    m_error = why;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    return false;
}

bool NetworkStream::open(const QString& name, int budgetMsecs)
{
    // One clock runs through the look-up, the connection attempts and the wait for the option. If
    // the look-up takes 1200 of 3000 ms, 1800 are left for the rest.
    QElapsedTimer clock;
    clock.start();
    NetworkPortName target;
    QString why;
    if (!parseNetworkPortName(name, &target, &why))
        return fail(PortOpenFailure::BadAddress, why);

    AddressList addresses;
    const int status = lookUp(target.host.toUtf8(), QByteArray::number(target.port), budgetMsecs, &addresses);
    if (status == EAI_AGAIN)
        return fail(PortOpenFailure::HostNotFound, tr("the name %1 could not be looked up in time").arg(target.host));
    if (status != 0 || !addresses.list)
        return fail(PortOpenFailure::HostNotFound, QString::fromLocal8Bit(::gai_strerror(status)));

    // Every address the name has, in the order given; the most telling failure is kept.
    int error = ETIMEDOUT;
    for (const addrinfo* a = addresses.list; a; a = a->ai_next) {
        const int left = remaining(clock, budgetMsecs);
        if (left <= 0)
            break;
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        const int result = connectWithin(fd, a->ai_addr, a->ai_addrlen, left);
        if (result == 0) {
            m_socket = fd;
            break;
        }
        ::close(fd);
        // ETIMEDOUT is also the starting value, so the first other failure replaces it, and after
        // that only a refusal does. "No route" followed by "refused" ends as refused; "refused"
        // followed by a time-out stays refused.
        if (error == ETIMEDOUT || result == ECONNREFUSED)
            error = result;
    }
    if (m_socket < 0) {
        switch (error) {
        case ECONNREFUSED:
            return fail(PortOpenFailure::Refused, QString::fromLocal8Bit(std::strerror(error)));
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
            return fail(PortOpenFailure::NoRoute, QString::fromLocal8Bit(std::strerror(error)));
        case ETIMEDOUT:
            return fail(PortOpenFailure::NoAnswer, QString::fromLocal8Bit(std::strerror(error)));
        default:
            return fail(PortOpenFailure::Other, QString::fromLocal8Bit(std::strerror(error)));
        }
    }
    tuneSocket(m_socket);

    m_readable = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    // EPOLLRDHUP wakes the wait when the server closes its side. The set is level-triggered, so
    // bytes that one recv() leaves behind wake the next wait again.
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = m_socket;
    if (m_readable < 0 || ::epoll_ctl(m_readable, EPOLL_CTL_ADD, m_socket, &event) != 0)
        return fail(PortOpenFailure::Other, QString::fromLocal8Bit(std::strerror(errno)));

    // We offer the Com Port option and a clean 8-bit line both ways.
    QByteArray offer;
    for (quint8 option : {ComPort, Binary, SuppressGoAhead}) {
        offer += negotiation(WILL, option);
        // Noted as said right away: handle() replies only to a change, so the server's DO counts
        // as consent and draws no second WILL. Without this the two ends could go on confirming
        // each other.
        m_weWill.set(option);
    }
    for (quint8 option : {Binary, SuppressGoAhead}) {
        offer += negotiation(DO, option);
        m_weDo.set(option);
    }
    if (!sendRaw(offer))
        return fail(PortOpenFailure::NotComPortServer, m_error);
    // handle() sets the flags while takeIn() runs, so takeIn()'s own result is not needed. Refusal
    // is tested before loss and loss before time, which lets the most exact reason win when
    // several hold.
    while (!m_comPortAgreed) {
        const int left = remaining(clock, budgetMsecs);
        if (m_comPortRefused)
            return fail(PortOpenFailure::NotComPortServer, tr("the server refused the Com Port option"));
        if (m_lost)
            return turnedAway();
        if (left <= 0)
            return fail(PortOpenFailure::NotComPortServer, tr("the server did not offer the Com Port option"));
        takeIn(left);
    }
    // The notices of line and modem state changes mean nothing to the camera's line.
    sendRaw(comPort(SetLineStateMask, quint8(0)) + comPort(SetModemStateMask, quint8(0)));
    // A server whose port is taken agrees to the option and then says so and hangs up;
    // asking for the rate (0 asks without changing it) shows which one this is.
    request(SetBaudRate, bigEndian32(0), true);
    if (m_lost)
        return turnedAway();
    // This is 0 when the server did not answer the question. setBaudRate() accepts only positive
    // rates, so its "no change" test cannot match then and the first rate does go out.
    m_baud = m_confirmedBaud;
    m_data.remove(0, m_dataPos);
    m_dataPos = 0;
    m_error.clear();
    return true;
}

// Ends open() after a hang-up. Text from the server arrives as ordinary line bytes, so it is still
// in m_data; it is folded into one line and cut to 80 characters to fit a message.
bool NetworkStream::turnedAway()
{
    // What the server said before it hung up, if it said anything ("Port already in use").
    const QString said = QString::fromUtf8(m_data.mid(m_dataPos)).simplified().left(80);
    return fail(PortOpenFailure::ServerBusy, said.isEmpty() ? tr("it closed the connection") : said);
}

// Sends the bytes exactly as given: the caller has escaped them or built a command. True means the
// system took all of them, not that the server has them.
bool NetworkStream::sendRaw(const QByteArray& bytes)
{
    if (m_socket < 0 || m_lost)
        return false;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    QElapsedTimer clock;
    clock.start();
    while (left > 0) {
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error; the SIGPIPE signal would end
        // the process by default. send() may take a part only: if 6 of 10 bytes go, the next round
        // sends 4 from p + 6.
        const ssize_t n = ::send(m_socket, p, size_t(left), MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            const int wait = remaining(clock, WriteTimeoutMsecs);
            pollfd fd{m_socket, POLLOUT, 0};
            if (wait > 0 && ::poll(&fd, 1, wait) >= 0 && !(fd.revents & (POLLERR | POLLHUP)))
                continue;
            // The send buffer stayed full for the whole time allowed. This fails the call but does
            // not count as a lost connection, so m_lost stays false.
            if (wait <= 0) {
                m_error = tr("the network did not take the data in time");
                return false;
            }
        }
        lose(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EPIPE)));
        return false;
    }
    return true;
}

// Keeps the first reason, since later errors tend to follow from it. The socket stays open here;
// fail() or the destructor closes it.
void NetworkStream::lose(const QString& why)
{
    if (!m_lost)
        m_error = tr("the network connection was lost: %1").arg(why);
    m_lost = true;
}

bool NetworkStream::takeIn(int msecs)
{
    if (m_socket < 0 || m_lost)
        return false;
    epoll_event events[2] = {};
    int n;
    do
        n = ::epoll_wait(m_readable, events, 2, msecs);
    while (n < 0 && errno == EINTR);
    bool readable = false;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.fd == m_wake) {
            // Reading takes the wake-up off the descriptor. Left there, it would end each later
            // wait at once.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof count);
        } else {
            readable = true;
        }
    }
    // A wake-up alone ends the wait with false. One that comes together with socket data does not:
    // the data is taken in first.
    if (!readable)
        return false;
    ssize_t got;
    do
        got = ::recv(m_socket, m_raw.data(), m_raw.size(), MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    if (got == 0) {
        lose(tr("the server closed it"));
        return false;
    }
    if (got < 0) {
        // EAGAIN only means there was nothing to read after all; other errors end the connection.
        if (errno != EAGAIN)
            lose(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Acknowledge at once, not up to 40 ms later: a server that holds back small writes until
    // the last one is acknowledged (ser2net does) would otherwise keep every answer waiting
    // that long. Linux forgets this after a while, so it is said again after each read.
    const int on = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    // Emptied only when all of it has been read. Until then read() just moves m_dataPos on, which
    // saves shifting the remaining bytes at each call.
    if (m_dataPos == m_data.size()) {
        m_data.resize(0);
        m_dataPos = 0;
    }
    m_commands.clear();
    m_decoder.decode(QByteArrayView(m_raw.data(), got), m_data, m_commands);
    // handle() must not call takeIn(), nor request() with a wait: that would clear m_commands
    // while this loop walks through it.
    for (const Command& command : m_commands)
        handle(command);
    return true;
}

void NetworkStream::handle(const Command& command)
{
    const quint8 option = command.option;
    switch (command.verb) {
    case DO:
        if (option == ComPort)
            m_comPortAgreed = true;
        // A DO for an option already offered is the server's consent and needs no reply. A refusal
        // is not remembered, so asking again brings another WONT.
        if (!m_weWill.test(option)) {
            const bool agree = isTelnetOption(option);
            sendRaw(negotiation(agree ? WILL : WONT, option));
            if (agree)
                m_weWill.set(option);
        }
        break;
    case DONT:
        if (option == ComPort)
            m_comPortRefused = true;
        if (m_weWill.test(option)) {
            m_weWill.reset(option);
            sendRaw(negotiation(WONT, option));
        }
        break;
    case WILL:
        if (!m_weDo.test(option)) {
            const bool agree = isTelnetOption(option);
            sendRaw(negotiation(agree ? DO : DONT, option));
            if (agree)
                m_weDo.set(option);
        }
        break;
    case WONT:
        if (m_weDo.test(option)) {
            m_weDo.reset(option);
            sendRaw(negotiation(DONT, option));
        }
        break;
    case SB:
        if (option == ComPort && !command.body.isEmpty()) {
            const quint8 sub = quint8(command.body[0]);
            // An answer carries the request's own code plus ServerOffset; taking that off gives
            // the bit request() waits for. Lower codes are not answers and are ignored.
            if (sub >= ServerOffset) {
                m_answered.set(sub - ServerOffset);
                // One code byte and four rate bytes make 5: the rate bytes 00 00 25 80 are 9600. A
                // shorter answer still ends the wait but leaves m_confirmedBaud alone.
                if (sub == SetBaudRate + ServerOffset && command.body.size() >= 5)
                    m_confirmedBaud = qint32(readBigEndian32(QByteArrayView(command.body).sliced(1)));
            }
        }
        break;
    }
}

bool NetworkStream::request(quint8 subCommand, const QByteArray& value, bool awaitAnswer)
{
    // Cleared before sending, or the answer to an earlier request of this kind would end the wait
    // at once.
    m_answered.reset(subCommand);
    if (!sendRaw(comPort(subCommand, value)))
        return false;
    if (!awaitAnswer || m_silent.test(subCommand))
        return true;
    QElapsedTimer clock;
    clock.start();
    while (!m_answered.test(subCommand)) {
        const int left = remaining(clock, AnswerWaitMsecs);
        if (m_lost)
            return false;
        if (left <= 0) {
            // Silence costs one full wait: the bit makes later requests of this kind return right
            // after sending, and this one still counts as a success. Line bytes that arrive
            // meanwhile are kept in m_data.
            m_silent.set(subCommand);
            break;
        }
        takeIn(left);
    }
    return true;
}

// True means the request was sent, not that the server carried it out. The same goes for the three
// setters that follow.
bool NetworkStream::setDataSize(int bits)
{
    return request(SetDataSize, QByteArray(1, char(bits)), false);
}

bool NetworkStream::setParity(quint8 parity)
{
    return request(SetParity, QByteArray(1, char(parity)), false);
}

bool NetworkStream::setStopSize(quint8 stopSize)
{
    return request(SetStopSize, QByteArray(1, char(stopSize)), false);
}

bool NetworkStream::setControl(quint8 control)
{
    return request(SetControl, QByteArray(1, char(control)), false);
}

bool NetworkStream::setBaudRate(qint32 baud)
{
    // On the wire a rate of 0 is the question open() asks, so it cannot be set as a rate.
    if (baud <= 0)
        return false;
    if (baud == m_baud)
        return !m_lost;
    // Waiting for the answer keeps the bytes written next from reaching the far port
    // before its new rate does.
    if (!request(SetBaudRate, bigEndian32(quint32(baud)), true))
        return false;
    // The rate asked for, which the next call is compared with. The server's answer is kept apart
    // in m_confirmedBaud and may differ.
    m_baud = baud;
    return true;
}

qint64 NetworkStream::bytesAvailable()
{
    return m_data.size() - m_dataPos;
}

qint64 NetworkStream::bytesWaiting()
{
    int queued = 0;
    if (m_socket >= 0 && ::ioctl(m_socket, FIONREAD, &queued) != 0)
        queued = 0;
    // The system's count is of raw bytes, Telnet commands and escapes included, so the sum can be
    // more than read() will deliver.
    return bytesAvailable() + queued;
}

bool NetworkStream::waitForReadyRead(int msecs)
{
    QElapsedTimer clock;
    clock.start();
    // Telnet commands alone bring no data: keep waiting for the rest of the time.
    while (bytesAvailable() == 0) {
        if (!takeIn(remaining(clock, msecs)))
            return false;
        // takeIn() also returns true for commands alone. Without this test a steady run of them
        // would keep the loop going after the time is up.
        if (bytesAvailable() == 0 && clock.elapsed() >= msecs)
            return false;
    }
    return true;
}

qint64 NetworkStream::read(char* data, qint64 maxSize)
{
    // Never touches the socket: takeIn() fills m_data, so a caller has to wait for data before
    // there is any to read.
    const qint64 n = std::min<qint64>(maxSize, bytesAvailable());
    // Bytes taken in before the connection was lost are still handed out; -1 comes after the last
    // of them.
    if (n <= 0)
        return m_lost ? -1 : 0;
    std::memcpy(data, m_data.constData() + m_dataPos, size_t(n));
    m_dataPos += n;
    return n;
}

qint64 NetworkStream::write(const char* data, qint64 size)
{
    if (size <= 0)
        return 0;
    // Telnet doubles the byte 255, so 3 bytes with one 255 among them travel as 4. The caller
    // still gets 3, its own count.
    return sendRaw(escape(QByteArrayView(data, size))) ? size : -1;
}

bool NetworkStream::flush()
{
    // Bytes this end has already taken in stay in m_data, and read() still returns them.
    return request(PurgeData, QByteArray(1, char(PurgeReceive)), false);
}

bool NetworkStream::setWakeDescriptor(int fd)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    // Needs open() to have made the epoll set; before that m_readable is -1 and the call fails.
    // takeIn() reads 8 bytes per wake-up, which suits an eventfd.
    if (m_readable < 0 || fd < 0 || ::epoll_ctl(m_readable, EPOLL_CTL_ADD, fd, &event) != 0)
        return false;
    m_wake = fd;
    return true;
}

bool NetworkStream::checkLine()
{
    if (m_socket >= 0 && !m_lost) {
        // Looks without waiting and without reading. Waiting data is not asked about, so it does
        // not show up here, while poll() reports POLLERR and POLLHUP unasked.
        pollfd p{m_socket, POLLRDHUP, 0};
        if (::poll(&p, 1, 0) > 0) {
            if (p.revents & (POLLERR | POLLHUP)) {
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size);
                // With no pending error strerror(0) would give a text that means success, so
                // ECONNRESET takes its place.
                lose(QString::fromLocal8Bit(std::strerror(error ? error : ECONNRESET)));
            } else if (p.revents & POLLRDHUP) {
                lose(tr("the server closed it"));
            }
        }
    }
    return m_lost;
}

} // namespace tarsic4
