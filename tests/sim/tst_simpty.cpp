#include "ptyhost.h"
#include "simhostinput.h"
#include "simhostrates.h"
#include "simpty.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/ioctl.h>

using namespace sim;

namespace {

const QByteArray probe("\0\0\0\rGV\r", 7);
const QByteArray probeReply(":ACK\rTarsic4 v1.02\r:");
const QByteArray banner("\rTarsic4 v1.02\r:");

std::unique_ptr<PtySimulator> startSimulator(bool paced)
{
    PtySimulator::Options options;
    options.paced = paced;
    auto simulator = std::make_unique<PtySimulator>(options);
    QString error;
    if (!simulator->start(&error))
        qFatal("cannot start the simulator: %s", qPrintable(error));
    return simulator;
}

// The host's side of a reset as the library does it: the same command at each rate in turn.
void resetSweep(PtyHost& host, std::initializer_list<speed_t> speeds)
{
    for (speed_t speed : speeds) {
        ::usleep(1000);
        host.setSpeed(speed);
        ::usleep(1000);
        host.write(QByteArray(3, '\0'));
        host.write("\rRS\r");
        ::usleep(2000);
    }
}

bool negotiate(PtyHost& host, qint32 baud, speed_t speed)
{
    if (!host.write("BM " + QByteArray::number(baud) + "\r") || !host.readUntil("ACK\r", 2000).endsWith("ACK\r"))
        return false;
    host.setSpeed(speed);
    return host.write("\r") && host.readUntil("ACK\r:", 2000).endsWith("ACK\r:");
}

// A command that answers with a block of bytes, to measure the line.
void addBlockCommand(PtySimulator& simulator, qsizetype size)
{
    simulator.withCamera([size](Camera& camera) {
        camera.commands().add("TX", [size](const Args&, Reply& reply) {
            reply.ack().raw(QByteArray(size, 'x')).prompt();
        });
    });
}

} // namespace

class TestSimPty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void resetAnswersWithBanner();
    void resetSweepGivesOneBanner_data();
    void resetSweepGivesOneBanner();
    void piecesJudgedPerRate_data();
    void piecesJudgedPerRate();
    void rateChangeSeenLate_data();
    void rateChangeSeenLate();
    void resetsOfTwoRatesInOneRead_data();
    void resetsOfTwoRatesInOneRead();
    void baudNegotiation();
    void wrongRateIsIgnored();
    void settingBetweenTwoRates();
    void outputAtWrongRateIsLost();
    void survivesReconnect();
    void hangUpFault();
    void numberHeldAfterTheLine_data();
    void numberHeldAfterTheLine();
    void pacing();
    void neverAheadOfTheLine_data();
    void neverAheadOfTheLine();
    void commandRightAfterAFrame();
    void link();
};

void TestSimPty::resetAnswersWithBanner()
{
    auto simulator = startSimulator(false);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QVERIFY(host.write(QByteArray("\0\0\0\rRS\r", 7)));
    QVERIFY(host.readUntil(banner, 2000).endsWith(banner));
    QVERIFY(host.write(probe));
    QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
}

void TestSimPty::resetSweepGivesOneBanner_data()
{
    QTest::addColumn<qint32>("startBaud");
    QTest::addColumn<bool>("lastAttempt");
    QTest::newRow("camera at 19200") << 19200 << false;
    QTest::newRow("camera at 230400") << 230400 << false;
    QTest::newRow("camera at 115200, last attempt") << 115200 << true;
}

