// A camera on another computer: the Telnet framing, the network port's names and failures,
// and the whole library over the real ser2net and over tarsic4-sim's own server.
#include "networkstream.h"
#include "rfc2217.h"
#include "networkcamera.h"
#include "testsupport.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace rfc2217;
using namespace rfc2217::telnet;

Q_DECLARE_METATYPE(PortOpenFailure)
Q_DECLARE_METATYPE(rfc2217::Command)

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A listening loopback socket; the port is the kernel's pick.
int listenOnLoopback(quint16* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// A server that says what it is told to, answers nothing, and keeps what it hears.
class ScriptedServer
{
public:
    // `greeting` is sent on accepting; then the connection is closed when `hangUp`, else kept
    // (and anything arriving recorded) until the server goes.
    ScriptedServer(const QByteArray& greeting, bool hangUp)
    {
        m_listener = listenOnLoopback(&m_port);
        ::pipe(m_stop);
        m_thread = std::thread([=] { serve(greeting, hangUp); });
    }
    ~ScriptedServer()
    {
        ::write(m_stop[1], "x", 1);
        m_thread.join();
        for (int fd : {m_listener, m_stop[0], m_stop[1]})
            ::close(fd);
    }
    QString address() const { return networkPortName(QStringLiteral("127.0.0.1"), m_port); }
    // What came from the client; only once it went quiet.
    QByteArray heard()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_heard;
    }
    void send(const QByteArray& data) { ::send(m_client.load(), data.constData(), size_t(data.size()), MSG_NOSIGNAL); }

private:
    void serve(const QByteArray& greeting, bool hangUp)
    {
        pollfd p[2] = {{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0 || (p[0].revents & POLLIN))
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::send(client, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL);
        if (hangUp) {
            ::close(client);
            return;
        }
        m_client = client;
        for (;;) {
            pollfd q[2] = {{m_stop[0], POLLIN, 0}, {client, POLLIN, 0}};
            if (::poll(q, 2, -1) <= 0 || (q[0].revents & POLLIN))
                break;
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_heard.append(buffer, n);
        }
        ::close(client);
    }

    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<int> m_client{-1};
    std::mutex m_mutex;
    QByteArray m_heard;
    std::thread m_thread;
};

// What a Telnet server such as ser2net sends first: the Com Port option, and 8-bit data
// both ways.
QByteArray serverGreeting()
{
    return negotiation(DO, ComPort) + negotiation(WILL, Binary) + negotiation(DO, Binary)
        + negotiation(WILL, SuppressGoAhead) + negotiation(DO, SuppressGoAhead);
}

std::vector<uint16_t> fetchFrame(int* result)
{
    std::vector<uint16_t> frame(640 * 480);
    *result = Tarsic.sendFrame(0, 0, frame.data(), 640, 0, 480, 0);
    return frame;
}

} // namespace

Q_DECLARE_METATYPE(Server)

class NetworkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void cleanup();

    void telnetFraming_data();
    void telnetFraming();
    void portNames_data();
    void portNames();
    void connectFailures_data();
    void connectFailures();
    void requestsGoInOrderWithTheBytes();

    void connectAtEachVersion_data();
    void connectAtEachVersion();
    void frameStreamAndCard_data();
    void frameStreamAndCard();
    void serverGoneMidFrame_data();
    void serverGoneMidFrame();
    void serverGoneWhileIdle_data();
    void serverGoneWhileIdle();

private:
    void addServers();
};

void NetworkTest::cleanup()
{
    Tarsic.end();
    Tarlink.close();
}

void NetworkTest::telnetFraming_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<Command>>("commands");
    QTest::newRow("plain bytes") << QByteArray("SF 0 0\r") << QByteArray("SF 0 0\r") << QList<Command>{};
    QTest::newRow("an escaped IAC is one data byte")
        << bytes({'a', IAC, IAC, 'b'}) << bytes({'a', IAC, 'b'}) << QList<Command>{};
    QTest::newRow("negotiations between the bytes")
        << bytes({'a', IAC, DO, ComPort, 'b', IAC, WONT, 1}) << QByteArray("ab")
        << QList<Command>{{DO, ComPort, {}, 1}, {WONT, 1, {}, 2}};
    QTest::newRow("a rate answer with an IAC in its value")
        << bytes({'x', IAC, SB, ComPort, 101, 0, 0, IAC, IAC, 0, IAC, SE, 'y'}) << QByteArray("xy")
        << QList<Command>{{SB, ComPort, bytes({101, 0, 0, IAC, 0}), 1}};
    QTest::newRow("NOP and go-ahead carry nothing") << bytes({IAC, NOP, 'z', IAC, 249}) << QByteArray("z")
                                                    << QList<Command>{};
}

