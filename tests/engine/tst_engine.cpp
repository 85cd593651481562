// The engine against a scripted camera over an in-memory stream: the connection sequence,
// acknowledgements, error reports, line limits and deadlines.
#include "testsupport.h"

#include <QRandomGenerator>

// Drives the global Tarsic engine against a ScriptedPeer held by a ScriptedCameraFixture, with no
// serial device involved. A test first scripts the peer's banner or replies, then calls the engine
// and checks the code it returns, often together with the commands and resets the peer recorded.
// Tests of connecting call begin() themselves; the others start from camera.connect(), whose own
// commands do not show up in commands(). The functions ending in _data supply the rows, and each
// row builds a new fixture.
class EngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row relies
    // on what an earlier one set up.
    void init() { failOnAnyWarning(); }

    void beginAtEachVersion_data();
    void beginAtEachVersion();
    void beginFailures_data();
    void beginFailures();
    void lastAttemptFallsBackTo115200();
    void connectionOperationsNeedAConnection();
    void endTwice();
    void resetRenegotiates();
    void acknowledgement_data();
    void acknowledgement();
    void errorReports_data();
    void errorReports();
    void messagesAreSkipped();
    void idleRetries_data();
    void idleRetries();
    void randomRepliesNeverEscape();
};

void EngineTest::beginAtEachVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("rateCommand");
    QTest::addColumn<qint32>("finalRate");
    QTest::newRow("1.00") << 100 << QByteArray("BM 115200") << 115200;
    QTest::newRow("1.01") << 101 << QByteArray("BM 115200") << 115200;
    QTest::newRow("1.02") << 102 << QByteArray("BM 230400") << 230400;
    QTest::newRow("1.03") << 103 << QByteArray("BM 230400") << 230400;
}

