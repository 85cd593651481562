// The network side of the simulated camera: an RFC 2217 server bridging one client at a time
// to the camera's pseudo-terminal.
#include "simnet.h"

#include "rfc2217.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

using namespace tarsic4::rfc2217;
using namespace tarsic4::rfc2217::telnet;

namespace {

// A peer that takes nothing for this long is dropped, so a stuck client cannot stall the
// camera's line.
constexpr int WriteTimeoutMs = 2000;
constexpr size_t Chunk = 16384;
const char ServerName[] = "tarsic4-sim";

// Reads errno, so it must be called before anything else that may change it.
QString systemError(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

struct Rate {
    qint32 baud;
    speed_t speed;
};
// Used in both directions, by currentBaud() and setBaud(); a rate that is not listed can neither
// be set nor reported.
constexpr Rate Rates[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
                          {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
                          {230400, B230400}, {460800, B460800}, {921600, B921600}};

// The output speed stands for both directions, as setBaud() sets them alike. 0 means the settings
// could not be read or the speed is not in the table.
qint32 currentBaud(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return 0;
    for (const Rate& r : Rates) {
        if (r.speed == ::cfgetospeed(&tio))
            return r.baud;
    }
    return 0;
}

// False for a rate outside the table, with the terminal left as it was.
bool setBaud(int fd, qint32 baud)
{
    for (const Rate& r : Rates) {
        if (r.baud != baud)
            continue;
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0)
            return false;
        ::cfsetispeed(&tio, r.speed);
        ::cfsetospeed(&tio, r.speed);
        // What was written before goes out at the old rate.
        return ::tcsetattr(fd, TCSADRAIN, &tio) == 0;
    }
    return false;
}

// Writes all of the data or returns false, in which case part of it may already be out. Both kinds
// of descriptor are non-blocking, so a full buffer shows as EAGAIN and is waited for here. The
// timeout starts anew at each wait: a slow peer that keeps taking bytes is not dropped.
bool writeAll(int fd, const char* data, qsizetype size, bool socket)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // could end the whole process.
        const ssize_t n = socket ? ::send(fd, data, size_t(size), MSG_NOSIGNAL) : ::write(fd, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, WriteTimeoutMs) > 0 && !(p.revents & (POLLERR | POLLHUP)))
                continue;
        }
        return false;
    }
    return true;
}

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// One client and the terminal opened for it.
class Session
{
public:
    // Takes over both descriptors and closes them at the end. The telnet options are offered at
    // once and marked as agreed before the client has answered, so that handle() stays silent when
    // the client's consent comes in.
    Session(int socket, int terminal)
        : m_socket(socket)
        , m_terminal(terminal)
    {
        QByteArray offer;
        for (quint8 option : {Binary, SuppressGoAhead}) {
            offer += negotiation(WILL, option);
            m_weWill[option] = true;
        }
        for (quint8 option : {ComPort, Binary, SuppressGoAhead}) {
            offer += negotiation(DO, option);
            m_weDo[option] = true;
        }
        m_ok = send(offer);
    }
    ~Session()
    {
        ::close(m_socket);
        ::close(m_terminal);
    }

    int socket() const { return m_socket; }
    int terminal() const { return m_terminal; }
    bool ok() const { return m_ok; }
    // The client closed its end, whether or not that was read yet.
    bool hungUp() const
    {
        // Peeking leaves a waiting byte for fromClient(). Only a result of 0, the end of the
        // stream, counts; an idle connection gives -1.
        char byte;
        return ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    // The client's bytes: data to the terminal, requests applied in their place among them.
    void fromClient()
    {
        char buffer[Chunk];
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
        // 0 is the client's orderly end. EAGAIN and EINTR only mean that there is nothing to read
        // now, so the session goes on.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            m_ok = false;
            return;
        }
        if (n < 0)
            return;
        QByteArray data;
        std::vector<Command> commands;
        m_decoder.decode(QByteArrayView(buffer, n), data, commands);
        qsizetype done = 0;
        for (const Command& command : commands) {
            // command.at is the position in the decoded data where the command stood. For "AB", a
            // rate request and "CD" it is 2: AB is written, the rate changes, then CD is written.
            // Writing all the data first would send AB and CD at the same rate.
            if (command.at > done && !writeAll(m_terminal, data.constData() + done, command.at - done, false))
                m_ok = false;
            done = command.at;
            handle(command);
        }
        if (data.size() > done && !writeAll(m_terminal, data.constData() + done, data.size() - done, false))
            m_ok = false;
    }