void NetworkTest::telnetFraming()
{
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, data);
    QFETCH(QList<Command>, commands);
    // Cut anywhere by the network, it reads the same.
    for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
        Decoder decoder;
        QByteArray gotData;
        std::vector<Command> got;
        decoder.decode(QByteArrayView(wire).first(cut), gotData, got);
        decoder.decode(QByteArrayView(wire).sliced(cut), gotData, got);
        QCOMPARE(gotData, data);
        QCOMPARE(QList<Command>(got.begin(), got.end()), commands);
    }
    // And the line's bytes go out escaped, so that they come back as they were.
    Decoder decoder;
    QByteArray back;
    std::vector<Command> none;
    decoder.decode(escape(data), back, none);
    QCOMPARE(back, data);
    QVERIFY(none.empty());
}

void NetworkTest::portNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host"); // empty: not a network port name
    QTest::addColumn<int>("port");
    QTest::newRow("host name") << "rfc2217://robot.local:3333" << "robot.local" << 3333;
    QTest::newRow("IPv4, any case, a slash") << "RFC2217://192.168.1.20:2000/" << "192.168.1.20" << 2000;
    QTest::newRow("IPv6 in brackets") << "rfc2217://[::1]:3333" << "::1" << 3333;
    QTest::newRow("IPv6 with a zone") << "rfc2217://[fe80::1%eth0]:3333" << "fe80::1%eth0" << 3333;
    QTest::newRow("no port") << "rfc2217://robot" << "" << 0;
    QTest::newRow("port 0") << "rfc2217://robot:0" << "" << 0;
    QTest::newRow("port too big") << "rfc2217://robot:65536" << "" << 0;
    QTest::newRow("port with letters") << "rfc2217://robot:33a" << "" << 0;
    QTest::newRow("no host") << "rfc2217://:3333" << "" << 0;
    QTest::newRow("IPv6 without brackets") << "rfc2217://::1:3333" << "" << 0;
    QTest::newRow("a path after it") << "rfc2217://robot:3333/dev/ttyUSB0" << "" << 0;
    QTest::newRow("a user before it") << "rfc2217://me@robot:3333" << "" << 0;
}

void NetworkTest::portNames()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(int, port);
    QVERIFY(isNetworkPortName(name));
    NetworkPortName parsed;
    QString why;
    QCOMPARE(parseNetworkPortName(name, &parsed, &why), !host.isEmpty());
    if (host.isEmpty()) {
        QVERIFY(!why.isEmpty());
        return;
    }
    QCOMPARE(parsed.host, host);
    QCOMPARE(int(parsed.port), port);
    QVERIFY(parseNetworkPortName(networkPortName(parsed.host, parsed.port), &parsed));
    QCOMPARE(parsed.host, host);
}

void NetworkTest::connectFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<PortOpenFailure>("failure");
    QTest::addColumn<QString>("said"); // a part of the reason
    QTest::newRow("not a name") << "bad" << PortOpenFailure::BadAddress << "port number";
    QTest::newRow("name not found") << "unknown" << PortOpenFailure::HostNotFound << "";
    QTest::newRow("nothing listens") << "refused" << PortOpenFailure::Refused << "";
    QTest::newRow("a plain TCP port") << "silent" << PortOpenFailure::NotComPortServer << "did not offer";
    QTest::newRow("option refused") << "dont" << PortOpenFailure::NotComPortServer << "refused";
    QTest::newRow("port in use") << "busy" << PortOpenFailure::ServerBusy << "Port already in use";
}

void NetworkTest::connectFailures()
{
    QFETCH(QString, kind);
    QFETCH(PortOpenFailure, failure);
    QFETCH(QString, said);
    std::unique_ptr<ScriptedServer> server;
    QString name;
    if (kind == QLatin1String("bad")) {
        name = QStringLiteral("rfc2217://robot");
    } else if (kind == QLatin1String("unknown")) {
        name = QStringLiteral("rfc2217://no-such-camera.invalid:3333");
    } else if (kind == QLatin1String("refused")) {
        quint16 port = 0;
        ::close(listenOnLoopback(&port)); // a port that was free a moment ago and is again
        name = networkPortName(QStringLiteral("127.0.0.1"), port);
    } else {
        const QByteArray greeting = kind == QLatin1String("silent") ? QByteArray()
            : kind == QLatin1String("dont")                         ? negotiation(DONT, ComPort)
                                    : serverGreeting() + "Port already in use\r\n";
        server = std::make_unique<ScriptedServer>(greeting, kind == QLatin1String("busy"));
        name = server->address();
    }
    // Short of the usual budget, so the silent server costs less waiting.
    NetworkStream stream;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!stream.open(name, 500));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(stream.failure(), failure);
    QVERIFY2(stream.errorString().contains(said), qPrintable(stream.errorString()));
    // The user's message names the port.
    QVERIFY(portOpenFailureText(stream.failure(), name, stream.errorString()).contains(name));
    // The program's port says the same (a scripted server takes one connection only).
    if (!server) {
        QVERIFY(!Tarlink.openForCamera(name));
        QCOMPARE(Tarlink.openFailure(), failure);
    }
}

