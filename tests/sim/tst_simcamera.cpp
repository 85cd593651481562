/*
 * Checks the simulated camera's command line byte for byte, without a terminal and without real
 * waiting. Most tests hand input to a Bench, whose clock moves only when the test or its drain
 * moves it, and compare what comes out with the exact reply. Where the timing or the cutting of
 * the output matters, a test calls receive() and takeOutput() itself, since send() would drain
 * everything at once. Many tests end with the idle probe, to show that the camera is back at its
 * prompt and listening.
 */
#include "camerabench.h"
#include "simerrors.h"

#include <QRegularExpression>
#include <QTest>

using namespace sim;

// Lets QTest carry these enums in data columns and hand them back through QFETCH.
Q_DECLARE_METATYPE(sim::Fault)
Q_DECLARE_METATYPE(sim::SleepState)

namespace {

// The length is given because the text starts with zero bytes and would otherwise be taken as
// empty: three zeros, a line end, then the three bytes of GV and its line end. The first line end
// closes an empty line, so an awake camera answers ":" ahead of the version reply.
const QByteArray probe("\0\0\0\rGV\r", 7);

// The default is the version a Bench with default options reports.
QByteArray versionReply(const char* version = "1.02")
{
    return QByteArray("ACK\rTarsic4 v") + version + "\r:";
}

// Numbers a packet each time the line asks for one.
class CountingSource : public OutputSource
{
public:
    // The count lives in the test, which can so read how many packets were made after the source
    // has been handed to the camera.
    CountingSource(int* made, int last)
        : m_made(made)
        , m_last(last)
    {
    }
    QByteArray next() override
    {
        // An empty packet tells the camera that the stream is over.
        if (*m_made == m_last)
            return {};
        return "T " + QByteArray::number(++*m_made) + "\r";
    }

private:
    int* m_made;
    int m_last;
};

} // namespace

class TestSimCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, so a warning from the simulator fails the row that caused it.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void replies_data();
    void replies();
    void splitsWords_data();
    void splitsWords();
    void demoMode();
    void baudChange_data();
    void baudChange();
    void resetBootsOnce();
    void sleepAndWake_data();
    void sleepAndWake();
    void errorLineSums();
    void messages();
    void faults_data();
    void faults();
    void hangUp();
    void streamIsPulledAndStopsOnInput();
    void hearsTheLineOnceAFrameIsOut();
    void stallHoldsTheRestBack_data();
    void stallHoldsTheRestBack();
};

void TestSimCamera::replies_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // A refusal still ends with the prompt, so the host can go on with the next command.
    const QByteArray nck("NCK\r:");
    QTest::newRow("empty line") << 102 << QByteArray("\r") << QByteArray(":");
    QTest::newRow("idle probe") << 102 << probe << ":" + versionReply();
    QTest::newRow("idle probe 1.00") << 100 << probe << ":" + versionReply("1.00");
    QTest::newRow("idle probe 1.01") << 101 << probe << ":" + versionReply("1.01");
    QTest::newRow("idle probe 1.03") << 103 << probe << ":" + versionReply("1.03");
    // The explicit length keeps the zero in the middle; the camera drops it and sees plain GV.
    QTest::newRow("zero bytes inside a command") << 102 << QByteArray("G\0V\r", 4) << versionReply();
    // Both lines are answered in order, each with its own prompt, though they came in a single
    // receive().
    QTest::newRow("two commands in one read") << 102 << QByteArray("GV\rDM 1\r") << versionReply() + "ACK\r:";
    QTest::newRow("blanks around words") << 102 << QByteArray("  DM   0 \r") << QByteArray("ACK\r:");
    QTest::newRow("unknown command") << 102 << QByteArray("XY\r") << nck;
    QTest::newRow("lower case") << 102 << QByteArray("gv\r") << nck;
    QTest::newRow("GV with argument") << 102 << QByteArray("GV 1\r") << nck;
    QTest::newRow("DM 0") << 102 << QByteArray("DM 0\r") << QByteArray("ACK\r:");
    QTest::newRow("DM 1") << 102 << QByteArray("DM 1\r") << QByteArray("ACK\r:");
    QTest::newRow("DM 2") << 102 << QByteArray("DM 2\r") << nck;
    QTest::newRow("DM without value") << 102 << QByteArray("DM\r") << nck;
    QTest::newRow("DM with two values") << 102 << QByteArray("DM 0 1\r") << nck;
    QTest::newRow("BM 9600") << 102 << QByteArray("BM 9600\r") << nck;
    QTest::newRow("BM without rate") << 102 << QByteArray("BM\r") << nck;
    QTest::newRow("BM not a number") << 102 << QByteArray("BM fast\r") << nck;
    QTest::newRow("BM 230400x") << 102 << QByteArray("BM 230400x\r") << nck;
    QTest::newRow("SL with argument") << 102 << QByteArray("SL 1\r") << nck;
    QTest::newRow("RS with argument") << 102 << QByteArray("RS 1\r") << nck;
    QTest::newRow("unclosed quote") << 102 << QByteArray("GV \"x\r") << nck;
    // The line end is not counted: 4 characters of "DM 0" and 251 blanks make 255, which still
    // runs, while one blank more makes 256 and is refused.
    QTest::newRow("255 characters") << 102 << "DM 0" + QByteArray(251, ' ') + "\r" << QByteArray("ACK\r:");
    QTest::newRow("256 characters") << 102 << "DM 0" + QByteArray(252, ' ') + "\r" << nck;
    // The overlong line gets a single NCK however far it runs over, and the line after it is read
    // afresh.
    QTest::newRow("overlong line, then a command")
        << 102 << QByteArray(300, 'A') + "\rGV\r" << nck + versionReply();
    QTest::newRow("overlong DM does not run") << 102 << "DM 1" + QByteArray(260, ' ') + "\r" << nck;
}

