// Every read deadline of the engine, against a camera that answers just inside it and just
// outside it, and the rates of the reset sweeps. The test runs on a clock of its own: time
// passes only while the engine waits for the line, so an hour-long deadline takes moments and
// every run is the same.
#include "testsupport.h"

#include <QHash>

#include <functional>

namespace {
// The test's clock, in milliseconds.
uint32_t now = 0;
} // namespace

// Linked in place of the library's clock (a timer's elapsed time).
unsigned long Tarlink4::milliseconds()
{
    return now;
}

namespace {

struct Chunk
{
    uint32_t delay; // after the chunk before it, or after the command for the first
    QByteArray bytes;
};
using Chunks = QList<Chunk>;

// The camera's end of the line, on the test's clock. The scripted camera hears every byte and
// answers at once, except for the commands given a timed answer: the first time the camera
// answers one of them, its answer is those chunks instead; later it is not answered at all (a
// camera that answered late once).
class TimedLine final : public ByteStream
{
public:
    explicit TimedLine(ScriptedPeer& peer) : m_peer(peer) { m_realTime.start(); }

    void answer(const QByteArray& command, const Chunks& chunks) { m_timed.insert(command, chunks); }
    // How many lines the host sent that start with this command.
    int sent(const QByteArray& command) const { return m_sent.value(command); }
    // When the host first sent it, on the test's clock.
    uint32_t firstSentAt(const QByteArray& command) const { return m_firstSentAt.value(command); }
    // When each reset went out, in real time (ns): the engine's waits for bytes to cross the
    // line are real ones.
    QList<qint64> resetTimes() const { return m_resetTimes; }
    // Bytes that come whatever the host does (a transfer still going out): `chunk` every
    // `everyMs` until `untilMs`.
    void pour(const QByteArray& chunk, uint32_t everyMs, uint32_t untilMs)
    {
        for (uint32_t at = now; at < untilMs; at += everyMs)
            schedule(at, chunk);
    }

    qint64 bytesAvailable() override
    {
        release();
        return m_ready.size();
    }
    // Waiting is where time passes: up to `msecs`, less when an answer is due sooner.
    bool waitForReadyRead(int msecs) override
    {
        release();
        if (m_ready.isEmpty()) {
            uint32_t until = now + uint32_t(msecs);
            if (!m_pending.isEmpty() && m_pending.first().at < until)
                until = m_pending.first().at;
            now = until;
            release();
        }
        return !m_ready.isEmpty();
    }
    qint64 read(char* data, qint64 maxSize) override
    {
        release();
        const qint64 n = qMin<qint64>(maxSize, m_ready.size());
        std::copy_n(m_ready.constData(), n, data);
        m_ready.remove(0, n);
        return n;
    }
    qint64 write(const char* data, qint64 size) override
    {
        // Line by line, so each answer is known by the line it answers.
        QByteArray piece;
        for (qint64 i = 0; i < size; ++i) {
            piece += data[i];
            if (data[i] == '\r') {
                lineSent(piece);
                piece.clear();
            } else if (data[i] != '\0') {
                m_line += data[i];
            }
        }
        if (!piece.isEmpty())
            m_peer.feed(piece, m_baud); // a line's start; nothing is answered yet
        return size;
    }
    bool flush() override { return true; }
    bool setBaudRate(qint32 baud) override
    {
        m_baud = baud;
        return true;
    }
    QString errorString() const override { return {}; }

private:
    struct Pending
    {
        uint32_t at;
        QByteArray bytes;
    };

    void lineSent(const QByteArray& piece)
    {
        const QByteArray answer = m_peer.feed(piece, m_baud);
        const QByteArray name = m_line.split(' ').value(0);
        m_line.clear();
        if (!m_sent.contains(name))
            m_firstSentAt.insert(name, now);
        if (name == "RS")
            m_resetTimes.append(m_realTime.nsecsElapsed());
        ++m_sent[name];
        if (!m_timed.contains(name)) {
            schedule(now, answer);
        } else if (!answer.isEmpty() && !m_answered.contains(name)) {
            m_answered.insert(name, true);
            uint32_t at = now;
            for (const Chunk& chunk : m_timed.value(name)) {
                at += chunk.delay;
                schedule(at, chunk.bytes);
            }
        }
    }
    // In order: nothing overtakes what the camera sent before it.
    void schedule(uint32_t at, const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        if (!m_pending.isEmpty())
            at = qMax(at, m_pending.last().at);
        m_pending.append({at, bytes});
    }
    void release()
    {
        while (!m_pending.isEmpty() && m_pending.first().at <= now)
            m_ready += m_pending.takeFirst().bytes;
    }