void NetworkTest::requestsGoInOrderWithTheBytes()
{
    // A server that agrees to the option and answers no request, as ser2net leaves the modem
    // lines of a pseudo-terminal unanswered: opening works all the same.
    ScriptedServer server(serverGreeting(), false);
    QVERIFY(Tarlink.openForCamera(server.address()));
    QVERIFY(Tarlink.setBaudRate(115200));
    QCOMPARE(Tarlink.write("A\xff" "B\r", 4), 4);
    QVERIFY(Tarlink.flush());
    QVERIFY(Tarlink.setBaudRate(230400));
    QCOMPARE(Tarlink.write("C", 1), 1);
    server.send(QByteArray("x\xff\xffy", 4));
    QByteArray received;
    while (received.size() < 3 && Tarlink.available(5000) > 0)
        received.append(char(Tarlink.read()));
    QCOMPARE(received, QByteArray("x\xffy", 3));
    Tarlink.close();

    // The far side saw each setting and rate in its place among the bytes.
    QByteArray heard;
    QElapsedTimer clock;
    clock.start();
    while (!(heard = server.heard()).endsWith('C') && clock.elapsed() < 5000)
        QThread::msleep(10);
    Decoder decoder;
    QByteArray data;
    std::vector<Command> commands;
    decoder.decode(heard, data, commands);
    QCOMPARE(data, QByteArray("A\xff" "B\rC", 5));
    QList<Command> requests;
    for (const Command& c : commands) {
        if (c.verb == SB)
            requests.append(c);
    }
    const auto request = [](quint8 sub, QByteArray value, qsizetype at) {
        return Command{SB, ComPort, QByteArray(1, char(sub)) + value, at};
    };
    const QList<Command> expected{
        request(SetLineStateMask, bytes({0}), 0),
        request(SetModemStateMask, bytes({0}), 0),
        request(SetBaudRate, bigEndian32(0), 0), // what rate is it?
        request(SetDataSize, bytes({8}), 0),
        request(SetControl, bytes({ControlNoFlow}), 0),
        request(SetParity, bytes({ParityNone}), 0),
        request(SetStopSize, bytes({StopOne}), 0),
        request(SetControl, bytes({ControlDtrOff}), 0),
        request(SetControl, bytes({ControlRtsOff}), 0),
        request(SetBaudRate, bigEndian32(115200), 0),
        request(PurgeData, bytes({PurgeReceive}), 4),
        request(SetBaudRate, bigEndian32(230400), 4),
    };
    QCOMPARE(requests, expected);
}

void NetworkTest::addServers()
{
    QTest::addColumn<Server>("server");
}

void NetworkTest::connectAtEachVersion_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<qint32>("rate");
    for (const auto& [server, label] : {std::pair{Server::Ser2net, "ser2net"}, std::pair{Server::Listen, "tarsic4-sim --listen"}}) {
        for (const auto& [firmware, rate] : {std::pair{100, 115200}, {101, 115200}, {102, 230400}, {103, 230400}})
            QTest::addRow("%s, firmware %d", label, firmware) << server << firmware << qint32(rate);
    }
}

void NetworkTest::connectAtEachVersion()
{
    QFETCH(Server, server);
    QFETCH(int, firmware);
    QFETCH(qint32, rate);
    sim::PtyOptions options;
    options.camera.firmware = firmware;
    NetworkCamera network(server, options);
    QString why;
    QVERIFY2(network.start(&why), qPrintable(why));
    // First to a camera at its power-up rate, then to one the first session left at its
    // fast rate. Each connects only when, on the far side, the resets reached the camera at
    // their rates, "BM" at the old rate and the line end after it at the new one: a rate
    // change out of its place fails every attempt alike. How many attempts it takes is not
    // the link's to say: the server writes the three resets and applies the rates between
    // them on its own schedule, and the simulator may read bytes of two rates in one go, so
    // a busy machine costs attempts. That the requests keep their place among the bytes is
    // requestsGoInOrderWithTheBytes, that one attempt reaches a camera is tst_engine's.
    for (int session = 0; session < 2; ++session) {
        QVERIFY(Tarlink.openForCamera(network.address()));
        QCOMPARE(Tarsic.begin(), 0);
        QCOMPARE(Tarsic.getVersion(), firmware);
        QCOMPARE(Tarlink.baudRate(), rate);
        QCOMPARE(network.camera().withCamera([](sim::Camera& c) { return c.baudRate(); }), rate);
        QCOMPARE(Tarsic.getServoPosition(0), 1500);
        QCOMPARE(Tarsic.end(), 0);
        Tarlink.close();
    }
}