void TestSimCamera::replies()
{
    QFETCH(int, firmware);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    CameraOptions options;
    options.firmware = firmware;
    Bench bench(options);
    QCOMPARE(bench.send(input), expected);
}

void TestSimCamera::splitsWords_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<QByteArray>>("words");

    QTest::newRow("plain") << QByteArray("CW 1 2 3") << true << QList<QByteArray>{"CW", "1", "2", "3"};
    QTest::newRow("quoted blanks") << QByteArray("MV \"a b\" \"c\"") << true << QList<QByteArray>{"MV", "a b", "c"};
    // Quotes with nothing between them still make a word, so an empty argument keeps its place.
    QTest::newRow("empty quoted") << QByteArray("CA \"\" x") << true << QList<QByteArray>{"CA", "", "x"};
    QTest::newRow("tabs") << QByteArray("\tGV\t") << true << QList<QByteArray>{"GV"};
    QTest::newRow("unclosed") << QByteArray("CD \"abc") << false << QList<QByteArray>{};
    // A closing quote must be followed by a blank or the end of the line.
    QTest::newRow("text after quote") << QByteArray("CD \"abc\"d") << false << QList<QByteArray>{};
}

void TestSimCamera::splitsWords()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    QFETCH(QList<QByteArray>, words);
    QList<QByteArray> got;
    QCOMPARE(splitWords(line, &got), ok);
    // After a refusal the contents of the list are left open, so they are not compared.
    if (ok)
        QCOMPARE(got, words);
}

void TestSimCamera::demoMode()
{
    Bench bench;
    bench.send("DM 1\r");
    QVERIFY(bench.camera.demoMode());
    bench.send("DM 0\r");
    QVERIFY(!bench.camera.demoMode());
}

void TestSimCamera::baudChange_data()
{
    QTest::addColumn<qint32>("baud");
    QTest::newRow("19200") << 19200;
    QTest::newRow("115200") << 115200;
    QTest::newRow("230400") << 230400;
}