    ScriptedPeer& m_peer;
    qint32 m_baud = 0;
    QByteArray m_line;
    QHash<QByteArray, Chunks> m_timed;
    QHash<QByteArray, bool> m_answered;
    QHash<QByteArray, int> m_sent;
    QHash<QByteArray, uint32_t> m_firstSentAt;
    QElapsedTimer m_realTime;
    QList<qint64> m_resetTimes;
    QList<Pending> m_pending;
    QByteArray m_ready;
};

// The global camera on a timed line.
class TimedCamera
{
public:
    explicit TimedCamera(int version = 102)
        : peer(version)
    {
        Tarlink.close();
        auto stream = std::make_unique<TimedLine>(peer);
        line = stream.get();
        Tarlink.open(std::move(stream));
    }
    ~TimedCamera()
    {
        Tarsic.end();
        Tarlink.close();
    }

    ScriptedPeer peer;
    TimedLine* line = nullptr;
};

// One deadline: the command whose answer is timed, the answer for a delay, and the call.
struct Deadline
{
    bool connectFirst;
    QByteArray command;
    uint32_t milliseconds;
    std::function<Chunks(uint32_t delay)> answer;
    std::function<long()> call;
    long insideResult;
    // How often the command goes out when answered in time.
    int sent;
    // The answer comes once only, so when it comes late every later attempt fails too.
    long outsideResult;
    bool retries;
};

QByteArray frameColumn()
{
    return "DAT: " + QByteArray(2 * 60, '\x11') + '\r';
}

QList<QPair<const char*, Deadline>> deadlines()
{
    Tarsic4& t = Tarsic;
    const auto late = [](const QByteArray& bytes) {
        return [bytes](uint32_t d) { return Chunks{{d, bytes}}; };
    };
    const auto ackThenLate = [](const QByteArray& first, const QByteArray& rest) {
        return [first, rest](uint32_t d) { return Chunks{{0, first}, {d, rest}}; };
    };
    const auto everyColumnLate = [](uint32_t d) {
        Chunks chunks{{0, "ACK\r"}};
        for (int x = 0; x < 80; ++x)
            chunks.append({d, frameColumn()});
        chunks.append({0, ":"});
        return chunks;
    };
    const long notResponding = ERROR_NOT_RESPONDING;
    return {
        {"reset", {false, "RS", 2250, late("\rTarsic4 v1.02\r:"), [&t] { return long(t.begin()); }, 0, 3, notResponding, true}},
        {"rate switch", {false, "BM", 1000, late("ACK\r"), [&t] { return long(t.begin()); }, 0, 1, notResponding, true}},
        {"demo mode", {false, "DM", 1000, late("ACK\r:"), [&t] { return long(t.begin()); }, 0, 1, notResponding, true}},
        {"idle", {true, "GV", 750, late("ACK\rTarsic4 v1.02\r:"), [&t] { return long(t.cameraBrightness(5)); }, 0,
                  1, notResponding, true}},
        {"command", {true, "CB", 1000, late("ACK\r:"), [&t] { return long(t.cameraBrightness(5)); }, 0, 1,
                     notResponding, false}},
        {"sleep", {true, "SL", 1000, late("ACK\r"), [&t] { return long(t.sleepLightly()); }, 0, 1, notResponding, false}},
        {"stream packet", {true, "TC", 1000, ackThenLate("ACK\r", "T 1 2 3 4 5 6 7 8\r"),
                           [&t] {
                               Tarsic4_tracking_data_t tracking;
                               const int started = t.trackColor();
                               return long(started < 0 ? started : t.getTypeTDataPacket(&tracking));
                           },
                           0, 1, notResponding, false}},
        {"frame column", {true, "SF", 1000, everyColumnLate,
                          [&t] {
                              static uint16_t frame[80 * 60];
                              return long(t.sendFrame(3, 3, frame, 80, 0, 60, 0));
                          },
                          0, 1, notResponding, false}},
        {"listing", {true, "LS", 3600000, ackThenLate("ACK\r", "\"A.TXT       \" _____A 3\r:"),
                     [&t] {
                         Tarsic4_directory_entry_t entry;
                         return long(t.listDirectory(&entry, 1, 0));
                     },
                     1, 1, notResponding, false}},
        {"file read", {true, "PR", 3600000, ackThenLate("ACK\r3\r", "abc:"),
                       [&t] {
                           uint8_t bytes[3];
                           return long(t.filePrint("A.TXT", bytes, sizeof bytes, 0));
                       },
                       3, 1, notResponding, false}},
        {"format", {true, "FM", 3600000, ackThenLate("ACK\r", ":"), [&t] { return long(t.formatDisk()); }, 0, 1,
                    notResponding, false}},
        {"frame dump", {true, "DF", 3600000, ackThenLate("ACK\r", ":"), [&t] { return long(t.dumpFrame(0, 0)); }, 0,
                        1, notResponding, false}},
        {"bitmap dump", {true, "DB", 3600000, ackThenLate("ACK\r", ":"), [&t] { return long(t.dumpBitmap()); }, 0,
                         1, notResponding, false}},
    };
}

} // namespace

Q_DECLARE_METATYPE(Deadline)

class DeadlineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void justInsideAndOutside_data();
    void justInsideAndOutside();
    void resetSweepRates_data();
    void resetSweepRates();
    void settleBeforeReset_data();
    void settleBeforeReset();
};