void TestSimPty::resetSweepGivesOneBanner()
{
    QFETCH(qint32, startBaud);
    QFETCH(bool, lastAttempt);
    auto simulator = startSimulator(true);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    for (int round = 0; round < 3; ++round) {
        if (startBaud != 19200)
            QVERIFY(negotiate(host, startBaud, startBaud == 230400 ? B230400 : B115200));
        // Never two banners. A simulator thread held off the processor for the few
        // milliseconds between the host's rate changes reads the reset at the wrong rate
        // and misses it, as a real camera misses a garbled one; the host then tries again,
        // as often as the library does.
        QByteArray got;
        for (int attempt = 0; attempt < 4 && !got.contains("Tarsic4 v"); ++attempt) {
            if (lastAttempt)
                resetSweep(host, {B115200, B115200, B19200});
            else
                resetSweep(host, {B230400, B115200, B19200});
            got = host.readFor(400);
        }
        QCOMPARE(got.count("Tarsic4 v"), 1);
        QVERIFY2(got.endsWith(banner), got.toHex().constData());
        QVERIFY(host.write(probe));
        QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
    }
}

void TestSimPty::piecesJudgedPerRate_data()
{
    const QByteArray reset("\0\0\0\rRS\r", 7);
    QTest::addColumn<QList<qint32>>("seen"); // the first is the rate of the read before
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("now");
    QTest::addColumn<QStringList>("pieces");
    const auto piece = [](const QByteArray& bytes, qint32 baud) {
        return QString::fromLatin1(bytes.toHex()) + QLatin1Char('@') + QString::number(baud);
    };
    QTest::newRow("one rate: one piece, however many resets")
        << QList<qint32>{19200} << reset + reset << 19200 << QStringList{piece(reset + reset, 19200)};
    QTest::newRow("two resets, each rate seen") << QList<qint32>{230400, 115200} << reset + reset << 19200
                                                << QStringList{piece(reset, 115200), piece(reset, 19200)};
    QTest::newRow("two resets, no change seen in between")
        << QList<qint32>{230400} << reset + reset << 19200 << QStringList{piece(reset, 230400), piece(reset, 19200)};
    QTest::newRow("three resets, a rate missed: the oldest known")
        << QList<qint32>{230400} << reset + reset + reset << 19200
        << QStringList{piece(reset, 230400), piece(reset, 230400), piece(reset, 19200)};
    QTest::newRow("a command before a reset") << QList<qint32>{115200} << "GV\r" + reset << 19200
                                              << QStringList{piece("GV\r", 115200), piece(reset, 19200)};
    QTest::newRow("no NUL: one piece at the rate now")
        << QList<qint32>{19200, 115200} << QByteArray("\rGV\r") << 115200 << QStringList{piece("\rGV\r", 115200)};
    // Qt clears a custom rate on its way to each new one: a setting of no standard rate.
    QTest::newRow("a setting of no known rate is no rate sent at")
        << QList<qint32>{230400, 0} << reset + reset << 19200
        << QStringList{piece(reset, 230400), piece(reset, 19200)};
    QTest::newRow("read while the host is between two rates: the last known")
        << QList<qint32>{115200, 0} << reset << 0 << QStringList{piece(reset, 115200)};
}

void TestSimPty::piecesJudgedPerRate()
{
    QFETCH(QList<qint32>, seen);
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, now);
    QFETCH(QStringList, pieces);
    HostRateLog log;
    log.take("x", seen.first()); // the read before
    for (qint32 baud : seen)
        log.seen(baud);
    QStringList got;
    for (const RatedBytes& p : log.take(bytes, now))
        got.append(QString::fromLatin1(p.bytes.toHex()) + QLatin1Char('@') + QString::number(p.baud));
    QCOMPARE(got, pieces);
    // The next read starts from the rate of this one.
    QCOMPARE(log.take("y", now).size(), 1);
}