void EngineTest::beginAtEachVersion()
{
    QFETCH(int, version);
    QFETCH(QByteArray, rateCommand);
    QFETCH(qint32, finalRate);
    ScriptedCameraFixture camera(version);
    // The fixture opens the port without connecting, so there is no version to report until
    // begin() has succeeded.
    QCOMPARE(Tarsic.getVersion(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.begin(), 0);
    QCOMPARE(Tarsic.getVersion(), version);
    // The whole list is compared, so an extra, repeated or reordered command fails the row. Resets
    // are counted apart and never appear in it.
    QCOMPARE(camera.peer.commands(), (QList<QByteArray>{rateCommand, "DM 0"}));
    QCOMPARE(camera.peer.resets(), 1);
    QCOMPARE(Tarlink.baudRate(), finalRate);
    // A further exchange after the switch shows that both ends really are at the new rate.
    QCOMPARE(Tarsic.idleCamera(), 0);
}

// The text takes the place of the version in the banner. 1.04 and 0.99 lie one step outside the
// accepted range of 1.00 to 1.03. A carriage return in the text ends the banner line early, so
// "hello" arrives where the prompt is due. The last row makes a line of more than 300 characters,
// over the limit of 255.
void EngineTest::beginFailures_data()
{
    QTest::addColumn<QByteArray>("banner");
    QTest::addColumn<int>("code");
    QTest::newRow("1.04 is unsupported") << QByteArray("1.04") << int(ERROR_UNSUPPORTED_FIRMWARE);
    QTest::newRow("0.99 is unsupported") << QByteArray("0.99") << int(ERROR_UNSUPPORTED_FIRMWARE);
    QTest::newRow("garbled version") << QByteArray("x.yz") << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("no prompt after the banner") << QByteArray("1.02\rhello") << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("banner line too long") << QByteArray("1.02" + QByteArray(300, 'x')) << int(ERROR_RESPONSE_OVERFLOW);
}

void EngineTest::beginFailures()
{
    QFETCH(QByteArray, banner);
    QFETCH(int, code);
    ScriptedCameraFixture camera;
    camera.peer.setBannerVersion(banner);
    QCOMPARE(Tarsic.begin(), code);
    // begin() gives up after four attempts. The peer counts one reset for each, although an
    // attempt sends the reset at several rates.
    QCOMPARE(camera.peer.resets(), 4);
    QCOMPARE(Tarsic.getVersion(), int(ERROR_NOT_ACTIVATED));
}

void EngineTest::lastAttemptFallsBackTo115200()
{
    // A camera that cannot switch to 230400 is still reached on the last attempt.
    ScriptedCameraFixture camera(102);
    camera.peer.reply("BM 230400", "NCK\r:");
    QCOMPARE(Tarsic.begin(), 0);
    QCOMPARE(Tarlink.baudRate(), 115200);
    const QList<QByteArray> commands = camera.peer.commands();
    // Three attempts ask for 230400 and are refused; the fourth asks for 115200 and gets it, which
    // makes up the four attempts begin() allows.
    QCOMPARE(commands.count("BM 230400"), 3);
    QCOMPARE(commands.count("BM 115200"), 1);
}

void EngineTest::connectionOperationsNeedAConnection()
{
    ScriptedCameraFixture camera;
    QCOMPARE(Tarsic.end(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.getVersion(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.resetSystem(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.idleCamera(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.sleepLightly(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.sleepDeeply(), int(ERROR_NOT_ACTIVATED));
    // The port is open here, so a command could have gone out; the calls must be refused before
    // anything is sent.
    QVERIFY(camera.peer.commands().isEmpty());
}

void EngineTest::endTwice()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    QCOMPARE(Tarsic.end(), 0);
    QCOMPARE(Tarsic.end(), int(ERROR_NOT_ACTIVATED));
    QVERIFY(camera.peer.commands().isEmpty()); // nothing is sent on end
}

// resetSystem() goes through the reset, rate switch and demo mode steps again. The count of 2 is
// one reset from connect() and one from resetSystem().
void EngineTest::resetRenegotiates()
{
    ScriptedCameraFixture camera(103);
    QCOMPARE(camera.connect(), 0);
    QCOMPARE(Tarsic.resetSystem(), 0);
    QCOMPARE(camera.peer.resets(), 2);
    QCOMPARE(camera.peer.commands(), (QList<QByteArray>{"BM 230400", "DM 0"}));
    QCOMPARE(Tarsic.getVersion(), 103);
}

// A rejection counts only when the prompt follows NCK; any other line there is an unexpected
// response. The two long rows pin the line limit: 255 characters are read and judged as a wrong
// answer, 256 overflow. A reply without its carriage return is never a complete line, so "AC" runs
// into the deadline just as silence does.
void EngineTest::acknowledgement_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::newRow("ACK") << QByteArray("ACK\r") << 0;
    QTest::newRow("NCK then prompt") << QByteArray("NCK\r:") << int(ERROR_COMMAND_REJECTED);
    QTest::newRow("NCK then other line") << QByteArray("NCK\rhuh\r") << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("garbled") << QByteArray("AKC\r") << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("MSG is not skipped here") << QByteArray("MSG hi\rACK\r") << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("255 characters") << QByteArray(255, 'A') + '\r' << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("256 characters") << QByteArray(256, 'A') + '\r' << int(ERROR_RESPONSE_OVERFLOW);
    QTest::newRow("cut short") << QByteArray("AC") << int(ERROR_NOT_RESPONDING);
    QTest::newRow("no answer") << QByteArray() << int(ERROR_NOT_RESPONDING);
}

void EngineTest::acknowledgement()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("SL", reply);
    camera.peer.reply("SD", reply);
    QCOMPARE(Tarsic.sleepLightly(), code);
    QCOMPARE(Tarsic.sleepDeeply(), code);
    // Each command is there once: a failed one is not sent again, and the failure of SL does not
    // keep SD from going out.
    QCOMPARE(camera.peer.commands(), (QList<QByteArray>{"SL", "SD"}));
    // A failed command leaves the connection up.
    QCOMPARE(Tarsic.getVersion(), 102);
}

// The engine tells reports apart by the sum of the line's character codes, not by their text. Two
// sums, 2148 and 2263, share the code -23. Sum 1730 normally gives -22, but with "more" in place
// of the prompt the report itself is no longer believed.
void EngineTest::errorReports_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("code");
    // `after` comes between the report and the camera's closing prompt.
    const QList<QPair<int, int>> sums = {
        {2237, -10}, {2534, -11}, {1456, -12}, {2368, -13}, {2609, -14}, {1872, -15}, {1679, -16},
        {1707, -17}, {1910, -18}, {2219, -19}, {2228, -20}, {2226, -21}, {1730, -22}, {2148, -23},
        {2263, -23}, {2464, -24}, {2168, -25}, {1706, -26}, {1141, -27},
    };
    for (const auto& [sum, code] : sums)
        QTest::addRow("sum %d", sum) << errorLineWithSum(sum) << QByteArray() << code;
    QTest::newRow("unknown sum") << errorLineWithSum(2000) << QByteArray() << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("no prompt after the report") << errorLineWithSum(1730) << QByteArray("\rmore")
                                                << int(ERROR_UNEXPECTED_RESPONSE);
}

void EngineTest::errorReports()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, after);
    QFETCH(int, code);
    int sum = 0;
    for (char c : line)
        sum += uchar(c);
    // The line has to stay within the limit of 255 characters, or the row would end in an overflow
    // instead of the code for its sum.
    QVERIFY2(line.startsWith("ERR") && line.size() < 256, line.constData());
    // The prompt after the banner is awaited like a command's closing prompt.
    ScriptedCameraFixture camera;
    camera.peer.setBannerVersion("1.02\r" + line + after);
    QCOMPARE(Tarsic.begin(), code);
    // A report in place of the prompt fails the attempt like any other error, so all four attempts
    // are used before the code is returned.
    QCOMPARE(camera.peer.resets(), 4);
}