void TestSimCamera::baudChange()
{
    QFETCH(qint32, baud);
    // Messages are switched on so that the test can see them held back until the new rate is
    // confirmed.
    CameraOptions options;
    options.messages = true;
    Bench bench(options);

    // Not bench.send(), which would drain the acknowledgement before the rate could be looked at
    // on either side of it.
    bench.camera.receive("BM " + QByteArray::number(baud) + "\r", true);
    // The acknowledgement goes out at the old rate, and the line stays there until it has.
    QCOMPARE(bench.camera.lineRate(), 19200);
    const OutputChunk ack = bench.camera.takeOutput(100);
    QCOMPARE(ack.bytes, QByteArray("ACK\r")); // no chatter the host would read at the new rate
    QCOMPARE(ack.baud, 19200);
    QCOMPARE(bench.camera.lineRate(), baud);
    // -1 means that nothing is waiting: the prompt is held until a line end arrives at the new
    // rate.
    QCOMPARE(bench.camera.msUntilOutput(), -1);

    // A line end at the old rate is noise now.
    bench.camera.receive("\r", false);
    // The false passed above marks the byte as heard at the wrong rate, whatever the row's rate
    // is; for 19200 too it must not confirm the change.
    QCOMPARE(bench.camera.msUntilOutput(), -1);

    QList<qint32> rates;
    // The line end at the new rate brings the second acknowledgement, and the held messages come
    // between it and the prompt.
    QCOMPARE(bench.send("\r", &rates), QByteArray("ACK\r") + bench.camera.messageLines() + ":");
    QCOMPARE(rates, QList<qint32>{baud});
    rates.clear();
    QCOMPARE(bench.send(probe, &rates), ":" + versionReply());
    // One entry for each piece of output: the empty line's prompt and the version reply, both at
    // the new rate.
    QCOMPARE(rates, QList<qint32>(2, baud));
}

void TestSimCamera::resetBootsOnce()
{
    // Starts from a fast rate and demo mode, so that the reset has something to undo.
    Bench bench;
    bench.switchRate(230400);
    bench.send("DM 1\r");
    QVERIFY(bench.camera.demoMode());

    const QByteArray reset("\0\0\0\rRS\r", 7);
    bench.camera.receive(reset, true);
    QVERIFY(bench.camera.isBooting());
    // The rate falls back as soon as the reset is read, not when the boot ends.
    QCOMPARE(bench.camera.baudRate(), 19200);
    QCOMPARE(bench.camera.msUntilOutput(), 60);
    QVERIFY(bench.camera.takeOutput(100).isEmpty());

    // The host repeats the reset at other rates; while booting that is lost.
    bench.now += 30;
    // This comes at 1030 on the bench's clock, halfway through a boot that began at 1000 and takes
    // 60 ms. Had it started the boot again, the camera would still be booting at 1060, where the
    // next check finds it done.
    bench.camera.receive(reset, true);
    bench.now += 30;
    QVERIFY(!bench.camera.isBooting());
    const OutputChunk banner = bench.camera.takeOutput(100);
    QVERIFY(banner.flushInputFirst);
    QCOMPARE(banner.baud, 19200);
    QCOMPARE(banner.bytes, QByteArray("\rTarsic4 v1.02\r:"));
    // A second banner would be waiting here if the repeated reset had been kept for after the
    // boot.
    QCOMPARE(bench.camera.msUntilOutput(), -1);
    QVERIFY(!bench.camera.demoMode());
    QCOMPARE(bench.send(probe), ":" + versionReply());
}

void TestSimCamera::sleepAndWake_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<SleepState>("state");
    QTest::newRow("SL") << QByteArray("SL\r") << SleepState::Light;
    QTest::newRow("SD") << QByteArray("SD\r") << SleepState::Deep;
}

void TestSimCamera::sleepAndWake()
{
    QFETCH(QByteArray, command);
    QFETCH(SleepState, state);
    Bench bench;

    // Falling asleep is acknowledged without a prompt.
    QCOMPARE(bench.send(command), QByteArray("ACK\r"));
    QCOMPARE(bench.camera.sleepState(), state);
    // The waking byte is lost: "GV" becomes "V".
    QCOMPARE(bench.send("GV\r"), QByteArray("NCK\r:"));
    QCOMPARE(bench.camera.sleepState(), SleepState::Awake);

    // The host's probe wakes it with a zero byte and still gets its reply.
    bench.send(command);
    // The first zero is lost in waking and the other two are ignored, so the reply is the same as
    // from an awake camera.
    QCOMPARE(bench.send(probe), ":" + versionReply());

    // Noise at another rate wakes it as well.
    bench.send(command);
    bench.camera.receive("x", false);
    QCOMPARE(bench.camera.sleepState(), SleepState::Awake);
    QCOMPARE(bench.drain(), QByteArray());
}