void TestSimPty::rateChangeSeenLate_data()
{
    QTest::addColumn<QByteArray>("before"); // written at 230400
    QTest::addColumn<bool>("change");       // then the host sets 19200
    QTest::addColumn<QByteArray>("after");  // and writes at it
    QTest::addColumn<QStringList>("pieces");
    const QByteArray reset("\0\0\0\rRS\r", 7);
    const auto piece = [](const QByteArray& bytes, qint32 baud) {
        return QString::fromLatin1(bytes.toHex()) + QLatin1Char('@') + QString::number(baud);
    };
    QTest::newRow("bytes, a change, bytes") << reset << true << reset
                                            << QStringList{piece(reset, 230400), piece(reset, 19200)};
    QTest::newRow("a change, then bytes") << QByteArray() << true << reset << QStringList{piece(reset, 19200)};
    QTest::newRow("no change") << reset << false << QByteArray() << QStringList{piece(reset, 230400)};
}

// The simulator reads only after the host has written, set a new rate and written again, as
// when it is held off the processor on a busy machine.
void TestSimPty::rateChangeSeenLate()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, change);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, pieces);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    termios tio {};
    QVERIFY(::tcgetattr(master, &tio) == 0);
    ::cfmakeraw(&tio);
    tio.c_lflag |= EXTPROC;
    QVERIFY(::tcsetattr(master, TCSANOW, &tio) == 0);
    PtyHost host;
    QVERIFY(host.open(QString::fromLocal8Bit(::ptsname(master)), B230400));
    HostInput input(master, 230400);
    QList<RatedBytes> got;
    QCOMPARE(input.read(got), HostInput::Result::Drained); // the host's opening
    QVERIFY(got.isEmpty());

    QVERIFY(host.write(before));
    if (change)
        QVERIFY(host.setSpeed(B19200));
    QVERIFY(host.write(after));
    // The terminal hands written bytes over a moment later, while a rate change shows at once.
    const int total = int(before.size() + after.size());
    QTRY_VERIFY_WITH_TIMEOUT([&] { int n = 0; return ::ioctl(master, FIONREAD, &n) == 0 && n == total; }(), 20000);
    QCOMPARE(input.read(got), HostInput::Result::Drained);
    QStringList judged;
    for (const RatedBytes& piece : got)
        judged.append(QString::fromLatin1(piece.bytes.toHex()) + QLatin1Char('@') + QString::number(piece.baud));
    QCOMPARE(judged, pieces);
}

void TestSimPty::resetsOfTwoRatesInOneRead_data()
{
    QTest::addColumn<qint32>("cameraBaud");
    QTest::newRow("camera at 230400: the first reset") << 230400;
    QTest::newRow("camera at 19200: the second reset") << 19200;
}

void TestSimPty::resetsOfTwoRatesInOneRead()
{
    QFETCH(qint32, cameraBaud);
    auto simulator = startSimulator(true);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    const QByteArray reset("\0\0\0\rRS\r", 7);
    for (int round = 0; round < 4; ++round) {
        if (cameraBaud == 230400)
            QVERIFY(negotiate(host, 230400, B230400));
        // As the library sends them: a reset, its line time and a margin, the next rate
        // and at once the next reset. A simulator held off the processor reads both at once.
        // The terminal hands written bytes over a moment later while a rate change shows at
        // once, so on a loaded machine the first reset may still come after the change; the
        // host then tries again, as the library does.
        QByteArray got;
        for (int attempt = 0; attempt < 10 && !got.contains("Tarsic4 v"); ++attempt) {
            host.setSpeed(B230400);
            QVERIFY(host.write(reset));
            ::usleep(1300);
            host.setSpeed(B19200);
            QVERIFY(host.write(reset));
            got = host.readFor(400);
        }
        QVERIFY2(got.endsWith(banner) && got.count("Tarsic4 v") == 1, got.toHex().constData());
        QVERIFY(host.write(probe));
        QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
    }
}

void TestSimPty::baudNegotiation()
{
    auto simulator = startSimulator(true);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QVERIFY(negotiate(host, 230400, B230400));
    QCOMPARE(simulator->withCamera([](Camera& c) { return c.baudRate(); }), 230400);
    QVERIFY(host.write(probe));
    QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
    QVERIFY(host.write("DM 0\r"));
    QCOMPARE(host.readUntil("ACK\r:", 2000), QByteArray("ACK\r:"));
}