// Messages are passed over while the engine waits for a prompt, in contrast to the wait for an
// acknowledgement, where one is an error.
void EngineTest::messagesAreSkipped()
{
    ScriptedCameraFixture camera;
    camera.peer.setBannerVersion("1.02\rMSG booting\rMSG ok");
    camera.peer.reply("DM", "ACK\rMSG one\rMSG two\rMSG three\r:");
    QCOMPARE(Tarsic.begin(), 0);
    // A single reset proves that the messages were skipped, not survived by trying again.
    QCOMPARE(camera.peer.resets(), 1);
}

// The engine probes at most four times before a command: three bad answers still leave one good
// try, four use them all up.
void EngineTest::idleRetries_data()
{
    QTest::addColumn<int>("badProbes");
    QTest::addColumn<int>("code");
    QTest::newRow("answers at once") << 0 << 0;
    QTest::newRow("answers on the fourth probe") << 3 << 0;
    QTest::newRow("never answers right") << 4 << int(ERROR_NOT_RESPONDING);
}

void EngineTest::idleRetries()
{
    QFETCH(int, badProbes);
    QFETCH(int, code);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // The bad answer is well formed but names version 1.01, while the connected camera is 1.02, so
    // the version must match too.
    if (badProbes > 0)
        camera.peer.idleReply("ACK\rTarsic4 v1.01\r:", badProbes);
    camera.peer.reply("SL", "ACK\r");
    QCOMPARE(Tarsic.sleepLightly(), code);
    // The command goes out only after a good probe; when the probes fail, SL is never sent.
    QCOMPARE(camera.peer.commands().isEmpty(), code != 0);
}

void EngineTest::randomRepliesNeverEscape()
{
    // Whatever the camera says, the engine answers with one of its codes.
    const QByteArray pieces[] = {"ACK", "NCK", ":", "\r", "MSG x", "ERR", "F ", "DAT:", "\0", "zz"};
    // A fixed seed gives the same replies on every run, so a failing round can be repeated.
    QRandomGenerator random(20261220);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    for (int round = 0; round < 200; ++round) {
        QByteArray reply;
        // The upper bound is exclusive, so a reply has one to seven pieces.
        const int count = random.bounded(1, 8);
        for (int i = 0; i < count; ++i) {
            // About one piece in four is a single random byte; the rest are fragments of the
            // protocol, which get further into the parsing than noise alone would.
            if (random.bounded(4) == 0)
                reply += char(random.bounded(256));
            else
                reply += pieces[random.bounded(int(std::size(pieces)))];
        }
        // End every reply so no round waits out its deadline.
        camera.peer.reply("SL", reply + "\rACK\r:", 1);
        const int result = Tarsic.sleepLightly();
        // sleepLightly() has no count to return, so a positive result is as wrong as a code below
        // the last one.
        QVERIFY2(result <= 0 && result >= -ERROR_CODE_COUNT, qPrintable(QString::number(result)));
    }
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(EngineTest)
#include "tst_engine.moc"