void TestSimCamera::errorLineSums()
{
    // The host's table: byte sum of the report -> code.
    const QList<QPair<int, int>> table = {
        {-10, 2237}, {-11, 2534}, {-12, 1456}, {-13, 2368}, {-14, 2609}, {-15, 1872},
        {-16, 1679}, {-17, 1707}, {-18, 1910}, {-19, 2219}, {-20, 2228}, {-21, 2226},
        {-22, 1730}, {-23, 2148}, {-24, 2464}, {-25, 2168}, {-26, 1706}, {-27, 1141},
    };
    // The sum covers the report without its line end; the check for printable characters makes
    // sure that none has slipped in. "ERR" alone gives 69 + 82 + 82 = 233, and the rest of the
    // text has to make up the difference, so a change of wording breaks the match.
    for (const auto& [code, sum] : table) {
        const QByteArray line = errorLine(code);
        QVERIFY2(line.startsWith("ERR"), line.constData());
        int total = 0;
        for (char c : line) {
            QVERIFY2(c >= ' ' && c <= '~', line.constData());
            total += uchar(c);
        }
        QVERIFY2(total == sum, qPrintable(QStringLiteral("%1: %2 sums to %3").arg(code).arg(line.constData()).arg(total)));
    }
    // Codes just outside the table have no report.
    QVERIFY(errorLine(-9).isEmpty());
    QVERIFY(errorLine(-28).isEmpty());
}

void TestSimCamera::messages()
{
    CameraOptions options;
    options.messages = true;
    Bench bench(options);
    const QByteArray msg = bench.camera.messageLines();
    QVERIFY(msg.startsWith("MSG "));
    // Two messages, each with its own line end.
    QCOMPARE(msg.count('\r'), 2);

    // After the acknowledgement, where the host skips them; never in what the host
    // matches byte for byte (the probe) or reads as one line (NCK and its prompt).
    QCOMPARE(bench.send("DM 1\r"), "ACK\r" + msg + ":");
    // The probe's GV is acknowledged too, yet gets no messages, unlike the DM before it.
    QCOMPARE(bench.send(probe), ":" + versionReply());
    QCOMPARE(bench.send("XY\r"), QByteArray("NCK\r:"));
    QCOMPARE(bench.send("RS\r"), "\rTarsic4 v1.02\r" + msg + ":");
    // With a fault report the messages still come straight after the acknowledgement, ahead of the
    // error line.
    bench.camera.faults().add({Fault::ErrorReport, "DM", -15});
    QCOMPARE(bench.send("DM 0\r"), "ACK\r" + msg + errorLine(-15) + "\r:");

    bench.camera.setMessagesEnabled(false);
    QCOMPARE(bench.send("DM 1\r"), QByteArray("ACK\r:"));
}

