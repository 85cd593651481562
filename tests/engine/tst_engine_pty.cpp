// The engine over a real serial port object on a pseudo-terminal.
#include "ptypeer.h"
#include "testsupport.h"

// Repeats the main connection and command checks with the port opened by device path, so that
// opening, rate changes and a hang-up go through a terminal device. A test calls openOn() first,
// which starts a PtyPeer and opens Tarlink on it, then drives the global Tarsic. The camera's
// script is reached through withScript(). Tarsic and Tarlink outlive each test, so cleanup() has
// to undo the connection and the port after every row.
class EnginePtyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void cleanup();

    void beginAtEachVersion_data();
    void beginAtEachVersion();
    void rejectedAndGarbled_data();
    void rejectedAndGarbled();
    void hangUpMidReply();

private:
    // A peer the port is open on: empty, or why it could not be opened.
    QString openOn(int version = 102);
    // Valid only once openOn() has created the peer.
    PtyPeer& peer() { return *m_peer; }

    // Goes after the port has closed: its terminal's number is not free before.
    std::unique_ptr<PtyPeer> m_peer;
};

// Runs even when a check has failed and left the test early. The result of end() is ignored, since
// a test may have ended the connection already or never made one.
void EnginePtyTest::cleanup()
{
    Tarsic.end();
    Tarlink.close();
    m_peer.reset();
}

// The reason comes back as text so that QCOMPARE against an empty QString prints it when opening
// fails.
QString EnginePtyTest::openOn(int version)
{
    m_peer = std::make_unique<PtyPeer>(version);
    if (!m_peer->start())
        return QStringLiteral("no pseudo-terminal");
    if (!Tarlink.openForCamera(m_peer->devicePath()))
        return m_peer->devicePath() + QStringLiteral(": ") + Tarlink.errorString();
    return {};
}

void EnginePtyTest::beginAtEachVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<qint32>("rate");
    QTest::newRow("1.00") << 100 << 115200;
    QTest::newRow("1.01") << 101 << 115200;
    QTest::newRow("1.02") << 102 << 230400;
    QTest::newRow("1.03") << 103 << 230400;
}

void EnginePtyTest::beginAtEachVersion()
{
    QFETCH(int, version);
    QFETCH(qint32, rate);
    QCOMPARE(openOn(version), QString());
    QCOMPARE(Tarsic.begin(), 0);
    QCOMPARE(Tarsic.getVersion(), version);
    QCOMPARE(Tarlink.baudRate(), rate);
    QCOMPARE(peer().withScript([](ScriptedPeer& s) { return s.resets(); }), 1);
    // SL is answered with the acknowledgement alone; no prompt follows it.
    peer().withScript([](ScriptedPeer& s) { s.reply("SL", "ACK\r"); });
    QCOMPARE(Tarsic.sleepLightly(), 0);
    // The camera must still answer a probe after it was put to sleep.
    QCOMPARE(Tarsic.idleCamera(), 0);
    // A reset is heard at the negotiated rate, once.
    QCOMPARE(Tarsic.resetSystem(), 0);
    // One reset from begin() and one from resetSystem(); a retry would raise the count.
    QCOMPARE(peer().withScript([](ScriptedPeer& s) { return s.resets(); }), 2);
    QCOMPARE(Tarlink.baudRate(), rate);
}

// One row for each way an answer can be wrong: refused, unknown, and longer than the 255
// characters a line may have.
void EnginePtyTest::rejectedAndGarbled_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::newRow("NCK") << QByteArray("NCK\r:") << int(ERROR_COMMAND_REJECTED);
    QTest::newRow("garbled") << QByteArray("AKC\r") << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("overflow") << QByteArray(300, 'x') + '\r' << int(ERROR_RESPONSE_OVERFLOW);
}

void EnginePtyTest::rejectedAndGarbled()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QCOMPARE(openOn(), QString());
    QCOMPARE(Tarsic.begin(), 0);
    // Scripted after begin(), so the connection itself is made with normal answers.
    peer().withScript([&](ScriptedPeer& s) { s.reply("SD", reply); });
    QCOMPARE(Tarsic.sleepDeeply(), code);
}

void EnginePtyTest::hangUpMidReply()
{
    QCOMPARE(openOn(), QString());
    QCOMPARE(Tarsic.begin(), 0);
    // The peer is gone before the command is sent, so the call has to fail with a code.
    peer().hangUp();
    QCOMPARE(Tarsic.sleepLightly(), int(ERROR_NOT_RESPONDING));
    // Ending still succeeds, because it sends nothing and needs no answer from the camera.
    QCOMPARE(Tarsic.end(), 0);
}

QTEST_GUILESS_MAIN(EnginePtyTest)
#include "tst_engine_pty.moc"
