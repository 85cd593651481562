// Long operations: their progress reports, stopping them, and a line that goes away.
#include "ptypeer.h"
#include "simpty.h"
#include "testsupport.h"
#include "traffic.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using sim::PtySimulator;

Q_DECLARE_METATYPE(Tarsic4Progress::Operation)

namespace {

using Operation = std::function<int()>;

// Every report the camera made, in order.
struct Recorder
{
    std::vector<Tarsic4Progress> reports;
    Recorder()
    {
        Tarsic.setProgressObserver([this](const Tarsic4Progress& p) { reports.push_back(p); });
    }
    ~Recorder() { Tarsic.setProgressObserver({}); }
    std::vector<Tarsic4Progress> of(Tarsic4Progress::Operation operation) const
    {
        std::vector<Tarsic4Progress> out;
        for (const Tarsic4Progress& p : reports) {
            if (p.operation == operation)
                out.push_back(p);
        }
        return out;
    }
};

// Reports of one operation arrive in order: counts and times never go back.
bool inOrder(const std::vector<Tarsic4Progress>& reports)
{
    for (size_t i = 1; i < reports.size(); ++i) {
        if (reports[i].done < reports[i - 1].done || reports[i].elapsedMs < reports[i - 1].elapsedMs)
            return false;
    }
    return true;
}

std::vector<uint16_t> frameBuffer(640 * 480);

// A stop asked for from another thread, from a progress report: the call goes on once it has
// been asked, so that it lands where the test wants it however slowly that thread runs.
void stopFromElsewhere()
{
    std::thread([] { Tarsic.requestStop(); }).join();
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class LongWorkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void cleanup();

    void progressEndsAtTotal_data();
    void progressEndsAtTotal();
    void stopMidFrameThenCommand();
    void stallMidFrameThenCommand();
    void drainAheadOfTheNextCommand();
    void stopOnlyTheRunningOperation();
    void stopDuringIdleStepThenCommand();
    void hangUpEndsTheWait_data();
    void hangUpEndsTheWait();

private:
    bool connect(bool paced);
    std::unique_ptr<PtySimulator> m_simulator;
};

void LongWorkTest::cleanup()
{
    Tarsic.setProgressObserver({});
    Tarsic.end();
    Tarlink.close();
    m_simulator.reset();
}

bool LongWorkTest::connect(bool paced)
{
    PtySimulator::Options options;
    options.paced = paced;
    m_simulator = std::make_unique<PtySimulator>(options);
    return m_simulator->start() && Tarlink.openForCamera(m_simulator->devicePath()) && Tarsic.begin() == 0;
}

void LongWorkTest::progressEndsAtTotal_data()
{
    QTest::addColumn<bool>("paced");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Tarsic4Progress::Operation>("kind");
    QTest::addColumn<int>("total"); // 0: the camera does not say

    const auto frame = [](int h, int v) {
        return Operation([=] { return Tarsic.sendFrame(h, v, frameBuffer.data(), 640, 0, 480, 0); });
    };
    static Tarsic4_image_data_t bitmap;
    QTest::newRow("frame 640x480") << false << frame(0, 0) << Tarsic4Progress::Frame << 640;
    QTest::newRow("frame 80x60 paced") << true << frame(3, 3) << Tarsic4Progress::Frame << 80;
    QTest::newRow("bitmap paced") << true << Operation([] { return Tarsic.sendBitmap(&bitmap); })
                                  << Tarsic4Progress::Bitmap << 600;
    // A frame dumped at full size makes a file of 921654 bytes to read back.
    QTest::newRow("file read") << false << Operation([] {
        return Tarsic.dumpFrame(0, 0) == 0 ? Tarsic.filePrint("FRAME000.BMP", nullptr, 0, 0) : -100;
    }) << Tarsic4Progress::FileRead << 921654;
    QTest::newRow("listing") << false << Operation([] { return Tarsic.listDirectory(nullptr, 0, 0); })
                             << Tarsic4Progress::Listing << 0;
    QTest::newRow("format") << false << Operation([] { return Tarsic.formatDisk(); }) << Tarsic4Progress::Format
                            << 0;
}

void LongWorkTest::progressEndsAtTotal()
{
    QFETCH(bool, paced);
    QFETCH(Operation, operation);
    QFETCH(Tarsic4Progress::Operation, kind);
    QFETCH(int, total);
    QVERIFY(connect(paced));
    Recorder recorder;
    const int result = operation();
    QVERIFY2(result >= 0, qPrintable(QString::number(result)));
    const std::vector<Tarsic4Progress> reports = recorder.of(kind);
    QVERIFY(reports.size() >= 2);
    QVERIFY(inOrder(reports));
    QCOMPARE(reports.front().done, 0ul);
    QCOMPARE(reports.back().total, (unsigned long)total);
    if (total > 0) {
        QCOMPARE(reports.back().done, (unsigned long)total);
        for (const Tarsic4Progress& p : reports)
            QVERIFY(p.done <= p.total || p.total == 0);
    } else if (kind == Tarsic4Progress::Listing) {
        QCOMPARE(reports.back().done, (unsigned long)result);
    }
    QCOMPARE(reports.back().baud, 230400l);
    QVERIFY(!Tarsic.wasStopped());
    QVERIFY(recorder.of(Tarsic4Progress::Drain).empty());
}

void LongWorkTest::stopMidFrameThenCommand()
{
    QVERIFY(connect(true));
    Recorder recorder;
    bool stopAsked = false;
    Tarsic.setProgressObserver([&](const Tarsic4Progress& p) {
        recorder.reports.push_back(p);
        // A paced 160 x 120 frame takes about 1.7 s; stop it a fifth of the way in.
        if (p.operation == Tarsic4Progress::Frame && p.done >= 32 && !stopAsked) {
            stopAsked = true;
            stopFromElsewhere();
        }
    });
    const int result = Tarsic.sendFrame(2, 2, frameBuffer.data(), 160, 0, 120, 0);
    QCOMPARE(result, int(ERROR_NOT_RESPONDING));
    QVERIFY(Tarsic.wasStopped());
    QVERIFY(recorder.of(Tarsic4Progress::Frame).back().done < 160);

    // The camera still sends the rest of the frame: the next command waits for it, then works.
    Tarsic4_tracking_window_t window{};
    QCOMPARE(Tarsic.getTrackingWindow(&window), 0);
    QVERIFY(!Tarsic.wasStopped());
    QCOMPARE(window.bottomRightX, 159);
    const std::vector<Tarsic4Progress> drain = recorder.of(Tarsic4Progress::Drain);
    QVERIFY(drain.size() >= 2);
    QVERIFY(inOrder(drain));
    QVERIFY(drain.front().total > 0);
    QCOMPARE(drain.back().done, drain.back().total);
    // The rest of the frame minus what came before the stop: at least one column.
    QVERIFY(drain.back().done >= 5 + 240 + 1);
    QCOMPARE(Tarsic.sendFrame(3, 3, frameBuffer.data(), 80, 0, 60, 0), 0);
}

void LongWorkTest::stallMidFrameThenCommand()
{
    QVERIFY(connect(true));
    Recorder recorder;
    // A paced 160 x 120 frame whose camera stops for 4 s after 40 of its 160 columns, then
    // sends the rest: the frame runs out of time, as it should.
    const unsigned long columnBytes = 5 + 240 + 1;
    sim::FaultSpec stall{sim::Fault::Stall, "SF", 0};
    stall.stallMs = 4000;
    stall.stallAfter = qsizetype(40 * columnBytes);
    m_simulator->injectFault(stall);
    QCOMPARE(Tarsic.sendFrame(2, 2, frameBuffer.data(), 160, 0, 120, 0), int(ERROR_NOT_RESPONDING));
    QVERIFY(!Tarsic.wasStopped());
    QVERIFY(Tarsic.isDrainPending());
    QCOMPARE(recorder.of(Tarsic4Progress::Frame).back().done, 40ul);

    // The camera comes back and goes on with the frame; the next command waits for the line to
    // be quiet, saying so, and works at the first try.
    QTRY_VERIFY_WITH_TIMEOUT(m_simulator->withCamera([](sim::Camera& c) { return c.msUntilOutput() <= 0; }), 10000);
    Tarsic4_tracking_window_t window{};
    QCOMPARE(Tarsic.getTrackingWindow(&window), 0);
    QCOMPARE(window.bottomRightX, 159);
    QVERIFY(!Tarsic.isDrainPending());
    const std::vector<Tarsic4Progress> drain = recorder.of(Tarsic4Progress::Drain);
    QVERIFY(drain.size() >= 2);
    QCOMPARE(drain.front().total, 120 * columnBytes + 1);
    QCOMPARE(drain.back().done, drain.back().total);
    QCOMPARE(Tarsic.sendFrame(3, 3, frameBuffer.data(), 80, 0, 60, 0), 0);
}

// What the window does while idle after Stop: drainLine() takes the rest of the transfer, a
// stop of it leaves the rest pending, and the next command then finds the line free.
void LongWorkTest::drainAheadOfTheNextCommand()
{
    QVERIFY(connect(true));
    Recorder recorder;
    bool stopFrame = false;
    bool stopDrain = false;
    Tarsic.setProgressObserver([&](const Tarsic4Progress& p) {
        recorder.reports.push_back(p);
        const bool stop = (p.operation == Tarsic4Progress::Frame && p.done >= 20 && std::exchange(stopFrame, false))
            || (p.operation == Tarsic4Progress::Drain && p.done >= 5000 && std::exchange(stopDrain, false));
        if (stop)
            stopFromElsewhere();
    });
    QCOMPARE(Tarsic.drainLine(), 0); // nothing pending: at once
    QVERIFY(recorder.of(Tarsic4Progress::Drain).empty());

    stopFrame = true;
    QCOMPARE(Tarsic.sendFrame(2, 2, frameBuffer.data(), 160, 0, 120, 0), int(ERROR_NOT_RESPONDING));
    QVERIFY(Tarsic.isDrainPending());
    stopDrain = true;
    QCOMPARE(Tarsic.drainLine(), int(ERROR_NOT_RESPONDING));
    QVERIFY(Tarsic.wasStopped());
    QVERIFY(Tarsic.isDrainPending());
    const unsigned long total = recorder.of(Tarsic4Progress::Drain).front().total;
    const unsigned long first = recorder.of(Tarsic4Progress::Drain).back().done;
    QVERIFY(first >= 5000 && first < total);

    recorder.reports.clear();
    QCOMPARE(Tarsic.drainLine(), 0);
    QVERIFY(!Tarsic.isDrainPending());
    const std::vector<Tarsic4Progress> rest = recorder.of(Tarsic4Progress::Drain);
    // Only the rest: reports are throttled, so the first drain took at least what it last said.
    QCOMPARE(rest.back().done, rest.front().total);
    QVERIFY(rest.front().total > 0 && rest.front().total <= total - first);
    recorder.reports.clear();
    QCOMPARE(Tarsic.getServoPosition(0), 1500);
    QVERIFY(recorder.of(Tarsic4Progress::Drain).empty());
}

void LongWorkTest::stopOnlyTheRunningOperation()
{
    QVERIFY(connect(false));
    // Asked for while nothing runs: nothing to stop, and the next call is not harmed.
    Tarsic.requestStop();
    QCOMPARE(Tarsic.idleCamera(), 0);
    QVERIFY(!Tarsic.wasStopped());

    // A call that would wait for an hour ends at once when stopped, from another thread.
    m_simulator->injectFault(sim::Fault::NoAnswer, "FM");
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Tarsic.requestStop();
        }
    });
    const int format = Tarsic.formatDisk();
    done = true;
    stopper.join();
    QCOMPARE(format, int(ERROR_NOT_RESPONDING));
    QVERIFY(Tarsic.wasStopped());

    // Begin stopped from its own progress report, on the thread that runs it.
    Tarsic.setProgressObserver([](const Tarsic4Progress& p) {
        if (p.operation == Tarsic4Progress::Begin)
            Tarsic.requestStop();
    });
    QVERIFY(Tarsic.begin() < 0);
    QVERIFY(Tarsic.wasStopped());
    Tarsic.setProgressObserver({});
    QCOMPARE(Tarsic.begin(), 0);
    QCOMPARE(Tarsic.listDirectory(nullptr, 0, 0), 3);
}