void TestSimPty::wrongRateIsIgnored()
{
    auto simulator = startSimulator(false);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath(), B115200));
    QVERIFY(host.write(probe + "DM 1\r"));
    QCOMPARE(host.readFor(200), QByteArray());
    QVERIFY(!simulator->withCamera([](Camera& c) { return c.demoMode(); }));

    host.setSpeed(B19200);
    QVERIFY(host.write(probe));
    QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
    QCOMPARE(host.readFor(50), QByteArray());
}

// Qt clears a custom rate on its way to each new one, through B4000000, and a busy machine
// may hold the host there: what the simulator reads meanwhile it hears at the rate before,
// and answers at it, instead of at no rate (which held the paced line for a minute).
void TestSimPty::settingBetweenTwoRates()
{
    auto simulator = startSimulator(true);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QVERIFY(host.setSpeed(B4000000));
    QVERIFY(host.write(probe));
    QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
}

void TestSimPty::outputAtWrongRateIsLost()
{
    auto simulator = startSimulator(true);
    addBlockCommand(*simulator, 23040); // one second at 230400
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QVERIFY(negotiate(host, 230400, B230400));
    QVERIFY(host.write("TX\r"));
    host.setSpeed(B115200);
    const QByteArray heard = host.readFor(1200);
    QVERIFY2(heard.count('x') < 11520, qPrintable(QString::number(heard.count('x'))));
    host.setSpeed(B230400);
    QVERIFY(host.write(probe));
    QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
}

void TestSimPty::survivesReconnect()
{
    auto simulator = startSimulator(false);
    QVERIFY(!simulator->hostAttached());
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QTRY_VERIFY(simulator->hostAttached());
    QVERIFY(host.write("DM 1\r"));
    QCOMPARE(host.readUntil("ACK\r:", 2000), QByteArray("ACK\r:"));
    QVERIFY(negotiate(host, 230400, B230400));

    for (int round = 0; round < 2; ++round) {
        host.close();
        QTRY_VERIFY(!simulator->hostAttached());
        QVERIFY(host.open(simulator->devicePath(), B230400));
        QVERIFY(host.write(probe));
        QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
    }
    // Closing the port is no reset.
    QVERIFY(simulator->withCamera([](Camera& c) { return c.demoMode(); }));
    QCOMPARE(simulator->withCamera([](Camera& c) { return c.baudRate(); }), 230400);
}

void TestSimPty::hangUpFault()
{
    auto simulator = startSimulator(false);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    simulator->injectFault(Fault::HangUp, "GV");
    QVERIFY(host.write(probe));
    const QByteArray got = host.readUntil("never", 2000);
    QVERIFY(host.isDead());
    QVERIFY(simulator->hasHungUp());
    QVERIFY(!simulator->hostAttached());
    QVERIFY2(probeReply.startsWith(got) && got.size() < probeReply.size(), got.constData());
    simulator->stop();
}

void TestSimPty::numberHeldAfterTheLine_data()
{
    QTest::addColumn<bool>("hangUp"); // the camera hangs up, else the simulator stops
    QTest::newRow("stopped") << false;
    QTest::newRow("hung up") << true;
}

// A host's port removes its lock file only after closing the device: the terminal's number
// must not go to a terminal opened meanwhile, whose port would then be found locked.
void TestSimPty::numberHeldAfterTheLine()
{
    QFETCH(bool, hangUp);
    auto simulator = startSimulator(false);
    const QString path = simulator->devicePath();
    PtyHost host;
    QVERIFY(host.open(path));
    if (hangUp) {
        simulator->injectFault(Fault::HangUp, "GV");
        QVERIFY(host.write(probe));
    } else {
        simulator->stop();
    }
    host.readUntil("never", 2000);
    QVERIFY(host.isDead());
    host.close();
    const int next = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(next >= 0);
    const auto closeNext = qScopeGuard([next] { ::close(next); });
    QVERIFY(QString::fromLocal8Bit(::ptsname(next)) != path);
}