void TestSimCamera::faults_data()
{
    QTest::addColumn<Fault>("kind");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    // Whether demo mode is on afterwards, which shows if the DM in the input really ran or was
    // only answered.
    QTest::addColumn<bool>("demoAfter");

    // The command is dropped whole: no reply, no prompt and no effect.
    QTest::newRow("no answer: DM lost") << Fault::NoAnswer << QByteArray("DM") << 0
                                        << QByteArray("DM 1\r") << QByteArray() << false;
    // Garbling swaps the second and third letters of the reply's first word, so the length stays
    // right: ACK becomes AKC, and in the banner the leading line end is passed over.
    QTest::newRow("garbled GV") << Fault::Garbled << QByteArray("GV") << 0
                                << QByteArray("GV\r") << QByteArray("AKC\rTarsic4 v1.02\r:") << false;
    QTest::newRow("garbled NCK") << Fault::Garbled << QByteArray("XY") << 0
                                 << QByteArray("XY\r") << QByteArray("NKC\r:") << false;
    QTest::newRow("garbled banner") << Fault::Garbled << QByteArray("RS") << 0
                                    << QByteArray("RS\r") << QByteArray("\rTrasic4 v1.02\r:") << false;
    // The first half of the reply is sent, rounded down: 2 of the 5 bytes of "ACK\r:", and in the
    // next row 8 of the banner's 16. The command itself takes effect.
    QTest::newRow("truncated DM still runs") << Fault::Truncated << QByteArray("DM") << 0
                                             << QByteArray("DM 1\r") << QByteArray("AC") << true;
    QTest::newRow("truncated banner") << Fault::Truncated << QByteArray("RS") << 0
                                      << QByteArray("RS\r") << QByteArray("\rTarsic4") << false;
    QTest::newRow("rejected DM does not run") << Fault::Rejected << QByteArray("DM") << 0
                                              << QByteArray("DM 1\r") << QByteArray("NCK\r:") << false;
    // The command is acknowledged first and fails afterwards, so demo mode stays off.
    QTest::newRow("error report") << Fault::ErrorReport << QByteArray("DM") << -22
                                  << QByteArray("DM 1\r") << "ACK\r" + errorLine(-22) + "\r:" << false;
    QTest::newRow("only the named command")
        << Fault::Garbled << QByteArray("GV") << 0 << QByteArray("DM 1\rGV\r")
        << QByteArray("ACK\r:AKC\rTarsic4 v1.02\r:") << true;
    QTest::newRow("once only") << Fault::Garbled << QByteArray("GV") << 0 << QByteArray("GV\rGV\r")
                               << QByteArray("AKC\rTarsic4 v1.02\r:") + versionReply() << false;
    // An empty command name fits whichever command comes first. The empty line passes with its
    // prompt, GV uses the fault up, and DM runs.
    QTest::newRow("any command, not an empty line")
        << Fault::NoAnswer << QByteArray() << 0 << QByteArray("\rGV\rDM 1\r") << QByteArray(":ACK\r:") << true;
}

void TestSimCamera::faults()
{
    QFETCH(Fault, kind);
    QFETCH(QByteArray, command);
    QFETCH(int, code);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(bool, demoAfter);
    Bench bench;
    bench.camera.faults().add({kind, command, code});
    QCOMPARE(bench.send(input), expected);
    QCOMPARE(bench.camera.demoMode(), demoAfter);
    // The probe holds a GV, so a GV fault still waiting would spoil this reply.
    QCOMPARE(bench.send(probe), ":" + versionReply()); // the fault was used up
}

void TestSimCamera::hangUp()
{
    Bench bench;
    bench.camera.faults().add({Fault::HangUp, "GV", 0});
    bench.camera.receive("GV\r", true);
    // The camera hangs up halfway through its reply, after 9 of 19 bytes. Taking 4 first shows
    // that the mark comes with the last piece before the cut, not with an earlier one.
    const OutputChunk first = bench.camera.takeOutput(4);
    QCOMPARE(first.bytes, QByteArray("ACK\r"));
    QVERIFY(!first.hangUpAfter);
    const OutputChunk last = bench.camera.takeOutput(100);
    QCOMPARE(last.bytes, QByteArray("Tarsi"));
    QVERIFY(last.hangUpAfter);
    QVERIFY(bench.camera.hasHungUp());
    // Once it has hung up, the camera answers nothing more.
    QCOMPARE(bench.send(probe), QByteArray());
}

void TestSimCamera::streamIsPulledAndStopsOnInput()
{
    Bench bench;
    int made = 0;
    // Adds a command of the test's own, which acknowledges and then starts the stream, so the
    // acknowledgement goes out ahead of the first packet.
    bench.camera.commands().add("TX", [&](const Args&, Reply& reply) {
        reply.ack();
        bench.camera.startStream(std::make_unique<CountingSource>(&made, 1000));
    });
    bench.camera.receive("TX\r", true);
    QCOMPARE(bench.camera.takeOutput(100).bytes, QByteArray("ACK\r"));
    QCOMPARE(made, 0);
    QCOMPARE(bench.camera.takeOutput(100).bytes, QByteArray("T 1\r"));
    // Two of the packet's four bytes are taken, which leaves "2\r" on its way when the stream is
    // stopped below.
    QCOMPARE(bench.camera.takeOutput(2).bytes, QByteArray("T "));
    QCOMPARE(made, 2); // a packet is made only when the line has sent the one before
    QVERIFY(bench.camera.isStreaming());

    // A zero byte ends the stream; the packet on its way is finished.
    bench.camera.receive(QByteArray(1, '\0'), true);
    QVERIFY(!bench.camera.isStreaming());
    QCOMPARE(bench.drain(), QByteArray("2\r"));
    // Still 2: stopping finished the packet at hand and did not ask the source for a third.
    QCOMPARE(made, 2);

    // A source that runs dry ends the stream by itself.
    made = 0;
    bench.camera.startStream(std::make_unique<CountingSource>(&made, 2));
    // Draining ends here only because the source stops after two packets; with an endless one it
    // would go on for good.
    QCOMPARE(bench.drain(), QByteArray("T 1\rT 2\r"));
    QVERIFY(!bench.camera.isStreaming());
}