void DeadlineTest::justInsideAndOutside_data()
{
    QTest::addColumn<Deadline>("deadline");
    QTest::addColumn<bool>("outside");
    for (const auto& [name, deadline] : deadlines()) {
        QTest::addRow("%s, %u ms, just inside", name, deadline.milliseconds) << deadline << false;
        QTest::addRow("%s, %u ms, just outside", name, deadline.milliseconds) << deadline << true;
    }
}

void DeadlineTest::justInsideAndOutside()
{
    QFETCH(Deadline, deadline);
    QFETCH(bool, outside);
    TimedCamera camera;
    camera.peer.reply("SL", "ACK\r");
    camera.peer.replyToOthers("ACK\r:");
    if (deadline.connectFirst)
        QCOMPARE(Tarsic.begin(), 0);
    // The engine polls the line a millisecond at a time and checks its deadline before each
    // poll, so an answer due at the deadline itself may still be read.
    const uint32_t delay = outside ? deadline.milliseconds + 1 : deadline.milliseconds - 1;
    camera.line->answer(deadline.command, deadline.answer(delay));
    const int sentBefore = camera.line->sent(deadline.command);
    QCOMPARE(deadline.call(), outside ? deadline.outsideResult : deadline.insideResult);
    const int sent = camera.line->sent(deadline.command) - sentBefore;
    // A step that retries sends its command again once the deadline has passed, and only then.
    if (outside && deadline.retries)
        QVERIFY2(sent > deadline.sent, qPrintable(QString::number(sent)));
    else
        QCOMPARE(sent, deadline.sent);
}

void DeadlineTest::resetSweepRates_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("refuses230400");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<qint32>>("rates");
    const QList<qint32> sweep{230400, 115200, 19200};
    // The last attempt starts at 115200, for a camera left at that rate.
    const QList<qint32> lastSweep{115200, 115200, 19200};
    QTest::newRow("answers at once") << 102 << false << false << 0 << sweep;
    QTest::newRow("1.00 answers at once") << 100 << false << false << 0 << sweep;
    QTest::newRow("silent camera") << 102 << true << false << int(ERROR_NOT_RESPONDING)
                                   << sweep + sweep + sweep + lastSweep;
    QTest::newRow("camera that cannot switch to 230400") << 103 << false << true << 0
                                                         << sweep + sweep + sweep + lastSweep;
}

void DeadlineTest::resetSweepRates()
{
    QFETCH(int, version);
    QFETCH(bool, silent);
    QFETCH(bool, refuses230400);
    QFETCH(int, result);
    QFETCH(QList<qint32>, rates);
    TimedCamera camera(version);
    camera.peer.setSilent(silent);
    if (refuses230400)
        camera.peer.reply("BM 230400", "NCK\r:");
    QCOMPARE(Tarsic.begin(), result);
    QCOMPARE(camera.peer.resetRates(), rates);
    // A retry leaves the line 20 ms at each rate before the next, for a line that passes
    // bytes on late.
    const QList<qint64> times = camera.line->resetTimes();
    QCOMPARE(times.size(), rates.size());
    for (qsizetype i = 4; i < times.size(); i += (i % 3 == 2) ? 2 : 1)
        QVERIFY2(times.at(i) - times.at(i - 1) >= 20'000'000, qPrintable(QString::number(i)));
    if (refuses230400) {
        QCOMPARE(camera.peer.commands().count("BM 230400"), 3);
        QCOMPARE(camera.peer.commands().count("BM 115200"), 1);
    }
}

void DeadlineTest::settleBeforeReset_data()
{
    QTest::addColumn<uint32_t>("transferMs"); // 0: a quiet line
    QTest::addColumn<uint32_t>("everyMs");
    QTest::newRow("quiet line") << 0u << 0u;
    QTest::newRow("a frame still going out") << 3000u << 2u;
    QTest::newRow("a transfer with pauses") << 3000u << 200u;
}

void DeadlineTest::settleBeforeReset()
{
    QFETCH(uint32_t, transferMs);
    QFETCH(uint32_t, everyMs);
    TimedCamera camera;
    const uint32_t start = now;
    if (transferMs > 0)
        camera.line->pour("DAT: " + QByteArray(40, '\x22'), everyMs, start + transferMs);
    QCOMPARE(Tarsic.begin(), 0);
    QCOMPARE(camera.peer.resets(), 1);
    const uint32_t reset = camera.line->firstSentAt("RS");
    if (transferMs == 0) {
        // A quiet line costs a few milliseconds: a brief watch at each of the camera's rates.
        QVERIFY2(reset - start <= 10, qPrintable(QString::number(reset - start)));
    } else {
        // The reset goes out once the transfer has ended and the line was quiet for a while,
        // so a camera that hears nothing while it sends does hear it.
        QVERIFY2(reset >= start + transferMs, qPrintable(QString::number(reset - start)));
        QVERIFY2(reset <= start + transferMs + 1000, qPrintable(QString::number(reset - start)));
    }
}

QTEST_GUILESS_MAIN(DeadlineTest)
#include "tst_deadlines.moc"
