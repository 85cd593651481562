// The command-line client, run as a program against a scripted camera on a pseudo-terminal.
#include "binding.h"
#include "operations.h"
#include "ptypeer.h"
#include "testsupport.h"

#include <QProcess>

Q_DECLARE_METATYPE(Parameter)

namespace {
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Long enough for a camera that never answers (four connection attempts).
constexpr int ClientTimeoutMsecs = 60000;

Run runClient(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TARSIC4_CLI), arguments);
    Run run;
    if (!process.waitForFinished(ClientTimeoutMsecs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
} // namespace

class CliTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void withCamera_data();
    void withCamera();
    void withoutCamera_data();
    void withoutCamera();
    void help();
    void argumentParsing_data();
    void argumentParsing();
};

void CliTest::withCamera_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("banner"); // empty: the version's own
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QByteArray>("sleepReply"); // empty: the camera rejects "SL"
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("sent"); // a command the camera must have seen, if any
    QTest::addColumn<int>("resets");      // connections the camera saw; -1: not checked

    const QByteArray none;
    const QByteArray ack = "ACK\r";
    for (int version : {100, 101, 102, 103}) {
        const QByteArray text = QByteArray::number(version / 100) + ".0" + QByteArray::number(version % 100);
        QTest::addRow("version %s", text.constData()) << version << none << false << none << QStringList{"version"}
                                                      << 0 << text + '\n' << none << none << 1;
    }
    QTest::newRow("call getVersion") << 103 << none << false << none << QStringList{"call", "getVersion"} << 0
                                     << QByteArray("103\n") << none << none << 1;
    QTest::newRow("sleep-lightly") << 102 << none << false << ack << QStringList{"sleep-lightly"} << 0 << none
                                   << none << QByteArray("SL") << 1;
    QTest::newRow("call sleepDeeply") << 102 << none << false << none << QStringList{"call", "sleepDeeply"} << 3
                                      << none << QByteArray("tarsic4: The Tarsic4 rejected the command\n")
                                      << QByteArray("SD") << 1;
    // The client's own connection is the operation: no second one.
    QTest::newRow("call begin") << 102 << none << false << none << QStringList{"call", "begin"} << 0 << none << none
                                << none << 1;
    QTest::newRow("call end") << 102 << none << false << none << QStringList{"call", "end"} << 0 << none << none
                              << none << 1;
    QTest::newRow("reset") << 101 << none << false << none << QStringList{"reset"} << 0 << none << none << none << -1;
    QTest::newRow("rejected") << 102 << none << false << none << QStringList{"sleep-lightly"} << 3 << none
                              << QByteArray("tarsic4: The Tarsic4 rejected the command\n") << QByteArray("SL") << 1;
    QTest::newRow("unsupported firmware") << 102 << QByteArray("1.04") << false << none << QStringList{"version"} << 4
                                          << none << QByteArray("tarsic4: Unsupported Tarsic4 firmware detected\n")
                                          << none << -1;
    QTest::newRow("garbled reply") << 102 << none << false << QByteArray("AKC\r") << QStringList{"sleep-lightly"} << 5
                                   << none << QByteArray("tarsic4: The Tarsic4 responded unexpectedly\n")
                                   << QByteArray("SL") << 1;
    QTest::newRow("no answer") << 102 << none << true << none << QStringList{"version"} << 9 << none
                               << QByteArray("tarsic4: The Tarsic4 is not responding\n") << none << 0;
}

void CliTest::withCamera()
{
    QFETCH(int, version);
    QFETCH(QByteArray, banner);
    QFETCH(bool, silent);
    QFETCH(QByteArray, sleepReply);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, sent);
    QFETCH(int, resets);

    PtyPeer peer(version);
    peer.withScript([&](ScriptedPeer& s) {
        if (!banner.isEmpty())
            s.setBannerVersion(banner);
        s.setSilent(silent);
        if (!sleepReply.isEmpty())
            s.reply("SL", sleepReply);
    });
    QVERIFY(peer.start());

    const Run run = runClient(QStringList{"--port", peer.devicePath()} + arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
    const QList<QByteArray> commands = peer.withScript([](ScriptedPeer& s) { return s.commands(); });
    if (!sent.isEmpty())
        QVERIFY2(commands.contains(sent), commands.join(' ').constData());
    if (resets >= 0)
        QCOMPARE(peer.withScript([](ScriptedPeer& s) { return s.resets(); }), resets);
}