    // The camera's bytes to the client. False once the terminal hung up.
    void fromTerminal()
    {
        char buffer[Chunk];
        const ssize_t n = ::read(m_terminal, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // Unlike in fromClient(), the end of the stream and a real error are handled alike: m_ok
        // goes false and serve() drops the client.
        if (n <= 0) {
            m_ok = false; // the camera hung up: so does the server
            return;
        }
        // A data byte of 255 would look like the start of a telnet command to the client, so the
        // bytes are escaped first.
        if (!send(escape(QByteArrayView(buffer, n))))
            m_ok = false;
    }

private:
    bool send(const QByteArray& bytes) { return writeAll(m_socket, bytes.constData(), bytes.size(), true); }

    // The reply carries the request's own code raised by ServerOffset, which is how the client
    // tells the two apart.
    void answer(quint8 subCommand, const QByteArray& value)
    {
        if (!send(comPort(quint8(subCommand + ServerOffset), value)))
            m_ok = false;
    }

    // Answers one telnet command. WILL and DO get an answer only while the option is not yet
    // agreed; answering every one could keep both sides confirming each other for ever. WONT and
    // DONT change nothing here. What remains are subnegotiations, of which only those for the
    // serial port are acted on.
    void handle(const Command& command)
    {
        const quint8 option = command.option;
        const bool known = option == ComPort || option == Binary || option == SuppressGoAhead;
        switch (command.verb) {
        case WILL:
            if (!m_weDo[option]) {
                m_weDo[option] = known;
                send(negotiation(known ? DO : DONT, option));
            }
            return;
        case DO:
            if (!m_weWill[option]) {
                // The serial port option is asked of the client but never offered by this side, so
                // DO for it is answered with WONT.
                m_weWill[option] = known && option != ComPort;
                send(negotiation(m_weWill[option] ? WILL : WONT, option));
            }
            return;
        case WONT:
        case DONT:
            return;
        case SB:
            break;
        default:
            return;
        }
        if (option != ComPort || command.body.isEmpty())
            return;
        const quint8 sub = quint8(command.body[0]);
        const QByteArray value = command.body.mid(1);
        switch (sub) {
        case Signature:
            answer(sub, QByteArray(ServerName));
            break;
        case SetBaudRate: {
            // A request for 0 asks for the current rate and sets nothing. The answer is read back
            // from the terminal in either case: after a request for 14400, which the table lacks,
            // the client is told the rate that still holds.
            const qint32 asked = qint32(readBigEndian32(value));
            if (asked > 0)
                setBaud(m_terminal, asked);
            answer(sub, bigEndian32(quint32(currentBaud(m_terminal))));
            break;
        }
        case SetDataSize:
        case SetParity:
        case SetStopSize:
            // A pseudo-terminal carries bytes whatever the format: 8N1 is what it has.
            answer(sub, QByteArray(1, char(sub == SetDataSize ? 8 : 1)));
            break;
        case SetControl:
        case SetLineStateMask:
        case SetModemStateMask:
            // The first byte of the request is echoed as accepted; nothing is changed on the
            // terminal.
            answer(sub, value.left(1));
            break;
        case PurgeData:
            if (!value.isEmpty()) {
                // Receive and transmit are seen from this side of the terminal: received bytes
                // come from the camera, transmitted ones from the client. Bytes already passed to
                // the socket are out of reach.
                const quint8 what = quint8(value[0]);
                if (what == PurgeReceive || what == PurgeBoth)
                    ::tcflush(m_terminal, TCIFLUSH);
                if (what == PurgeTransmit || what == PurgeBoth)
                    ::tcflush(m_terminal, TCOFLUSH);
            }
            answer(sub, value.left(1));
            break;
        default:
            break; // notices and flow control mean nothing here
        }
    }

    int m_socket;
    int m_terminal;
    // Once false it stays false; serve() checks it after each round of reading and then ends the
    // session.
    bool m_ok = true;
    // Lives as long as the session, because a telnet sequence may be split between two reads.
    Decoder m_decoder;
    // Both tables are indexed by the option byte, so 256 entries cover every value.
    bool m_weWill[256] = {};
    bool m_weDo[256] = {};
};

} // namespace

NetSimulator::NetSimulator(const NetOptions& options)
    : m_options(options)
    , m_camera(options.pty)
{
}

NetSimulator::~NetSimulator()
{
    // The thread uses the members and must have ended before they go; destroying a joinable
    // std::thread would also terminate the program.
    stop();
}

QString NetSimulator::address() const
{
    // A colon marks an IPv6 host, which needs brackets to keep its colons apart from the one
    // before the port.
    const bool v6 = m_options.host.contains(QLatin1Char(':'));
    return QStringLiteral("rfc2217://%1%2%3:%4")
        .arg(v6 ? QStringLiteral("[") : QString(), m_options.host, v6 ? QStringLiteral("]") : QString())
        .arg(m_port);
}

