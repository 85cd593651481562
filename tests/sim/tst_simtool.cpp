/*
 * Runs the simulator program as a child process and judges it from outside, by its output, its
 * replies and its exit code. In the serving tests the first line on standard output names the
 * device or network address, so they read that line before they connect. They then send camera
 * commands, compare the raw reply bytes and end the tool with a terminate request. The other tests
 * let the tool exit by itself and look at what it printed. Each test starts its own process, so no
 * camera state carries over.
 */
#include "ptyhost.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class TestSimTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and each data row; the pattern matches any text, so a
    // single warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void servesUntilTerminated();
    void listensOnTheNetwork();
    void cardOptions_data();
    void cardOptions();
    void signalPressesTheButton();
    void helpNamesTheOptions();
    void rejectsBadUse_data();
    void rejectsBadUse();
};

void TestSimTool::servesUntilTerminated()
{
    QTemporaryDir dir;
    // The link goes into a fresh temporary folder, so its name cannot clash with one left by an
    // earlier run.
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
    // The first colon answers the carriage return after the zeros; the acknowledgement, the
    // version and the next prompt belong to GV.
    const QByteArray reply(":ACK\rTarsic4 v1.01\r:");
    // The length must be given: the literal starts with zero bytes, and a plain C string would end
    // at once. Three zeros, a carriage return, G, V and a carriage return make 7.
    QVERIFY(host.write(QByteArray("\0\0\0\rGV\r", 7)));
    QCOMPARE(host.readUntil(reply, 2000), reply);
    host.close();

    // On Unix this sends SIGTERM. A process killed by it would count as crashed, so a normal exit
    // with code 0 shows that the tool caught the signal and shut down in order, taking its link
    // with it.
    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(link));
}

void TestSimTool::listensOnTheNetwork()
{
    QProcess tool;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number is
    // known only from the printed address.
    tool.start(SIM_TOOL_PATH, {"--listen", "0", "--unpaced"});
    QVERIFY(tool.waitForStarted());
    QVERIFY(tool.waitForReadyRead(5000));
    const QString address = QString::fromLocal8Bit(tool.readLine()).trimmed();
    const QRegularExpressionMatch match = QRegularExpression("^rfc2217://127\\.0\\.0\\.1:(\\d+)$").match(address);
    QVERIFY2(match.hasMatch(), qPrintable(address));

    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    QCOMPARE(::getaddrinfo("127.0.0.1", match.captured(1).toLatin1().constData(), &hints, &found), 0);
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QCOMPARE(::connect(fd, found->ai_addr, found->ai_addrlen), 0);
    ::freeaddrinfo(found);
    // A Telnet server offering the Com Port option, with the camera behind it at 19200.
    QVERIFY(::send(fd, "\0\0\0\rGV\r", 7, 0) == 7);
    QByteArray heard;
    const QByteArray reply(":ACK\rTarsic4 v1.02\r:");
    QElapsedTimer clock;
    clock.start();
    // TCP may deliver the reply in any pieces, so they are gathered until the whole of it is
    // there. The 100 ms poll lets the 5 s limit be checked even when nothing arrives, and a recv()
    // result of 0 or less means closed or failed.
    while (!heard.contains(reply) && clock.elapsed() < 5000) {
        pollfd p{fd, POLLIN, 0};
        char buffer[256];
        if (::poll(&p, 1, 100) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            heard.append(buffer, n);
        }
    }
    ::close(fd);
    // FF FB is the Telnet IAC WILL, so the server must open the negotiation itself. This client
    // never answers it, and the camera's reply must come through all the same.
    QVERIFY2(heard.startsWith("\xff\xfb"), heard.toHex().constData());
    QVERIFY(heard.contains("\xff\xfd\x2c")); // IAC DO COM-PORT-OPTION
    QVERIFY(heard.contains(reply));

    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitCode(), 0);
}

void TestSimTool::cardOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("expected"); // the start of the listing's reply
    QTest::newRow("a card in memory") << QString() << QByteArray("ACK\r\"README.TXT  \"");
    // This row expects the whole reply up to the prompt, so no second file may be listed. The name
    // is in capitals and padded to 12 characters, and 5 is the length of "hello".
    QTest::newRow("a card in a folder") << QString("--card-folder") << QByteArray("ACK\r\"HOST.TXT    \" _____A 5\r:");
    QTest::newRow("no card") << QString("--no-card") << QByteArray("ACK\rERR card not found");
}