void TestSimPty::pacing()
{
    // 2304 bytes at 230400 baud take 0.1 s on a real line; the bounds are loose on purpose.
    auto simulator = startSimulator(true);
    addBlockCommand(*simulator, 2304);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QVERIFY(negotiate(host, 230400, B230400));
    const QByteArray expected = "ACK\r" + QByteArray(2304, 'x') + ":";
    QElapsedTimer timer;
    timer.start();
    QVERIFY(host.write("TX\r"));
    QCOMPARE(host.readUntil(expected, 5000), expected);
    QVERIFY2(timer.elapsed() >= 80, qPrintable(QString::number(timer.elapsed())));
}

void TestSimPty::neverAheadOfTheLine_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<qsizetype>("replySize");
    QTest::newRow("idle step") << probe << probeReply.size();
    QTest::newRow("bitmap") << QByteArray("SB\r") << qsizetype(4 + 600 + 2);
    QTest::newRow("80 x 60 frame") << QByteArray("SF 3 3\r") << qsizetype(4 + 80 * (5 + 120 + 1) + 1);
}

void TestSimPty::neverAheadOfTheLine()
{
    QFETCH(QByteArray, command);
    QFETCH(qsizetype, replySize);
    auto simulator = startSimulator(true);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QVERIFY(negotiate(host, 230400, B230400));
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(host.write(command));
        QList<QPair<qsizetype, qint64>> arrivals;
        QCOMPARE(host.readCount(replySize, 5000, clock, &arrivals).size(), replySize);
        // The command crosses the line, then every byte of the reply: the k-th byte cannot be
        // here before the line time of the command and k bytes.
        for (const auto& [count, at] : arrivals) {
            const qint64 line = (command.size() + count) * 10'000'000'000LL / 230400;
            QVERIFY2(at >= line, qPrintable(QStringLiteral("%1 bytes after %2 us, line time %3 us")
                                                .arg(count).arg(at / 1000).arg(line / 1000)));
        }
    }
}

void TestSimPty::commandRightAfterAFrame()
{
    // The camera is done with a frame once its prompt went out, and hears what comes next.
    auto simulator = startSimulator(true);
    PtyHost host;
    QVERIFY(host.open(simulator->devicePath()));
    QVERIFY(negotiate(host, 230400, B230400));
    const qsizetype frameReply = 4 + 80 * (5 + 120 + 1) + 1;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 5; ++round) {
        QVERIFY(host.write("SF 3 3\r"));
        const QByteArray frame = host.readCount(frameReply, 5000, clock);
        QCOMPARE(frame.size(), frameReply);
        QVERIFY(frame.endsWith(":"));
        ::usleep(500);
        QVERIFY(host.write(probe));
        QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
    }
}

void TestSimPty::link()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PtySimulator::Options options;
    options.linkPath = dir.filePath("camera");
    {
        PtySimulator simulator(options);
        QVERIFY(simulator.start());
        QCOMPARE(QFileInfo(options.linkPath).symLinkTarget(), simulator.devicePath());
        PtyHost host;
        QVERIFY(host.open(options.linkPath));
        QVERIFY(host.write(probe));
        QCOMPARE(host.readUntil(probeReply, 2000), probeReply);
    }
    QVERIFY(!QFileInfo::exists(options.linkPath));

    // A path that is not a link is left alone.
    QFile file(options.linkPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PtySimulator simulator(options);
    QString error;
    QVERIFY(!simulator.start(&error));
    QVERIFY2(error.contains("link"), qPrintable(error));
    QVERIFY(QFileInfo(options.linkPath).isFile());
}

QTEST_GUILESS_MAIN(TestSimPty)
#include "tst_simpty.moc"
