// The traffic log: what the observer sees of the library's conversation with the simulated
// camera, and how bytes are turned into lines.
#include "simpty.h"
#include "testsupport.h"
#include "traffic.h"

#include <memory>
#include <vector>

using namespace sim;
using Kind = TrafficEvent::Kind;
using Direction = TrafficEvent::Direction;

class TrafficTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void escaping_data();
    void escaping();
    void recorderLines();
    void beginShowsSweepsAndBanner();
    void frameIsOneSummary();
    void bitmapIsASummary();
    void unansweredCommandIsSeenAtOnce();
    void noObserverSeesNothing();

private:
    bool connect();
    void watch();

    std::unique_ptr<PtySimulator> m_simulator;
    std::vector<TrafficEvent> m_events;
};

void TrafficTest::init()
{
    failOnAnyWarning();
    m_events.clear();
}

void TrafficTest::cleanup()
{
    Tarsic.setTrafficObserver({});
    Tarsic.end();
    Tarlink.close();
    m_simulator.reset();
}

void TrafficTest::watch()
{
    Tarsic.setTrafficObserver([this](const TrafficEvent& event) { m_events.push_back(event); });
}

bool TrafficTest::connect()
{
    PtySimulator::Options options;
    options.paced = false;
    m_simulator = std::make_unique<PtySimulator>(options);
    QString error;
    if (!m_simulator->start(&error)) {
        qWarning("cannot start the simulator: %s", qPrintable(error));
        return false;
    }
    return Tarlink.openForCamera(m_simulator->devicePath()) && Tarsic.begin() == 0;
}

void TrafficTest::escaping_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("GV") << "GV";
    QTest::newRow("carriage return and zeros") << QByteArray("\0\0\rRS\r", 6) << "\\0\\0\\rRS\\r";
    QTest::newRow("backslash") << QByteArray("a\\b") << "a\\\\b";
    QTest::newRow("other control and high bytes") << QByteArray("\x01\x7f\xff\n\t") << "\\x01\\x7F\\xFF\\n\\t";
}

void TrafficTest::escaping()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(escapeTraffic(bytes.constData(), size_t(bytes.size()))), text);
}

// Bytes into events without a camera: the prompt is a line of its own, writes gather into
// one command until a reply is awaited, a transfer is one summary, noise is cut into lines.
void TrafficTest::recorderLines()
{
    std::vector<TrafficEvent> events;
    TrafficRecorder recorder([&](const TrafficEvent& event) { events.push_back(event); });
    auto receive = [&](const QByteArray& bytes) {
        for (char c : bytes)
            recorder.received(uint8_t(c));
    };
    recorder.rateChanged(115200);
    recorder.sent("BM ", 3);
    recorder.sent("230400", 6);
    recorder.sent("\r", 1);
    recorder.waiting(true);
    receive(":ACK\r\rTarsic4 v1.02\r:");
    recorder.transferBegins("binary data");
    receive(QByteArray(600, '\r'));
    recorder.transferEnds(false);
    receive(QByteArray(300, 'x'));
    recorder.flushed();

    struct Expected
    {
        Direction direction;
        Kind kind;
        std::string text;
    };
    const std::vector<Expected> expected = {
        {Direction::Sent, Kind::Command, "BM 230400\\r"},
        {Direction::Received, Kind::ReplyLine, ":"},
        {Direction::Received, Kind::ReplyLine, "ACK"},
        {Direction::Received, Kind::ReplyLine, "Tarsic4 v1.02"},
        {Direction::Received, Kind::ReplyLine, ":"},
        {Direction::Received, Kind::BinarySummary, "binary data: 600 bytes in 0 ms"},
        {Direction::Received, Kind::ReplyLine, std::string(255, 'x')},
        {Direction::Received, Kind::ReplyLine, std::string(45, 'x')},
    };
    QCOMPARE(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(events[i].direction, expected[i].direction);
        QCOMPARE(events[i].kind, expected[i].kind);
        QCOMPARE(events[i].text, expected[i].text);
        QCOMPARE(events[i].rate, 115200L);
    }
}