void TestSimCamera::hearsTheLineOnceAFrameIsOut()
{
    Bench bench;
    bench.camera.receive("SF 3 3\r", true);
    QByteArray frame;
    // Both conditions are needed, as a column's data may itself contain the byte of a colon. The
    // whole is 4 bytes of acknowledgement, 80 columns of 126 bytes and the prompt: 4 + 10080 + 1 =
    // 10085.
    while (!frame.endsWith(":") || frame.size() < 4 + 80 * (5 + 120 + 1) + 1) {
        // The probe below goes in when exactly 130 bytes are out, so the test counts on a piece
        // ending there, after the acknowledgement and the first column.
        const OutputChunk chunk = bench.camera.takeOutput(1 << 16);
        // Fails at once if the camera runs out of output early, where the loop would otherwise
        // spin.
        QVERIFY(!chunk.isEmpty());
        frame += chunk.bytes;
        // Busy sending: what the host sends meanwhile is lost.
        if (frame.size() == 4 + 126)
            bench.camera.receive(probe, true);
    }
    QCOMPARE(frame.size(), 4 + 80 * (5 + 120 + 1) + 1);
    // The prompt is the frame's last byte: the next command is heard at once.
    QCOMPARE(bench.camera.msUntilOutput(), -1);
    QVERIFY(!bench.camera.isSendingTransfer());
    QCOMPARE(bench.send(probe), ":" + versionReply());
}

void TestSimCamera::stallHoldsTheRestBack_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<qsizetype>("before"); // bytes that come before the stall
    QTest::addColumn<qsizetype>("size");
    // 303 is half of the whole reply of 606 bytes, the acknowledgement included.
    QTest::newRow("bitmap, half") << QByteArray("SB\r") << qsizetype(303) << qsizetype(606);
    // Here the stall comes after 4 + 10 * 126 = 1264 bytes, out of 10085.
    QTest::newRow("frame, after 10 columns") << QByteArray("SF 3 3\r") << qsizetype(4 + 10 * 126)
                                             << qsizetype(4 + 80 * 126 + 1);
}

void TestSimCamera::stallHoldsTheRestBack()
{
    QFETCH(QByteArray, command);
    QFETCH(qsizetype, before);
    QFETCH(qsizetype, size);
    Bench bench;
    // Faults are matched by the command's two letters, so the arguments of SF are cut off.
    FaultSpec fault{Fault::Stall, command.left(2), 0};
    fault.stallMs = 4000;
    // Counted from the end of the 4-byte acknowledgement, so 1264 becomes 1260. The bitmap row
    // leaves it at 0 and gets the stall at half of the reply.
    fault.stallAfter = command.startsWith("SF") ? before - 4 : 0;
    bench.camera.faults().add(fault);
    bench.camera.receive(command, true);
    const qint64 start = bench.now;
    QByteArray out;
    // Takes what is due now without moving the clock, so the loop ends where the stall begins.
    while (bench.camera.msUntilOutput() == 0)
        out += bench.camera.takeOutput(1 << 16).bytes;
    QCOMPARE(out.size(), before);
    // The clock has stood still since the command, so nearly the full 4000 ms must be left.
    QVERIFY(bench.camera.msUntilOutput() > 3900);
    // Draining moves the clock over the stall; the rest then has to arrive complete, with nothing
    // lost.
    out += bench.drain();
    QCOMPARE(out.size(), size);
    QVERIFY(bench.now >= start + 4000);
    QCOMPARE(bench.send(probe), ":" + versionReply());
}

QTEST_GUILESS_MAIN(TestSimCamera)
#include "tst_simcamera.moc"