void CliTest::withoutCamera_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // A port that does not exist: usage errors must be found before it is tried.
    const QString missing = QStringLiteral("/dev/tarsic4-missing");
    const QStringList port{"--port", missing};
    const QByteArray none;
    const QByteArray tryHelp = "Usage: tarsic4 [--port PATH] COMMAND [ARGUMENTS...]\n"
                               "Try 'tarsic4 --help' for more information.\n";

    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("tarsic4 1.0.0\n") << none;
    QTest::newRow("no such port") << port + QStringList{"version"} << 69 << none
                                  << QByteArray("tarsic4: cannot open /dev/tarsic4-missing: No such file or directory\n");
    QTest::newRow("unknown operation") << port + QStringList{"call", "frobnicate"} << 64 << none
                                       << "tarsic4: unknown operation 'frobnicate'\n" + tryHelp;
    QTest::newRow("verb under call") << port + QStringList{"call", "version"} << 64 << none
                                     << "tarsic4: unknown operation 'version'\n" + tryHelp;
    QTest::newRow("unknown command") << port + QStringList{"getVersion"} << 64 << none
                                     << "tarsic4: unknown command 'getVersion'\n" + tryHelp;
    QTest::newRow("no command") << port << 64 << none << "tarsic4: no command given\n" + tryHelp;
    QTest::newRow("call without operation") << port + QStringList{"call"} << 64 << none
                                            << "tarsic4: call needs an operation\n" + tryHelp;
    QTest::newRow("unknown option") << QStringList{"--baud", "9600", "version"} << 64 << none
                                    << "tarsic4: unknown option '--baud'\n" + tryHelp;
    QTest::newRow("--port without path") << QStringList{"--port"} << 64 << none
                                         << "tarsic4: --port needs a path\n" + tryHelp;
    QTest::newRow("extra argument") << port + QStringList{"call", "getVersion", "1"} << 64 << none
                                    << QByteArray("tarsic4: getVersion takes 0 arguments, not 1\n"
                                                  "Usage: tarsic4 [--port PATH] call getVersion\n");
    QTest::newRow("extra argument to a verb") << port + QStringList{"sleep-lightly", "-5"} << 64 << none
                                              << QByteArray("tarsic4: sleep-lightly takes 0 arguments, not 1\n"
                                                            "Usage: tarsic4 [--port PATH] sleep-lightly\n");
}

void CliTest::withoutCamera()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const Run run = runClient(arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
}

void CliTest::help()
{
    const Run run = runClient({"--help"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    const QString text = QString::fromUtf8(run.out);
    for (const Operation& operation : operations()) {
        const QString row = QStringLiteral("\n  %1 ").arg(QString::fromLatin1(operation.name));
        QVERIFY2(text.contains(row), operation.name);
    }
    for (const char* status : {"\n  64 ", "\n  69 "})
        QVERIFY2(text.contains(QString::fromLatin1(status)), status);
}

void CliTest::argumentParsing_data()
{
    QTest::addColumn<Parameter>("parameter");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QByteArray>("text");

    const Parameter anInt = bindingdetail::parameterFor<int>("value");
    const Parameter aLong = bindingdetail::parameterFor<long>("frequency");
    const Parameter aString = bindingdetail::parameterFor<const char*>("path");
    const QByteArray none;
    QTest::newRow("decimal") << anInt << "42" << true << qint64(42) << none;
    QTest::newRow("negative") << anInt << "-7" << true << qint64(-7) << none;
    QTest::newRow("hexadecimal") << anInt << "0x1F" << true << qint64(31) << none;
    QTest::newRow("negative hexadecimal") << anInt << "-0x10" << true << qint64(-16) << none;
    QTest::newRow("leading zero is decimal") << anInt << "010" << true << qint64(10) << none;
    QTest::newRow("int's largest") << anInt << "2147483647" << true << qint64(2147483647) << none;
    QTest::newRow("beyond int") << anInt << "2147483648" << false << qint64(0) << none;
    QTest::newRow("beyond int, as long") << aLong << "2147483648" << true << qint64(2147483648) << none;
    QTest::newRow("trailing letters") << anInt << "12abc" << false << qint64(0) << none;
    QTest::newRow("fraction") << anInt << "1.5" << false << qint64(0) << none;
    QTest::newRow("empty") << anInt << "" << false << qint64(0) << none;
    QTest::newRow("bare 0x") << anInt << "0x" << false << qint64(0) << none;
    QTest::newRow("two signs") << anInt << "--5" << false << qint64(0) << none;
    QTest::newRow("blank") << anInt << " 5" << false << qint64(0) << none;
    QTest::newRow("string") << aString << "A folder/NAME.TXT" << true << qint64(0) << QByteArray("A folder/NAME.TXT");
}

void CliTest::argumentParsing()
{
    QFETCH(Parameter, parameter);
    QFETCH(QString, word);
    QFETCH(bool, accepted);
    QFETCH(qint64, number);
    QFETCH(QByteArray, text);

    Argument argument;
    QString problem;
    QCOMPARE(parseArgument(parameter, word, &argument, &problem), accepted);
    QCOMPARE(problem.isEmpty(), accepted);
    if (accepted) {
        QCOMPARE(argument.number, number);
        QCOMPARE(argument.text, text);
    }
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