void NetworkTest::frameStreamAndCard_data()
{
    addServers();
    QTest::newRow("ser2net") << Server::Ser2net;
    QTest::newRow("tarsic4-sim --listen") << Server::Listen;
}

void NetworkTest::frameStreamAndCard()
{
    QFETCH(Server, server);
    sim::PtyOptions options;
    options.paced = false; // a full frame in a moment
    options.camera.still = true;
    NetworkCamera network(server, options);
    QString why;
    QVERIFY2(network.start(&why), qPrintable(why));
    network.camera().withCamera([](sim::Camera& c) { c.holdScene(0); });

    QVERIFY(Tarlink.openForCamera(network.address()));
    QCOMPARE(Tarsic.begin(), 0);
    int result = -1;
    const std::vector<uint16_t> overNetwork = fetchFrame(&result);
    QCOMPARE(result, 0);

    QCOMPARE(Tarsic.trackColor(100, 255, 0, 80, 0, 80), 0);
    for (int i = 0; i < 5; ++i) {
        Tarsic4_tracking_data_t packet{};
        QCOMPARE(Tarsic.getTypeTDataPacket(&packet), 0);
    }
    QCOMPARE(Tarsic.idleCamera(), 0);

    Tarsic4_directory_entry_t entries[16] = {};
    const int count = Tarsic.listDirectory(entries, 16, 0);
    QVERIFY(count > 0);
    QCOMPARE(Tarsic.end(), 0);
    Tarlink.close();

    // The same camera on its own terminal gives the same frame and the same listing, once the
    // port server has let go of the terminal: two hosts on it would share the camera's bytes.
    QTRY_VERIFY(!network.camera().hostAttached());
    QVERIFY(Tarlink.openForCamera(network.camera().devicePath()));
    QCOMPARE(Tarsic.begin(), 0);
    const std::vector<uint16_t> direct = fetchFrame(&result);
    QCOMPARE(result, 0);
    QVERIFY(overNetwork == direct);
    Tarsic4_directory_entry_t directEntries[16] = {};
    QCOMPARE(Tarsic.listDirectory(directEntries, 16, 0), count);
    for (int i = 0; i < std::min(count, 16); ++i)
        QCOMPARE(QByteArray(entries[i].name), QByteArray(directEntries[i].name));
}

void NetworkTest::serverGoneMidFrame_data()
{
    frameStreamAndCard_data();
}

void NetworkTest::serverGoneMidFrame()
{
    QFETCH(Server, server);
    NetworkCamera network(server, {});
    QString why;
    QVERIFY2(network.start(&why), qPrintable(why));
    QVERIFY(Tarlink.openForCamera(network.address()));
    QCOMPARE(Tarsic.begin(), 0);

    // The paced frame takes half a minute: without the loss it would go on long after.
    QElapsedTimer sinceCut;
    std::atomic<bool> cut{false};
    std::thread cutter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        sinceCut.start();
        cut = true;
        network.cutOff();
    });
    int result = 0;
    fetchFrame(&result);
    const qint64 late = sinceCut.elapsed();
    cutter.join();
    network.ended();
    QVERIFY(cut.load());
    QCOMPARE(result, int(ERROR_NOT_RESPONDING));
    QVERIFY2(late < 1000, qPrintable(QString::number(late)));
    QVERIFY(Tarsic.lineLost());
}

void NetworkTest::serverGoneWhileIdle_data()
{
    frameStreamAndCard_data();
}

void NetworkTest::serverGoneWhileIdle()
{
    QFETCH(Server, server);
    NetworkCamera network(server, {});
    QString why;
    QVERIFY2(network.start(&why), qPrintable(why));
    QVERIFY(Tarlink.openForCamera(network.address()));
    QCOMPARE(Tarsic.begin(), 0);
    QVERIFY(!Tarlink.checkLine());

    network.cutOff();
    network.ended();
    // Nothing runs: a look at the line tells.
    QElapsedTimer clock;
    clock.start();
    while (!Tarlink.checkLine() && clock.elapsed() < 5000)
        QThread::msleep(20);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(Tarlink.lineLost());
    QCOMPARE(Tarsic.getServoPosition(0), int(ERROR_NOT_RESPONDING));
}

QTEST_GUILESS_MAIN(NetworkTest)
#include "tst_network.moc"