// Brings things up in the order they depend on each other: the camera, the listening socket, the
// port number, the stop pipe and last the thread, which uses all of these.
bool NetSimulator::start(QString* error)
{
    const auto fail = [&](const QString& why) {
        closeFds();
        m_camera.stop();
        if (error)
            *error = why;
        return false;
    };
    if (isRunning())
        return fail(QStringLiteral("the simulator is already running"));
    // The camera gets the error pointer to report its own reason, and no socket or pipe has been
    // opened at this point.
    if (!m_camera.start(error))
        return false;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray host = m_options.host.toUtf8();
    const QByteArray service = QByteArray::number(m_options.port);
    // Without a host name, AI_PASSIVE makes the lookup return the wildcard address, so the server
    // listens on all interfaces.
    const int status = ::getaddrinfo(host.isEmpty() ? nullptr : host.constData(), service.constData(), &hints, &found);
    if (status != 0)
        return fail(QStringLiteral("cannot listen on %1: %2").arg(m_options.host, QString::fromLocal8Bit(::gai_strerror(status))));
    QString why;
    // A name may resolve to several addresses: the first that can be bound is used, and if none
    // can, the reason of the last attempt is reported.
    for (const addrinfo* a = found; a && m_listener < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        const int on = 1;
        if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
            && ::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
            m_listener = fd;
            break;
        }
        // Composed before the close below, which could overwrite errno.
        why = systemError(QStringLiteral("cannot listen on %1 port %2").arg(m_options.host).arg(m_options.port));
        if (fd >= 0)
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_listener < 0)
        return fail(why);
    // With port 0 the system picks one, so the real number is asked for after binding. It comes in
    // network byte order.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
        m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                   : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    if (::pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(systemError(QStringLiteral("cannot make the stop pipe")));
    // Started last, since serve() reads the descriptors and the camera's path without any lock.
    m_thread = std::thread([this] { serve(); });
    return true;
}

// The order matters: wake the thread, wait for it, and only then close the descriptors it polls.
// The camera stops last, after the session has closed its terminal. Without a running thread only
// the cleanup is done.
void NetSimulator::stop()
{
    if (m_thread.joinable()) {
        const char byte = 1;
        while (::write(m_stopPipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    closeFds();
    m_camera.stop();
}

void NetSimulator::closeFds()
{
    for (int* fd : {&m_listener, &m_stopPipe[0], &m_stopPipe[1]}) {
        // The reset to -1 makes a second call harmless and lets start() see that there is no
        // listener yet.
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// The thread's loop: one poll without a timeout waits for the stop pipe, the listener, the client
// and the terminal. The session belongs to this function alone, so every return closes the client
// and its terminal.
void NetSimulator::serve()
{
    std::unique_ptr<Session> session;
    const QByteArray terminal = m_camera.devicePath().toLocal8Bit();
    for (;;) {
        // poll() skips negative descriptors and reports no events for them, so without a session
        // the last two entries stay quiet.
        pollfd fds[4] = {{m_stopPipe[0], POLLIN, 0}, {m_listener, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (session) {
            fds[2].fd = session->socket();
            fds[3].fd = session->terminal();
        }
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN)
            return;
        // The old client's goodbye first: a host that closes and connects again at once
        // must find the camera free.
        if (session && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)))
            session->fromTerminal();
        // ok() is asked again because fromTerminal() may just have ended the session.
        if (session && session->ok() && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            session->fromClient();
        if (session && !session->ok())
            session.reset();
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            // The old client may have closed after poll() returned, so its socket is checked once
            // more before the new one is refused.
            if (client >= 0 && session && session->hungUp())
                session.reset();
            if (client >= 0 && session) {
                ++m_turnedAway;
                ::close(client);
            } else if (client >= 0) {
                // Sends short replies at once instead of holding them back to be joined with later
                // bytes.
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                // Opened anew for each client, as a server opens the camera's port: closing
                // it tells the camera that nobody listens.
                const int fd = ::open(terminal.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
                if (fd < 0 || !setNonBlocking(fd)) {
                    if (fd >= 0)
                        ::close(fd);
                    ::close(client);
                } else {
                    // Raw mode keeps the terminal from echoing, translating line ends or waiting
                    // for whole lines, so the bytes pass unchanged.
                    termios tio{};
                    if (::tcgetattr(fd, &tio) == 0) {
                        ::cfmakeraw(&tio);
                        tio.c_cflag |= CLOCAL | CREAD;
                        ::tcsetattr(fd, TCSANOW, &tio);
                    }
                    // From here the session owns both descriptors; they are first polled in the
                    // next round.
                    session = std::make_unique<Session>(client, fd);
                }
            }
        }
    }
}

} // namespace sim