// A stop while the idle step waits for its answer: the answer still comes, and the next
// command must not take it for its own idle step's.
void LongWorkTest::stopDuringIdleStepThenCommand()
{
    QVERIFY(connect(false));
    bool stopAsked = false;
    // The traffic observer runs on this thread as the probe goes out, before its wait.
    Tarsic.setTrafficObserver([&](const TrafficEvent& event) {
        if (!stopAsked && event.kind == TrafficEvent::Kind::Command && event.text == "\\0\\0\\0\\rGV\\r") {
            stopAsked = true;
            Tarsic.requestStop();
        }
    });
    QCOMPARE(Tarsic.getButtonState(), int(ERROR_NOT_RESPONDING));
    QVERIFY(Tarsic.wasStopped());
    Tarsic.setTrafficObserver({});
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Tarsic.getServoPosition(0), 1500);
    QVERIFY(!Tarsic.wasStopped());
}

void LongWorkTest::hangUpEndsTheWait_data()
{
    QTest::addColumn<bool>("pty");
    QTest::newRow("pseudo-terminal") << true;
    QTest::newRow("in-memory peer") << false;
}

void LongWorkTest::hangUpEndsTheWait()
{
    QFETCH(bool, pty);
    // A listing that stops half way: without the hang-up it would wait out its hour.
    const QByteArray halfListing = "ACK\r \".           \" ____D_ \r \"..          \" ____D_ \r";
    PtyPeer ptyPeer;
    ScriptedPeer memoryPeer;
    MemoryStream* memory = nullptr;
    if (pty) {
        QVERIFY(ptyPeer.start());
        QVERIFY(Tarlink.openForCamera(ptyPeer.devicePath()));
        ptyPeer.withScript([&](ScriptedPeer& s) { s.reply("LS", halfListing); });
    } else {
        std::unique_ptr<MemoryStream> stream = memoryPeer.makeStream();
        memory = stream.get();
        QVERIFY(Tarlink.open(std::move(stream)));
        memoryPeer.reply("LS", halfListing);
    }
    QCOMPARE(Tarsic.begin(), 0);
    QVERIFY(!Tarsic.lineLost());

    Recorder recorder;
    QElapsedTimer sinceHangUp;
    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sinceHangUp.start();
        if (pty)
            ptyPeer.hangUp();
        else
            memory->peerHangUp();
    });
    const int result = Tarsic.listDirectory(nullptr, 0, 0);
    const qint64 late = sinceHangUp.elapsed();
    unplug.join();
    QCOMPARE(result, int(ERROR_NOT_RESPONDING));
    QVERIFY2(late < 1000, qPrintable(QString::number(late)));
    QVERIFY(Tarsic.lineLost());
    QVERIFY(!Tarsic.wasStopped());
    // The entries that came before were reported.
    QCOMPARE(recorder.of(Tarsic4Progress::Listing).back().done, 2ul);

    // Nothing waits on a lost line, begin's deadlines included.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Tarsic.begin(), int(ERROR_NOT_RESPONDING));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    Tarlink.close();

    // The camera back on a port opened again: all is as before.
    ScriptedPeer back;
    QVERIFY(Tarlink.open(back.makeStream()));
    QVERIFY(!Tarsic.lineLost());
    QCOMPARE(Tarsic.begin(), 0);
}

QTEST_GUILESS_MAIN(LongWorkTest)
#include "tst_longwork.moc"