void TestSimTool::cardOptions()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, expected);
    QTemporaryDir folder;
    // Written for every row, though just the folder row passes it on. Closing it before the tool
    // starts puts all 5 bytes on disk for the listing.
    QFile file(folder.filePath("host.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    QStringList arguments{"--unpaced"};
    if (!option.isEmpty())
        arguments << option;
    // The folder is the option's value, so it must come right after it in the list.
    if (option == "--card-folder")
        arguments << folder.path();

    QProcess tool;
    tool.start(SIM_TOOL_PATH, arguments);
    QVERIFY(tool.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(tool.readLine()).trimmed();
    PtyHost host;
    QVERIFY(host.open(device));
    QVERIFY(host.write("LS\r"));
    const QByteArray reply = host.readUntil(":", 2000);
    QVERIFY2(reply.startsWith(expected), reply.constData());
    host.close();
    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitCode(), 0);
}

void TestSimTool::signalPressesTheButton()
{
    QProcess tool;
    tool.start(SIM_TOOL_PATH, {"--unpaced"});
    QVERIFY(tool.waitForReadyRead(5000));
    PtyHost host;
    QVERIFY(host.open(QString::fromLocal8Bit(tool.readLine()).trimmed()));
    // This exchange gives the state before the press, and also shows that the tool is up and
    // answering before SIGUSR1 is sent, whose default action would end a process.
    QVERIFY(host.write("GB\r"));
    QCOMPARE(host.readUntil(":", 2000), QByteArray("ACK\r0\r:"));
    QCOMPARE(::kill(pid_t(tool.processId()), SIGUSR1), 0);
    QByteArray reply;
    // kill() returns once the signal is sent, not once the tool has acted on it. So GP is asked
    // again up to 50 times, 5 ms apart; if the press never shows, the comparison below fails with
    // the last reply.
    for (int i = 0; i < 50 && reply != "ACK\r1\r:"; ++i) {
        QTest::qSleep(5);
        QVERIFY(host.write("GP\r"));
        reply = host.readUntil(":", 2000);
    }
    QCOMPARE(reply, QByteArray("ACK\r1\r:"));
    host.close();
    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
}

void TestSimTool::helpNamesTheOptions()
{
    QProcess tool;
    tool.start(SIM_TOOL_PATH, {"--help"});
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    // The failure message is the option itself, so a failed run tells which one the help lacks.
    for (const char* option :
         {"--firmware", "--link", "--unpaced", "--messages", "--still", "--no-card", "--card-folder", "--listen"})
        QVERIFY2(out.contains(option), option);
}

void TestSimTool::rejectsBadUse_data()
{
    // Exit code 2 stands for arguments refused as such, 1 for well-formed ones that fail when put
    // to use, such as a missing folder or an address that cannot be bound.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown firmware") << QStringList{"--firmware", "1.04"} << 2 << "firmware";
    QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << "unknown option --fast";
    QTest::newRow("link in a missing folder")
        << QStringList{"--link", "/nonexistent-folder/tarsic4"} << 1 << "cannot make the link";
    QTest::newRow("card in a missing folder")
        << QStringList{"--card-folder", "/nonexistent-folder/card"} << 1 << "no such folder";
    QTest::newRow("card folder without a folder") << QStringList{"--card-folder"} << 2 << "needs a folder";
    QTest::newRow("no card, yet a card folder")
        << QStringList{"--no-card", "--card-folder", "/tmp"} << 2 << "exclude each other";
    QTest::newRow("listen without a port") << QStringList{"--listen"} << 2 << "--listen needs [HOST:]PORT";
    QTest::newRow("listen on a name without a port") << QStringList{"--listen", "robot"} << 2 << "needs [HOST:]PORT";
    // Ports end at 65535, so 70000 is refused as bad use and never reaches the socket.
    QTest::newRow("listen on a port too big") << QStringList{"--listen", "70000"} << 2 << "needs [HOST:]PORT";
    QTest::newRow("listen on an address not here")
        << QStringList{"--listen", "192.0.2.1:3333"} << 1 << "cannot listen on 192.0.2.1 port 3333";
}

void TestSimTool::rejectsBadUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QProcess tool;
    tool.start(SIM_TOOL_PATH, arguments);
    // A tool that wrongly accepted the arguments would go on serving, and this wait would run out.
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitCode(), exitCode);
    // Callers take the first output line for a device or address, so a refused start must leave
    // standard output empty and explain itself on standard error.
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_simtool.moc"
