/*
 * Runs the simulator at SIM_TOOL_PATH as a child process and checks it from outside. One test
 * takes the device path from the tool's first output line, talks to it through the link with
 * PtyHost, then ends the tool and checks its exit. The other feeds bad arguments from a table and
 * expects an exit code and a message on standard error, with standard output empty.
 */
#include "ptyhost.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestSimTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void servesUntilTerminated();
    void rejectsBadUse_data();
    void rejectsBadUse();
};

void TestSimTool::servesUntilTerminated()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("tarsic4");
    QProcess tool;
    tool.start(SIM_TOOL_PATH, {"--firmware", "1.01", "--link", link, "--unpaced"});
    QVERIFY(tool.waitForStarted());
    QVERIFY(tool.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(tool.readLine()).trimmed();
    QVERIFY2(device.startsWith("/dev/"), qPrintable(device));
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);

    PtyHost host;
    QVERIFY(host.open(link));
    const QByteArray reply(":ACK\rTarsic4 v1.01\r:");
    // The length is given because the text starts with zeros, where a C string would end: three
    // zeros, a return, GV and a return make 7 bytes.
    QVERIFY(host.write(QByteArray("\0\0\0\rGV\r", 7)));
    QCOMPARE(host.readUntil(reply, 2000), reply);
    host.close();

    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(link));
}

void TestSimTool::rejectsBadUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Bad usage exits with 2; a link that cannot be made, with 1.
    QTest::newRow("unknown firmware") << QStringList{"--firmware", "1.04"} << 2 << "firmware";
    QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << "unknown option --fast";
    QTest::newRow("link in a missing folder")
        << QStringList{"--link", "/nonexistent-folder/tarsic4"} << 1 << "cannot make the link";
}

void TestSimTool::rejectsBadUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QProcess tool;
    tool.start(SIM_TOOL_PATH, arguments);
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitCode(), exitCode);
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_simtool.moc"