void TrafficTest::beginShowsSweepsAndBanner()
{
    watch();
    QVERIFY(connect());

    std::vector<long> sweepRates;
    bool banner = false;
    for (const TrafficEvent& event : m_events) {
        if (event.kind == Kind::ResetSweep) {
            QCOMPARE(event.text, std::string("\\0\\0\\0\\rRS\\r"));
            sweepRates.push_back(event.rate);
        }
        if (event.kind == Kind::ReplyLine && event.text == "Tarsic4 v1.02") {
            QCOMPARE(event.rate, 19200L);
            banner = true;
        }
    }
    QCOMPARE(sweepRates, (std::vector<long>{230400, 115200, 19200}));
    QVERIFY(banner);
    // The rate switch is written at 19200; the camera's display mode command at the new rate.
    auto command = [this](const std::string& text) {
        for (const TrafficEvent& event : m_events) {
            if (event.kind == Kind::Command && event.text == text)
                return event.rate;
        }
        return 0L;
    };
    QCOMPARE(command("BM 230400\\r"), 19200L);
    QCOMPARE(command("DM 0\\r"), 230400L);
    // Events come in the order of the line.
    for (size_t i = 1; i < m_events.size(); ++i)
        QVERIFY(m_events[i].time >= m_events[i - 1].time);
}

void TrafficTest::frameIsOneSummary()
{
    QVERIFY(connect());
    watch();
    std::vector<uint16_t> frame(640 * 480);
    QCOMPARE(Tarsic.sendFrame(0, 0, frame.data(), 640, 0, 480, 0), 0);

    QStringList lines;
    for (const TrafficEvent& event : m_events)
        lines.append(QString::fromStdString(formatTraffic(event, m_events.front().time)).mid(17));
    QCOMPARE(lines.size(), 9);
    // The idle step and its reply, the command and its acknowledgement, 640 columns of a
    // header, 960 bytes and a carriage return summed up in one event, the prompt.
    const QStringList expected = {
        "> \\0\\0\\0\\rGV\\r", "< :", "< ACK", "< Tarsic4 v1.02", "< :", "> SF 0 0\\r", "< ACK", lines[7], "< :",
    };
    QCOMPARE(lines, expected);
    QVERIFY2(lines[7].startsWith("< [frame columns: 618240 bytes in "), qPrintable(lines[7]));
}

void TrafficTest::bitmapIsASummary()
{
    QVERIFY(connect());
    watch();
    Tarsic4_image_data_t bitmap{};
    QCOMPARE(Tarsic.sendBitmap(&bitmap), 0);
    QVERIFY(m_events.size() >= 3);
    const TrafficEvent* last = &m_events.back() - 2;
    QCOMPARE(last[0].text, std::string("ACK"));
    QCOMPARE(last[1].kind, Kind::BinarySummary);
    QVERIFY2(QString::fromStdString(last[1].text).startsWith("binary data: 600 bytes"), last[1].text.c_str());
    QCOMPARE(last[2].text, std::string(":"));
}

// A command the camera does not answer shows while the library still waits for it, and on
// its own: the next command's idle step is not run into it.
void TrafficTest::unansweredCommandIsSeenAtOnce()
{
    QVERIFY(connect());
    m_simulator->injectFault(Fault::NoAnswer, "GB");
    // The observer runs on the calling thread: what it sees during the call comes in time.
    bool waiting = false;
    bool seenWhileWaiting = false;
    Tarsic.setTrafficObserver([&](const TrafficEvent& event) {
        if (event.kind == Kind::Command && event.text == "GB\\r")
            seenWhileWaiting = waiting;
        m_events.push_back(event);
    });
    waiting = true;
    QVERIFY(Tarsic.getButtonState() < 0);
    waiting = false;
    QVERIFY(seenWhileWaiting);
    QCOMPARE(Tarsic.getButtonDuration(), 0);
    QStringList commands;
    for (const TrafficEvent& event : m_events) {
        if (event.kind == Kind::Command)
            commands.append(QString::fromStdString(event.text));
    }
    QCOMPARE(commands.mid(0, 3), (QStringList{"\\0\\0\\0\\rGV\\r", "GB\\r", "\\0\\0\\0\\rGV\\r"}));
}

void TrafficTest::noObserverSeesNothing()
{
    watch();
    Tarsic.setTrafficObserver({});
    QVERIFY(connect());
    QCOMPARE(Tarsic.idleCamera(), 0);
    QVERIFY(m_events.empty());
}

QTEST_GUILESS_MAIN(TrafficTest)
#include "tst_traffic.moc"
