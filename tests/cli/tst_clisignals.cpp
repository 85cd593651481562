// The client interrupted: Ctrl-C and SIGTERM in the middle of a command, against the
// simulated camera on a pseudo-terminal.
#include "simpty.h"
#include "terminal.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using sim::PtySimulator;

class CliSignalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_simulator.reset(); }

    void interruptedFrame_data();
    void interruptedFrame();
    void endedStream_data();
    void endedStream();

private:
    bool cameraSending();
    std::unique_ptr<PtySimulator> m_simulator;
};

namespace {
// Generous: the commands here end within a second of the signal on an idle machine.
constexpr int FinishMsecs = 10000;

void startClient(QProcess& process, const QString& port, const QStringList& arguments)
{
    process.start(QStringLiteral(TARSIC4_CLI), QStringList{"--port", port} + arguments);
}
} // namespace

void CliSignalTest::init()
{
    failOnAnyWarning();
    m_simulator = std::make_unique<PtySimulator>();
    QVERIFY(m_simulator->start());
}

bool CliSignalTest::cameraSending()
{
    return m_simulator->withCamera([](sim::Camera& c) { return c.isSendingTransfer(); });
}

void CliSignalTest::interruptedFrame_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    QTest::newRow("Ctrl-C") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
}

void CliSignalTest::interruptedFrame()
{
    QFETCH(int, signal);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 160 x 120 at 230400 baud: about 1.7 s on the line, less than one connection attempt, so
    // that the next run has the camera back even when it did not see the frame going out.
    QProcess client;
    startClient(client, m_simulator->devicePath(), {"frame", "--width", "160", "--height", "120", dir.filePath("f.png")});
    QTRY_VERIFY_WITH_TIMEOUT(cameraSending(), FinishMsecs);
    ::kill(pid_t(client.processId()), signal);
    QVERIFY(client.waitForFinished(FinishMsecs));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), status);
    QCOMPARE(client.readAllStandardError(), QByteArray());
    // No image, and no half-written one either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(cameraSending());

    // The next run waits for the camera to finish the frame, says so on the terminal, then
    // has it back. On a loaded machine the simulated camera may resume its frame only after
    // the run's brief look at the line: the run then says it tries again instead.
    QProcess next;
    Terminal terminal;
    QVERIFY(terminal.isOpen());
    terminal.attach(next, false);
    startClient(next, m_simulator->devicePath(), {"call", "getVersion"});
    QVERIFY(terminal.waitForFinished(next, FinishMsecs + 10000));
    QCOMPARE(next.readAllStandardOutput(), QByteArray("102\n"));
    QCOMPARE(next.exitCode(), 0);
    const QByteArray shown = terminal.shown();
    QVERIFY2(shown.startsWith("\r\033[KWaiting for the camera to finish sending: ")
                 || shown.startsWith("\r\033[KConnecting: attempt 2 of 4"),
             shown.constData());
    QVERIFY2(shown.endsWith("\r\033[K"), shown.constData());
}

void CliSignalTest::endedStream_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    QTest::newRow("open-ended, SIGTERM") << "0" << SIGTERM << 0;
    QTest::newRow("open-ended, Ctrl-C") << "0" << SIGINT << 0;
    QTest::newRow("cut short") << "100000" << SIGINT << 130;
}

void CliSignalTest::endedStream()
{
    QFETCH(QString, count);
    QFETCH(int, signal);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rows = dir.filePath("rows.csv");
    QProcess client;
    client.setStandardOutputFile(rows);
    startClient(client, m_simulator->devicePath(), {"stream", "track-color", "--csv", "--count", count});
    // Rows reach the file as they come, not at the end.
    const auto written = [&] {
        QFile file(rows);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(written() >= 6, FinishMsecs);
    ::kill(pid_t(client.processId()), signal);
    QVERIFY(client.waitForFinished(FinishMsecs));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), status);
    QCOMPARE(client.readAllStandardError(), QByteArray());

    QFile file(rows);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.endsWith('\n'));
    const QList<QByteArray> lines = text.trimmed().split('\n');
    QCOMPARE(lines.first(), QByteArray("time,mx,my,x1,y1,x2,y2,pixels,confidence"));
    double last = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(',');
        QCOMPARE(fields.size(), 9);
        bool ok = false;
        const double time = fields[0].toDouble(&ok);
        QVERIFY(ok && time >= last);
        last = time;
    }
    // The stream was stopped on the way out.
    QVERIFY(!m_simulator->withCamera([](sim::Camera& c) { return c.isStreaming(); }));
}

QTEST_GUILESS_MAIN(CliSignalTest)
#include "tst_clisignals.moc"
