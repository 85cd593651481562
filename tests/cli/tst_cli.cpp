// The command-line client, run as a program against a scripted camera on a pseudo-terminal.
#include "adaptors.h"
#include "binding.h"
#include "exitstatus.h"
#include "imagefile.h"
#include "operations.h"
#include "portname.h"
#include "portproblems.h"
#include "ptypeer.h"
#include "terminal.h"
#include "testsupport.h"
#include "usage.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <csignal>

// QTest passes table values through Qt's metatypes, so the types used as columns are declared
// here. A type with a comma in its name needs an alias first, as Replies has, because the macro
// would split it at the comma.
Q_DECLARE_METATYPE(Parameter)
Q_DECLARE_METATYPE(QList<ListedPort>)

// The camera's answers: a reply for each command name, in order.
using Replies = QList<QPair<QByteArray, QByteArray>>;
Q_DECLARE_METATYPE(Replies)
// A pixel to check in a saved image.
struct Spot
{
    int x;
    int y;
    QRgb colour;
};
Q_DECLARE_METATYPE(QList<Spot>)

namespace {
// What one client run left behind. status keeps -1 when the client timed out, could not be started
// or was ended by a signal; the tables expect no negative status, so such a run cannot pass by
// chance.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Long enough for a camera that never answers (four connection attempts).
constexpr int ClientTimeoutMsecs = 60000;

// How a run is started, beyond its arguments.
struct Setting
{
    // Standard output goes to this file (appended to with `append`), when set.
    QString outputFile;
    bool append = false;
    // The largest file the client may write, in bytes; 0 for no limit.
    rlim_t fileSizeLimit = 0;
    // Variables set for the run (empty values remove one).
    QList<QPair<QString, QString>> environment;
    // The client's current folder, against which relative port names are resolved; empty leaves
    // the test's own.
    QString folder;
};

// Starts the client with the given arguments, waits for it, then reads both channels. After a
// timeout the client is killed and the Run comes back with its defaults, without the output so
// far. With outputFile set, out stays empty, because the child writes to that file directly.
Run runClient(const QStringList& arguments, const Setting& setting = {})
{
    QProcess process;
    if (!setting.outputFile.isEmpty())
        process.setStandardOutputFile(setting.outputFile, setting.append ? QIODevice::Append : QIODevice::Truncate);
    if (setting.fileSizeLimit > 0) {
        const rlim_t limit = setting.fileSizeLimit;
        // The modifier runs in the child between fork and exec, so the limit binds the client and
        // not the test itself. An ignored signal stays ignored across exec; with the default
        // action, SIGXFSZ would end the client before it could report the failed write.
        process.setChildProcessModifier([limit] {
            // A write past the limit then fails with EFBIG, as on a disk that filled up.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are the same, so the soft one cannot be raised again later
            // without privileges.
            const struct rlimit size = {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
        });
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A port set in the tester's own environment would replace the client's automatic choice and
    // change the results. It is removed before the loop below, so a case can still set the
    // variable for its run.
    environment.remove(QStringLiteral("TARSIC4_PORT"));
    for (const auto& [name, value] : setting.environment)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    if (!setting.folder.isEmpty())
        process.setWorkingDirectory(setting.folder);
    process.start(QStringLiteral(TARSIC4_CLI), arguments);
    Run run;
    // This is also false for a client that could not be started; kill then has nothing to do, and
    // the caller sees status -1.
    if (!process.waitForFinished(ClientTimeoutMsecs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode means nothing, so status stays -1 while the output is still
    // collected.
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A stream's rows without their first field, the seconds since the stream started, which
// go to `seconds`; other output as it is.
QByteArray withoutTimes(const QByteArray& out, QList<double>* seconds)
{
    // Exactly three decimals are accepted; a row in another form keeps its time and so fails the
    // later comparison. As JSON, {"time":0.120,"RMean":1} becomes {"RMean":1}; as CSV, 0.120,1,2
    // becomes 1,2.
    static const QRegularExpression json(QStringLiteral("^\\{\"time\":(\\d+\\.\\d{3}),"));
    static const QRegularExpression csv(QStringLiteral("^(\\d+\\.\\d{3}),"));
    const bool isCsv = out.startsWith("time,");
    if (!isCsv && !out.startsWith("{\"time\":"))
        return out;
    QByteArray rest;
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]);
        if (isCsv && i == 0) {
            // The heading loses its first five characters, "time,", to match the rows below it.
            line.remove(0, 5);
        } else if (const QRegularExpressionMatch m = (isCsv ? csv : json).match(line); m.hasMatch()) {
            seconds->append(m.captured(1).toDouble());
            line = (isCsv ? QString() : QStringLiteral("{")) + line.mid(m.capturedLength());
        }
        // split leaves an empty piece after a final newline. Adding no newline after the last
        // piece rebuilds the output with its ending unchanged, so a missing final newline still
        // shows in the comparison.
        rest += line.toUtf8() + (i + 1 < lines.size() ? "\n" : "");
    }
    return rest;
}

// A client run together with the commands the scripted camera received. If the peer could not
// start, both keep their defaults, and status -1 fails the caller's comparison.
struct Scripted
{
    Run run;
    QList<QByteArray> commands;
};

// Runs the client against a scripted camera that gives these replies.
Scripted runScripted(const Replies& replies, const QStringList& arguments, const Setting& setting = {})
{
    PtyPeer peer;
    // The script is filled before start, so the replies are in place by the time the client
    // connects.
    peer.withScript([&](ScriptedPeer& s) {
        for (const auto& reply : replies)
            s.reply(reply.first, reply.second);
    });
    Scripted scripted;
    if (!peer.start())
        return scripted;
    // The port comes first, so the arguments may hold a command, -- and whatever follows it
    // without hiding the port.
    scripted.run = runClient(QStringList{"--port", peer.devicePath()} + arguments, setting);
    // Read after the client has ended, so the list covers the whole conversation.
    scripted.commands = peer.withScript([](ScriptedPeer& s) { return s.commands(); });
    return scripted;
}

// The error line expected for a library failure, given its negative code. The tables pair it with
// the positive exit status: failure(-22) goes with status 22. The text comes from failureMessage,
// so a reworded message needs no change here.
QByteArray failure(int code)
{
    return "tarsic4: " + failureMessage(code).toUtf8() + '\n';
}

// A card directory of `count` entries, every third a directory, as the camera lists it.
bool isDirectoryEntry(int i)
{
    // Entries 0, 3, 6 and so on are directories, so a listing that is not empty starts with one,
    // and both kinds appear from two entries on.
    return i % 3 == 0;
}

// File names fill the card's eight-and-three form: 7 gives F0000007.BIN, twelve characters, the
// width that listing pads to. Directory names are shorter, as DIR3, and so show whether the client
// removes the padding.
QByteArray entryName(int i)
{
    if (isDirectoryEntry(i))
        return "DIR" + QByteArray::number(i);
    return "F" + QByteArray::number(i).rightJustified(7, '0') + ".BIN";
}

// Builds the whole LS reply, from ACK to the closing prompt. Entry 1 is the line "F0000001.BIN"
// R-S--A 1007; entry 0 is DIR0 padded to twelve characters in quotes, then ----D- and no size. A
// count of 0 gives just ACK, a return and the prompt.
QByteArray listing(int count)
{
    QByteArray bytes = "ACK\r";
    for (int i = 0; i < count; ++i) {
        bytes += '"' + entryName(i).leftJustified(12, ' ') + "\" ";
        bytes += isDirectoryEntry(i) ? QByteArray("----D-") : "R-S--A " + QByteArray::number(i * 1000 + 7);
        bytes += '\r';
    }
    return bytes + ':';
}

// The row the client should print for entry i of listing. Size and attributes repeat the formulas
// used there, so the two must change together; a directory, listed without a size, is printed with
// size 0.
QByteArray entryJson(int i)
{
    if (isDirectoryEntry(i))
        return "{\"size\":0,\"name\":\"" + entryName(i) + "\",\"attributes\":\"----D-\"}\n";
    return "{\"size\":" + QByteArray::number(i * 1000 + 7) + ",\"name\":\"" + entryName(i)
        + "\",\"attributes\":\"R-S--A\"}\n";
}

// The bound from is included and to is not: entriesJson(3, 5) holds entries 3 and 4, and equal
// bounds give nothing.
QByteArray entriesJson(int from, int to)
{
    QByteArray out;
    for (int i = from; i < to; ++i)
        out += entryJson(i);
    return out;
}

// File bytes with carriage returns, prompts and zeros among them.
QByteArray fileBytes(int size)
{
    QByteArray bytes(size, '\0');
    // Because 13 and 256 share no factor, 256 bytes in a row take each value once. The first is
    // 58, the prompt character; byte 94 is zero (94 * 13 + 58 = 1280, or 5 * 256) and byte 95 is a
    // carriage return.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + 58);
    return bytes;
}

// The size line is what tells the end of the file: prompts and returns among the bytes cannot mark
// it. An empty file gives ACK, a return, 0, a return and the prompt.
QByteArray fileReply(const QByteArray& bytes)
{
    return "ACK\r" + QByteArray::number(bytes.size()) + "\r" + bytes + ':';
}

// A frame as the camera sends it for firmware 1.02: column after column, low byte first.
QByteArray frameReply(int width, int height, const std::function<quint16(int x, int y)>& pixel)
{
    QByteArray bytes = "ACK\r";
    for (int x = 0; x < width; ++x) {
        // Each column has its own mark and ends with a return; with 60 rows it carries 120 pixel
        // bytes between them. The value 0xF800 goes out as 00, then F8. pixel is called twice for
        // each point, so it must give the same value both times.
        bytes += "DAT: ";
        for (int y = 0; y < height; ++y) {
            bytes += char(pixel(x, y) & 0xff);
            bytes += char(pixel(x, y) >> 8);
        }
        bytes += '\r';
    }
    return bytes + ':';
}

// Pure red, green and blue in three corners, a half-tone in the fourth, white elsewhere.
quint16 cornerPixel(int x, int y)
{
    if (x == 0 && y == 0)
        return 0xF800;
    if (x == 79 && y == 0)
        return 0x07E0;
    if (x == 0 && y == 59)
        return 0x001F;
    // Packed as five bits of red, six of green and five of blue, this is 0x8410: red and blue 16
    // of 31, green 32 of 63. Sent low byte first it is 10 84, the last two bytes the sendFrame
    // case expects. The positions 79 and 59 assume a frame of 80 by 60.
    if (x == 79 && y == 59)
        return quint16(16 << 11 | 32 << 5 | 16);
    return 0xFFFF;
}

// The bitmap with its first and last pixels and the pixel right of the first set.
QByteArray bitmapReply()
{
    // 80 by 60 pixels at one bit each make 600 bytes. The highest bit is the leftmost pixel: 0xA0
    // is 1010 0000, which sets pixels 0 and 2 of the first row and leaves pixel 1 clear, and 0x01
    // in the last byte sets pixel 79 of the last row.
    QByteArray bytes(600, '\0');
    bytes[0] = char(0xA0);
    bytes[599] = char(0x01);
    return "ACK\r" + bytes + "\r:";
}
} // namespace

// QTest runs each slot as a test and takes the rows for savedImages, say, from savedImages_data,
// so the two halves of a pair have to be renamed together. helpFitsTheTerminal, portNames,
// portChoice, argumentParsing and manualPages start no program; they look at functions and pages
// directly.
class CliTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each row of a table, not once for the whole class, so the check is
    // renewed for each.
    void init() { failOnAnyWarning(); }

    void withCamera_data();
    void withCamera();
    void scriptedRuns_data();
    void scriptedRuns();
    void savedImages_data();
    void savedImages();
    void unwritableImages_data();
    void unwritableImages();
    void writeFailures_data();
    void writeFailures();
    void rowsWholeOnAFullDisk();
    void helpAndArguments_data();
    void helpAndArguments();
    void helpFitsTheTerminal();
    void portNames_data();
    void portNames();
    void portChoice_data();
    void portChoice();
    void portFromTheEnvironment();
    void noPortToTake();
    void progressOnTheTerminal();
    void disconnected();
    void listingCutAtItsLimit();
    void versions_data();
    void versions();
    void manualPages();
    void completion_data();
    void completion();
    void oddInputFiles_data();
    void oddInputFiles();
    void portInUse();
    void help();
    void trace();
    void find();
    void argumentParsing_data();
    void argumentParsing();
};

// A row describes a camera, one command, and what must come out of the client. Where sleepReply is
// empty the camera rejects SL, which is how the rejection case comes about without a script of its
// own.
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
        // This works for minor numbers from 0 to 9: 102 gives 1 from the division, then .0, then
        // the remainder 2, so 1.02.
        const QByteArray text = QByteArray::number(version / 100) + ".0" + QByteArray::number(version % 100);
        QTest::addRow("version %s", text.constData()) << version << none << false << none << QStringList{"version"}
                                                      << 0 << text + '\n' << none << none << 1;
    }
    // call prints the library's raw result, 103, where the version command prints 1.03.
    QTest::newRow("call getVersion") << 103 << none << false << none << QStringList{"call", "getVersion"} << 0
                                     << QByteArray("103\n") << none << none << 1;
    QTest::newRow("sleep-lightly") << 102 << none << false << ack << QStringList{"sleep-lightly"} << 0 << none
                                   << none << QByteArray("SL") << 1;
    // Nothing is scripted for SD, so the peer refuses it and the client exits with 3. The command
    // must still have been sent.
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
    // The device path is not known while the table is built, so the text is made with the word
    // PORT, which withCamera replaces. A silent peer counts no reset, and the client gives up with
    // 9.
    QTest::newRow("no answer") << 102 << none << true << none << QStringList{"version"} << 9 << none
                               << "tarsic4: " + noAnswerText(QStringLiteral("PORT")).toUtf8() + "\n" << none << 0;
}

// Runs the client against a peer of the row's version, then checks both outputs, the status and
// what the peer recorded. The peer is asked after the client has ended, so its record is complete.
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
        // An empty banner is not set at all: the peer then announces the version it was made with.
        if (!banner.isEmpty())
            s.setBannerVersion(banner);
        s.setSilent(silent);
        if (!sleepReply.isEmpty())
            s.reply("SL", sleepReply);
    });
    QVERIFY(peer.start());

    const Run run = runClient(QStringList{"--port", peer.devicePath()} + arguments);
    // Messages that name the port name the camera's.
    QCOMPARE(run.err, QByteArray(err).replace("PORT", peer.devicePath().toUtf8()));
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
    const QList<QByteArray> commands = peer.withScript([](ScriptedPeer& s) { return s.commands(); });
    // Here the command must match in full, unlike in scriptedRuns, where its first word is enough.
    if (!sent.isEmpty())
        QVERIFY2(commands.contains(sent), commands.join(' ').constData());
    // A count of one means that the client connected once and did not start over for the command
    // itself.
    if (resets >= 0)
        QCOMPARE(peer.withScript([](ScriptedPeer& s) { return s.resets(); }), resets);
}

// A row scripts replies by command name, runs one command, and gives the status, both outputs and
// how often a command must have been seen. Stream rows are written here without their times, which
// scriptedRuns takes out before it compares.
void CliTest::scriptedRuns_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("sent");  // a command the camera must have seen, if any
    QTest::addColumn<int>("sentTimes");    // how often; -1: at least once

    const QByteArray none;
    // An acknowledgement with no data between it and the prompt, for commands that return nothing.
    const QByteArray ack = "ACK\r:";
    // The six numbers become the record's fields in the order sent. Both the negative number and
    // the blank before the return must be read without complaint.
    QTest::newRow("record as JSON") << Replies{{"GT", "ACK\r16 240 -3 250 0 255 \r:"}}
                                    << QStringList{"call", "getTrackingParameters"} << 0
                                    << QByteArray("{\"redMin\":16,\"redMax\":240,\"greenMin\":-3,\"greenMax\":250,"
                                                  "\"blueMin\":0,\"blueMax\":255}\n")
                                    << none << QByteArray("GT") << 1;
    // The record is refused as a whole with status 5: none of the three numbers that did arrive
    // may reach standard output.
    QTest::newRow("malformed record prints nothing") << Replies{{"GW", "ACK\r1 2 3\r:"}}
                                                     << QStringList{"call", "getTrackingWindow"} << 5 << none
                                                     << failure(-5) << QByteArray("GW") << 1;
    // The label is eleven characters as sent, quotes and all; its padding goes.
    QTest::newRow("strings escaped")
        << Replies{{"DI", "ACK\r\"MY \"CARD\"\\ \" \"FAT32   \" 1A2B3C4Dh deadbeefh 3862528 512 64 60352 \r:"}}
        << QStringList{"diskinfo"} << 0
        << QByteArray("{\"diskSignature\":439041101,\"volumeIdentification\":3735928559,"
                      "\"countOfDataSectors\":3862528,\"bytesPerSector\":512,\"sectorsPerCluster\":64,"
                      "\"countOfClusters\":60352,\"volumeLabel\":\"MY \\\"CARD\\\"\\\\\","
                      "\"fileSystemType\":\"FAT32\"}\n")
        << none << QByteArray("DI") << 1;
    // 4000000000 is past the largest signed 32-bit number, 2147483647, so a count read into an int
    // could not hold it. The same goes for 3000000000 in the next row.
    QTest::newRow("df") << Replies{{"DS", "ACK\r1000 4000000000 \r:"}} << QStringList{"df"} << 0
                        << QByteArray("{\"freeSectorCount\":1000,\"usedSectorCount\":4000000000}\n") << none
                        << QByteArray("DS") << 1;
    QTest::newRow("long result") << Replies{{"GD", "ACK\r3000000000\r:"}} << QStringList{"call", "getButtonDuration"}
                                 << 0 << QByteArray("3000000000\n") << none << QByteArray("GD") << 1;

    // Listings: the whole directory from one listing, and the window asked for.
    QTest::newRow("ls of a large directory") << Replies{{"LS", listing(511)}} << QStringList{"ls"} << 0
                                             << entriesJson(0, 511) << none << QByteArray("LS") << 1;
    // An empty directory is a success with empty output, not an error.
    QTest::newRow("ls of an empty directory") << Replies{{"LS", listing(0)}} << QStringList{"ls"} << 0 << none
                                              << none << QByteArray("LS") << 1;
    // With a path the client sends CD and then LS, so both need a reply.
    QTest::newRow("ls PATH") << Replies{{"CD", ack}, {"LS", listing(4)}} << QStringList{"ls", "/LOGS"} << 0
                             << entriesJson(0, 4) << none << QByteArray("CD \"/LOGS\"") << 1;
    QTest::newRow("ls -- PATH") << Replies{{"CD", ack}, {"LS", listing(4)}} << QStringList{"ls", "--", "/LOGS"}
                                << 0 << entriesJson(0, 4) << none << QByteArray("CD \"/LOGS\"") << 1;
    // The first -- ends the options, and the second is then an ordinary name, sent in quotes like
    // any other.
    QTest::newRow("rm -- of a name like an option") << Replies{{"RM", ack}} << QStringList{"rm", "--", "--"} << 0
                                                    << none << none << QByteArray("RM \"--\"") << 1;
    QTest::newRow("attrib") << Replies{{"CA", ack}} << QStringList{"attrib", "A.TXT", "R____A"} << 0 << none << none
                            << QByteArray("CA \"A.TXT\" \"R____A\"") << 1;
    // The first number is how many entries to give at most and the second how many to skip: 2 and
    // 3 print entries 3 and 4. The call's result, the directory's full count of 6, follows on a
    // line of its own.
    QTest::newRow("call listDirectory") << Replies{{"LS", listing(6)}} << QStringList{"call", "listDirectory", "2", "3"}
                                        << 0 << entriesJson(3, 5) + "6\n" << none << QByteArray("LS") << 1;
    // Five of the six entries are skipped, so one is left of the four asked for. Entry 5 is
    // printed, and the count is still 6.
    QTest::newRow("call listDirectory past the end") << Replies{{"LS", listing(6)}}
                                                     << QStringList{"call", "listDirectory", "4", "5"} << 0
                                                     << entriesJson(5, 6) + "6\n" << none << QByteArray("LS") << 1;

    // Files: raw bytes, the whole file or the window asked for.
    const QByteArray file = fileBytes(300);
    QTest::newRow("cat") << Replies{{"PR", fileReply(file)}} << QStringList{"cat", "DATA.BIN"} << 0 << file << none
                         << QByteArray("PR \"DATA.BIN\"") << 1;
    QTest::newRow("cat of an empty file") << Replies{{"PR", fileReply({})}} << QStringList{"cat", "E.TXT"} << 0
                                          << none << none << QByteArray("PR \"E.TXT\"") << 1;
    // Ten bytes are asked for from position 295 of 300, so five come out. No count is printed
    // after them, unlike after a listing.
    QTest::newRow("call filePrint") << Replies{{"PR", fileReply(file)}}
                                    << QStringList{"call", "filePrint", "DATA.BIN", "10", "295"} << 0 << file.mid(295)
                                    << none << QByteArray("PR \"DATA.BIN\"") << 1;

    // Card errors exit with their code.
    const QByteArray notFound = "ACK\r" + errorLineWithSum(1730) + "\r:";
    // The same error line serves RM, PR and CD in these rows and leads to status 22 each time,
    // whichever command met it.
    QTest::newRow("rm of a missing entry") << Replies{{"RM", notFound}} << QStringList{"rm", "OLD"} << 22 << none
                                           << failure(-22) << QByteArray("RM \"OLD\"") << 1;
    QTest::newRow("cat of a missing file") << Replies{{"PR", notFound}} << QStringList{"cat", "GONE.TXT"} << 22
                                           << none << failure(-22) << QByteArray("PR \"GONE.TXT\"") << 1;
    // CD fails here, and the count of 0 checks that LS is never sent: after a failed change it
    // would list some other directory as if it were NOPE.
    QTest::newRow("ls of a missing directory") << Replies{{"CD", notFound}} << QStringList{"ls", "NOPE"} << 22 << none
                                               << failure(-22) << QByteArray("LS") << 0;
    QTest::newRow("no card") << Replies{{"DS", "ACK\r" + errorLineWithSum(1872) + "\r:"}} << QStringList{"df"}
                             << 15 << none << failure(-15) << QByteArray("DS") << 1;
    // After --, words that look like options are names and texts.
    QTest::newRow("append text like an option") << Replies{{"PL", ack}}
                                                << QStringList{"append", "LOG.TXT", "--", "--mark--"} << 0 << none
                                                << none << QByteArray("PL \"LOG.TXT\" \"--mark--\"") << 1;
    QTest::newRow("mkdir -- --help") << Replies{{"MK", ack}} << QStringList{"mkdir", "--", "--help"} << 0 << none
                                     << none << QByteArray("MK \"--help\"") << 1;
    QTest::newRow("rm -- -h") << Replies{{"RM", ack}} << QStringList{"rm", "--", "-h"} << 0 << none << none
                              << QByteArray("RM \"-h\"") << 1;
    QTest::newRow("mv") << Replies{{"MV", ack}} << QStringList{"mv", "A.TXT", "/B/C.TXT"} << 0 << none << none
                        << QByteArray("MV \"A.TXT\" \"/B/C.TXT\"") << 1;
    // The card's texts are Latin-1, as ls prints its names back.
    QTest::newRow("append Latin-1 text") << Replies{{"PL", ack}}
                                         << QStringList{"append", "CAF\u00c9.TXT", "caf\u00e9 \u00bd"} << 0 << none
                                         << none << QByteArray("PL \"CAF\xc9.TXT\" \"caf\xe9 \xbd\"") << 1;

    // A window of a frame: its last two pixels of the last row, as sent.
    QTest::newRow("call sendFrame") << Replies{{"SF", frameReply(80, 60, cornerPixel)}}
                                    << QStringList{"call", "sendFrame", "3", "3", "2", "78", "1", "59"} << 0
                                    << QByteArray("\xff\xff\x10\x84", 4) << none << QByteArray("SF 3 3") << 1;
    // Both spellings of an option are covered, a separate value and one after an equals sign. The
    // command carries positions in the lists of sizes, counted from 0: 160 is number 2 of 640,
    // 320, 160, 80, and 60 is number 3 of 480, 240, 120, 60.
    QTest::newRow("dump-frame") << Replies{{"DF", ack}}
                                << QStringList{"dump-frame", "--width", "160", "--height=60"} << 0 << none << none
                                << QByteArray("DF 2 3") << 1;

    // Streams: three packets, then the stream is stopped.
    const QByteArray statistics = "S 1 2 3 4 5 6 7 8 9 10 11 12\r";
    const QByteArray statisticsJson = "{\"RMean\":1,\"GMean\":2,\"BMean\":3,\"RMedian\":4,\"GMedian\":5,"
                                      "\"BMedian\":6,\"RMode\":7,\"GMode\":8,\"BMode\":9,\"RStDev\":10,"
                                      "\"GStDev\":11,\"BStDev\":12}\n";
    // Four packets are sent and three asked for: the client has to stop at its count, and a fourth
    // row would fail the comparison.
    QTest::newRow("stream mean as JSON") << Replies{{"GM", "ACK\r" + statistics.repeated(4)}}
                                         << QStringList{"stream", "mean", "--count", "3"} << 0
                                         << statisticsJson.repeated(3) << none << QByteArray("GM") << 1;
    QByteArray tracking = "ACK\r";
    // Three fields differ from packet to packet, so a row lost, repeated or out of order shows:
    // packet 1 has 41, 51 and 201, packet 3 has 43, 53 and 203.
    for (int i = 1; i <= 3; ++i)
        tracking += "T " + QByteArray::number(40 + i) + " 30 10 20 70 " + QByteArray::number(50 + i) + " 99 "
            + QByteArray::number(200 + i) + "\r";
    // --red-range 10 sets the first number of TW; the other two go out as 30, the value used when
    // an option is left out.
    QTest::newRow("stream track-window as CSV")
        << Replies{{"TW", tracking}} << QStringList{"stream", "track-window", "--count=3", "--csv", "--red-range", "10"}
        << 0
        << QByteArray("mx,my,x1,y1,x2,y2,pixels,confidence\n"
                      "41,30,10,20,70,51,99,201\n"
                      "42,30,10,20,70,52,99,202\n"
                      "43,30,10,20,70,53,99,203\n")
        << none << QByteArray("TW 10 30 30") << 1;
    // Without --count one row is printed, although three packets arrive. The bound -30 must be
    // taken as a number, not as an unknown option.
    QTest::newRow("stream track-color within bounds") << Replies{{"TC", tracking}}
                                                      << QStringList{"stream", "track-color", "10", "20", "-30",
                                                                     "40", "50", "60"}
                                                      << 0 << QByteArray("{\"mx\":41,\"my\":30,\"x1\":10,\"y1\":20,"
                                                                         "\"x2\":70,\"y2\":51,\"pixels\":99,"
                                                                         "\"confidence\":201}\n")
                                                      << none << QByteArray("TC 10 20 -30 40 50 60") << 1;
    // The channel and the number of bins go out as codes, here 2 and 2. Each bin is kept to one
    // byte, so 300 in the last packet is printed as 300 - 256 = 44.
    QTest::newRow("stream histogram as CSV") << Replies{{"GH", "ACK\rH 1 2 3 4\rH 5 6 7 8\rH 9 10 11 300\r"}}
                                             << QStringList{"stream", "histogram", "--channel", "blue", "--bins", "4",
                                                            "--count", "3", "--csv"}
                                             << 0
                                             << QByteArray("bins0,bins1,bins2,bins3\n1,2,3,4\n5,6,7,8\n9,10,11,44\n")
                                             << none << QByteArray("GH 2 2") << 1;
    // The camera stops streaming after two packets: those two are printed, then the failure.
    QTest::newRow("stream cut short") << Replies{{"GM", "ACK\r" + statistics.repeated(2) + ':'}}
                                      << QStringList{"stream", "mean", "--count", "3"} << 8
                                      << statisticsJson.repeated(2) << failure(-8) << QByteArray("GM") << 1;
    // The refusal comes before any packet, so no row is printed and the status is that of a
    // rejected command.
    QTest::newRow("stream refused") << Replies{{"GM", "NCK\r:"}} << QStringList{"stream", "mean"} << 3 << none
                                    << failure(-3) << QByteArray("GM") << 1;
}

void CliTest::scriptedRuns()
{
    QFETCH(Replies, replies);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, sent);
    QFETCH(int, sentTimes);

    const Scripted scripted = runScripted(replies, arguments);
    // A failed comparison ends the test, so checking standard error first makes a broken run
    // report the client's own message and not just a wrong status.
    QCOMPARE(scripted.run.err, err);
    QList<double> seconds;
    QCOMPARE(withoutTimes(scripted.run.out, &seconds), out);
    // The times depend on the machine and have no fixed values to compare with. They may repeat
    // but not go backwards, and they start at 0 or later. Output without times leaves the list
    // empty, which passes both checks.
    QVERIFY(std::is_sorted(seconds.cbegin(), seconds.cend()));
    QVERIFY(seconds.isEmpty() || seconds.first() >= 0);
    QCOMPARE(scripted.run.status, status);
    // sent matches a whole command or its first word: GM counts GM with whatever follows it, while
    // SF 3 3 counts that exact command.
    const int times = int(std::count_if(scripted.commands.cbegin(), scripted.commands.cend(), [&](const QByteArray& c) {
        return c == sent || c.split(' ').value(0) == sent;
    }));
    if (sentTimes < 0)
        QVERIFY2(times > 0, scripted.commands.join(' ').constData());
    else
        QVERIFY2(times == sentTimes, scripted.commands.join(' ').constData());
}

void CliTest::savedImages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QStringList>("arguments"); // FILE: the image file
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QList<Spot>>("spots");

    // Four different corners show a frame that was turned, mirrored or had its colours swapped.
    // The half-tone is scaled to 255 and cut off: 16 * 255 / 31 gives 131 for red and blue, and 32
    // * 255 / 63 gives 129 for green.
    const QList<Spot> corners{{0, 0, qRgb(255, 0, 0)},
                              {79, 0, qRgb(0, 255, 0)},
                              {0, 59, qRgb(0, 0, 255)},
                              {79, 59, qRgb(131, 129, 131)},
                              {40, 30, qRgb(255, 255, 255)}};
    QTest::newRow("frame as PNG") << QString("frame.png") << Replies{{"SF", frameReply(80, 60, cornerPixel)}}
                                  << QStringList{"frame", "--width", "80", "--height", "60", "FILE"}
                                  << QByteArray("SF 3 3") << corners;
    // The file name comes before its options here, and the ending that picks the format is in
    // capitals.
    QTest::newRow("frame as BMP") << QString("frame.BMP") << Replies{{"SF", frameReply(80, 60, cornerPixel)}}
                                  << QStringList{"frame", "FILE", "--height", "60", "--width", "80"}
                                  << QByteArray("SF 3 3") << corners;
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // A set bit is saved as white and a clear one as black. The points (1, 0) and (78, 59) are
    // black right beside white ones, so bits read in the wrong order would show.
    QTest::newRow("bitmap") << QString("bitmap.png") << Replies{{"SB", bitmapReply()}} << QStringList{"bitmap", "FILE"}
                            << QByteArray("SB")
                            << QList<Spot>{{0, 0, white}, {1, 0, black}, {2, 0, white}, {79, 59, white},
                                           {78, 59, black}, {0, 59, black}};
}

// Saves an image through the client, reads it back with QImage and looks at single pixels, so what
// counts is the stored picture and not how a format packs it.
void CliTest::savedImages()
{
    QFETCH(QString, file);
    QFETCH(Replies, replies);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, sent);
    QFETCH(QList<Spot>, spots);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    // The folder's path is known only now, so the table's placeholder is replaced in each argument
    // that holds it.
    arguments.replaceInStrings(QStringLiteral("FILE"), path);
    const Scripted scripted = runScripted(replies, arguments);
    QCOMPARE(scripted.run.err, QByteArray());
    QCOMPARE(scripted.run.out, QByteArray());
    QCOMPARE(scripted.run.status, 0);
    QVERIFY2(scripted.commands.contains(sent), scripted.commands.join(' ').constData());

    const QImage image(path);
    QCOMPARE(image.size(), QSize(80, 60));
    // QColor takes no alpha from a QRgb, so red, green and blue alone are compared.
    for (const Spot& spot : spots)
        QCOMPARE(QColor(image.pixel(spot.x, spot.y)), QColor(spot.colour));
    // Nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// transferred says whether SF was sent. In the first two rows the target is known to be unusable
// in advance, so no frame may be asked for; in the others the failure comes during the transfer or
// after it.
void CliTest::unwritableImages_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QString>("file"); // in a temporary folder that holds a file "old.png", a folder "sub.png"
    QTest::addColumn<int>("status");
    // May hold %1, which unwritableImages replaces with the temporary folder's path.
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<bool>("transferred");
    QTest::addColumn<int>("fileSizeLimit"); // 0: none

    const Replies frame{{"SF", frameReply(80, 60, cornerPixel)}};
    QTest::newRow("folder missing")
        << frame << "missing/frame.png" << 73
        << QByteArray("tarsic4: cannot write %1/missing/frame.png: No such file or directory\n") << false << 0;
    QTest::newRow("a folder named like an image")
        << frame << "sub.png" << 73
        << QByteArray("tarsic4: cannot write %1/sub.png: Filename refers to a directory\n") << false << 0;
    // A transfer that fails leaves the old file as it was.
    QTest::newRow("transfer fails") << Replies{{"SF", "ACK\r:"}} << "old.png" << 5
                                    << failure(-5) << true << 0;
    // So does a disk that fills up, and it is named for what it is.
    QTest::newRow("disk full") << frame << "old.png" << 73
                               << QByteArray("tarsic4: cannot write %1/old.png: File too large\n") << true << 100;
    // A device is written to, not replaced by a file; "full" is one that is always full.
    QTest::newRow("device that is full") << frame << "full.png" << 73
                                         << QByteArray("tarsic4: cannot write %1/full.png: No space left on device\n")
                                         << true << 0;
}

// Each run starts from a folder with old.png and sub.png in it and must leave that folder as it
// was, whatever the failure. The checks after the run are shared; just the message, the status and
// the sending of SF differ between rows.
void CliTest::unwritableImages()
{
    QFETCH(Replies, replies);
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    QFETCH(bool, transferred);
    QFETCH(int, fileSizeLimit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("sub.png"));
    // These contents are read again at the end: they have to survive in every row, above all where
    // old.png itself is the target.
    QFile old(dir.filePath("old.png"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    const QByteArray device = QFile::encodeName(dir.filePath("full"));
    // Made for the one row that needs it, since creating a device node usually takes root's
    // rights; without them the row is skipped. 1 and 7 are the numbers of /dev/full on Linux.
    if (file == QLatin1String("full.png")) {
        if (::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            QSKIP("cannot make a device node here");
        // The link's target is relative, so it means the node in the same folder. The link's name
        // brings the image ending that the node lacks.
        QVERIFY(QFile::link("full", dir.filePath("full.png")));
    }

    Setting setting;
    setting.fileSizeLimit = rlim_t(fileSizeLimit);
    const Scripted scripted =
        runScripted(replies, {"frame", "--width", "80", "--height", "60", dir.filePath(file)}, setting);
    QCOMPARE(QString::fromUtf8(scripted.run.err), QString::fromUtf8(err).replace("%1", dir.path()));
    QCOMPARE(scripted.run.out, QByteArray());
    QCOMPARE(scripted.run.status, status);
    QCOMPARE(scripted.commands.contains("SF 3 3"), transferred);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents"));
    // QDir::Files leaves out folders and device nodes, and the link is filtered too, so old.png
    // has to be the whole list. A temporary file left behind would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoSymLinks), QStringList{"old.png"});
    struct stat node = {};
    // This passes when no node was made, as stat then fails. Where one was, it must still be a
    // character device and not a regular file put in its place.
    QVERIFY(::stat(device.constData(), &node) != 0 || S_ISCHR(node.st_mode));
}

// The rows cover different ways to print: raw bytes, rows, streams, images, single values and
// help. Whichever it is, writeFailures expects the same message and status, so the table has no
// columns for them.
void CliTest::writeFailures_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QStringList>("arguments");

    const QByteArray statistics = "S 1 2 3 4 5 6 7 8 9 10 11 12\r";
    // Twenty packets are far fewer than the 100000 rows asked for below, so the client cannot
    // reach its count; it has to stop at the failed write.
    QByteArray tracking = "ACK\r";
    for (int i = 0; i < 20; ++i)
        tracking += "T 41 30 10 20 70 51 99 201\r";
    QTest::newRow("cat") << Replies{{"PR", fileReply(fileBytes(300))}} << QStringList{"cat", "DATA.BIN"};
    QTest::newRow("ls") << Replies{{"LS", listing(40)}} << QStringList{"ls"};
    QTest::newRow("call listDirectory") << Replies{{"LS", listing(6)}} << QStringList{"call", "listDirectory", "6", "0"};
    QTest::newRow("call filePrint") << Replies{{"PR", fileReply(fileBytes(300))}}
                                    << QStringList{"call", "filePrint", "DATA.BIN", "300", "0"};
    QTest::newRow("stream of a count") << Replies{{"GM", "ACK\r" + statistics.repeated(4)}}
                                       << QStringList{"stream", "mean", "--count", "3"};
    // Open-ended: a stream that cannot be written must not go on until someone stops it.
    QTest::newRow("stream --count 0 --csv") << Replies{{"GM", "ACK\r" + statistics.repeated(20)}}
                                            << QStringList{"stream", "mean", "--count", "0", "--csv"};
    QTest::newRow("stream of a large count") << Replies{{"TC", tracking}}
                                             << QStringList{"stream", "track-color", "--count", "100000"};
    QTest::newRow("frame -") << Replies{{"SF", frameReply(80, 60, cornerPixel)}}
                             << QStringList{"frame", "--width", "80", "--height", "60", "-"};
    // Standard output has no file ending to tell a format by. Here the format is named, while the
    // frame row above leaves it to the client.
    QTest::newRow("bitmap -") << Replies{{"SB", bitmapReply()}} << QStringList{"bitmap", "--format", "bmp", "-"};
    QTest::newRow("call sendFrame") << Replies{{"SF", frameReply(80, 60, cornerPixel)}}
                                    << QStringList{"call", "sendFrame", "3", "3", "80", "0", "60", "0"};
    QTest::newRow("version") << Replies{} << QStringList{"version"};
    QTest::newRow("record") << Replies{{"GT", "ACK\r16 240 -3 250 0 255 \r:"}}
                            << QStringList{"call", "getTrackingParameters"};
    QTest::newRow("find") << Replies{} << QStringList{"find"};
    // Help counts as output too: a text that cannot be written is a failure, not status 0.
    QTest::newRow("--help") << Replies{} << QStringList{"--help"};
    QTest::newRow("mkdir --help") << Replies{} << QStringList{"mkdir", "--help"};
}

void CliTest::writeFailures()
{
    QFETCH(Replies, replies);
    QFETCH(QStringList, arguments);
    // Each write to /dev/full fails as on a full disk. Linux has this device, but not every system
    // does, so the test is skipped without it.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full");

    Setting setting;
    setting.outputFile = QStringLiteral("/dev/full");
    // Rows without replies still run beside a peer: version needs one to answer it, and for --help
    // it makes no difference.
    const Scripted scripted = runScripted(replies, arguments, setting);
    QCOMPARE(scripted.run.err, QByteArray("tarsic4: cannot write standard output (/dev/full): No space left on device\n"));
    // The status is 74 even where the camera did its part, so that a script calling the client
    // notices the lost output.
    QCOMPARE(scripted.run.status, 74);
}

// Streams into a file until a size limit stops it, and checks that the file ends on a whole row.
// It does so once for output that replaces a file and once for output appended to one.
void CliTest::rowsWholeOnAFullDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray statistics = "S 1 2 3 4 5 6 7 8 9 10 11 12\r";
    // A row takes at least 33 bytes and the heading 86, newlines included, so 80 packets need 86 +
    // 80 * 33 = 2726 bytes or more and are certain to pass the limit of 1000.
    const Replies replies{{"GM", "ACK\r" + statistics.repeated(80)}};
    constexpr rlim_t Limit = 1000;
    for (const bool append : {false, true}) {
        const QString path = dir.filePath(append ? "appended.csv" : "rows.csv");
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // In the first pass this line must be gone, as the first line read back has to be the
        // heading. In the second it must still lead the file.
        earlier.write("earlier\n");
        earlier.close();

        Setting setting;
        setting.outputFile = path;
        setting.append = append;
        setting.fileSizeLimit = Limit;
        const Scripted scripted = runScripted(replies, {"stream", "mean", "--count", "0", "--csv"}, setting);
        QCOMPARE(scripted.run.err, "tarsic4: cannot write standard output (" + path.toUtf8() + "): File too large\n");
        QCOMPARE(scripted.run.status, 74);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        QVERIFY(text.size() <= qsizetype(Limit));
        // The file may stop short of the limit by the row that no longer fits, not by much more:
        // with rows of 33 bytes it holds 86 + 27 * 33 = 977. A smaller file would mean that rows
        // which had room were lost.
        QVERIFY(text.size() > qsizetype(Limit) - 100);
        if (append)
            QVERIFY(text.startsWith("earlier\n"));
        // Eight bytes are the earlier line with its newline; what is left is the client's own
        // output in both passes.
        text.remove(0, append ? 8 : 0);
        // A row cut in the middle would leave no newline here.
        QVERIFY(text.endsWith('\n'));
        const QList<QByteArray> lines = text.trimmed().split('\n');
        QCOMPARE(lines.first(), "time,RMean,GMean,BMean,RMedian,GMedian,BMedian,RMode,GMode,BMode,RStDev,GStDev,BStDev");
        // The full ending together with exactly twelve commas shows that a row is complete and
        // that no two ran together.
        for (const QByteArray& line : lines.mid(1))
            QVERIFY2(line.endsWith(",1,2,3,4,5,6,7,8,9,10,11,12") && line.count(',') == 12, line.constData());
    }
}

// Every row runs without a camera. Status 64 is a usage error, found before the port is opened; 69
// means that the arguments were accepted and the port was then tried in vain; 0 is help or the
// version. out is compared as a beginning, so a long help text is given by its first lines.
void CliTest::helpAndArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out"); // what standard output starts with
    QTest::addColumn<QByteArray>("err");

    // A port that does not exist: usage errors must be found before it is tried.
    const QString missing = QStringLiteral("/dev/tarsic4-missing");
    const QStringList port{"--port", missing};
    const QByteArray none;
    // Follows errors met before a command's own form is known. Later errors show that command's
    // usage instead, except under find and help, which end with this text too.
    const QByteArray tryHelp = "Usage: tarsic4 [-p PORT] [-q] [--trace] COMMAND [ARGUMENTS...]\n"
                               "Try 'tarsic4 --help' for more information.\n";

    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("tarsic4 1.0.0\n") << none;
    QTest::newRow("no such port") << port + QStringList{"version"} << 69 << none
                                  << "tarsic4: " + portOpenFailureText(PortOpenFailure::NotFound, missing, {}).toUtf8()
                                         + "\n";
    QTest::newRow("unknown operation") << port + QStringList{"call", "frobnicate"} << 64 << none
                                       << "tarsic4: unknown operation 'frobnicate'\n" + tryHelp;
    // version is a verb of the client and no library operation, so call refuses it. The next row
    // is the reverse: getVersion is known to call but is no command.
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
                                         << "tarsic4: --port needs a port\n" + tryHelp;
    QTest::newRow("extra argument") << port + QStringList{"call", "getVersion", "1"} << 64 << none
                                    << QByteArray("tarsic4: getVersion takes 0 arguments, not 1\n"
                                                  "Usage: tarsic4 [OPTIONS] call getVersion\n");
    // -5 counts as an argument here and not as an unknown option, so the message is about the
    // number of arguments.
    QTest::newRow("extra argument to a verb") << port + QStringList{"sleep-lightly", "-5"} << 64 << none
                                              << QByteArray("tarsic4: sleep-lightly takes 0 arguments, not 1\n"
                                                            "Usage: tarsic4 [OPTIONS] sleep-lightly\n");
    // Usage is wrapped to stay within 80 columns, its later lines starting under the first option;
    // helpFitsTheTerminal checks the width for all operations.
    const QByteArray frameUsage = "Usage: tarsic4 [OPTIONS] frame [--width 640|320|160|80]\n"
                                  "                               [--height 480|240|120|60] [--format <format>]\n"
                                  "                               <file:image>\n";
    const QByteArray meanUsage = "Usage: tarsic4 [OPTIONS] stream mean [--count <int>] [--csv]\n";
    QTest::newRow("stream without a kind") << port + QStringList{"stream"} << 64 << none
                                           << "tarsic4: stream needs one of: track-color, track-window, mean, "
                                              "histogram\n" + tryHelp;
    QTest::newRow("stream of an unknown kind") << port + QStringList{"stream", "colour"} << 64 << none
                                               << "tarsic4: stream needs one of: track-color, track-window, mean, "
                                                  "histogram\n" + tryHelp;
    QTest::newRow("unknown option of a command") << port + QStringList{"stream", "mean", "--bins", "4"} << 64 << none
                                                 << "tarsic4: stream mean has no option '--bins'\n" + meanUsage;
    QTest::newRow("option without its value") << port + QStringList{"stream", "mean", "--count"} << 64 << none
                                              << "tarsic4: stream mean: --count needs a value\n" + meanUsage;
    QTest::newRow("flag with a value") << port + QStringList{"stream", "mean", "--csv=yes"} << 64 << none
                                       << "tarsic4: stream mean: --csv takes no value\n" + meanUsage;
    // -1 is taken as the value of --count and fails its range, so the message is about the number
    // and not about an option called -1.
    QTest::newRow("a negative count") << port + QStringList{"stream", "mean", "--count", "-1"} << 64 << none
                                      << "tarsic4: stream mean: count must be between 0 and 2147483647, not -1\n"
                                             + meanUsage;
    QTest::newRow("a size frames do not come in")
        << port + QStringList{"frame", "--width", "100", "x.png"} << 64 << none
        << "tarsic4: frame: width must be one of 640|320|160|80, not '100'\n" + frameUsage;
    // Where the wording belongs to one of the client's functions, the table calls that function.
    // What the row then tests is that the client uses it, names the command before it and adds the
    // usage.
    QTest::newRow("an image name without a format")
        << port + QStringList{"bitmap", "bitmap.txt"} << 64 << none
        << "tarsic4: bitmap: " + imageFileProblem("bitmap.txt").toUtf8()
               + "\nUsage: tarsic4 [OPTIONS] bitmap [--format <format>] <file:image>\n";
    QTest::newRow("after --, an option is an argument")
        << port + QStringList{"frame", "--", "--width"} << 64 << none
        << "tarsic4: frame: " + imageFileProblem("--width").toUtf8() + '\n' + frameUsage;
    // Names and texts that would end their quoted argument or the command line are never sent.
    const QByteArray cannotBeSent = "which cannot be sent: the camera takes names and texts in double quotes, "
                                    "on one line\n";
    const QByteArray appendUsage = "Usage: tarsic4 [OPTIONS] append <file:string> <text:string>\n";
    // A return ends a command on the line, so this text would go out as two commands, the second
    // of them removing README.TXT.
    QTest::newRow("pasted lines as text")
        << port + QStringList{"append", "NOTES.TXT", "hello\rRM README.TXT\r"} << 64 << none
        << "tarsic4: append: text holds a carriage return, " + cannotBeSent + appendUsage;
    // The text holds a double quote and then a return; the message names the one that comes first.
    QTest::newRow("quotes in text") << port + QStringList{"append", "X.TXT", "hi\"\rRM \"README.TXT"} << 64 << none
                                    << "tarsic4: append: text holds a double quote, " + cannotBeSent + appendUsage;
    QTest::newRow("quotes in a name") << port + QStringList{"mkdir", "Q\" \"R"} << 64 << none
                                      << "tarsic4: mkdir: path holds a double quote, " + cannotBeSent
                                             + "Usage: tarsic4 [OPTIONS] mkdir <path:string>\n";
    QTest::newRow("line feed in a new name")
        << port + QStringList{"mv", "A.TXT", "B.TXT\nRM C.TXT"} << 64 << none
        << "tarsic4: mv: new holds a line feed, " + cannotBeSent
               + "Usage: tarsic4 [OPTIONS] mv <old:string> <new:string>\n";
    // A control character is named by its number, since printing it would disturb the terminal.
    // The parameter that held it is named as well.
    QTest::newRow("escape in a library call's path")
        << port + QStringList{"call", "changeDirectory", "A\x1b"} << 64 << none
        << "tarsic4: changeDirectory: directoryPathAndName holds the control character 0x1b, " + cannotBeSent
               + "Usage: tarsic4 [OPTIONS] call changeDirectory <directoryPathAndName:string>\n";
    QTest::newRow("text beyond Latin-1")
        << port + QStringList{"append", "NOTES.TXT", "caf\u00e9 \u263a"} << 64 << none
        << "tarsic4: append: text holds \"\u263a\" (U+263A), which the camera's card cannot hold: it takes "
           "Latin-1 characters only; nothing was sent\n"
               + appendUsage;
    const QByteArray attribUsage = "Usage: tarsic4 [OPTIONS] attrib <path:string> <attributes:RHSVDA>\n";
    // Too short (bad and R____), in small letters, out of order, one character too long, and with
    // the hyphens that ls prints: each has to be refused before the port is tried.
    for (const char* attributes : {"bad", "rhsvda", "A____R", "R____", "R____A_", "R-S--A"}) {
        QTest::addRow("attributes %s", attributes)
            << port + QStringList{"attrib", "A.TXT", attributes} << 64 << none
            << "tarsic4: attrib: attributes must be six letters in the order RHSVDA, each its own letter or _ for "
               "off (e.g. R____A), not '"
                + QByteArray(attributes) + "'\n" + attribUsage;
    }

    // Help: a command's own, whatever the command, and never a run (the port is missing).
    const QByteArray mkdirHelp = "Usage: tarsic4 [OPTIONS] mkdir <path:string>\n         make a directory\n";
    const QByteArray rmHelp = "Usage: tarsic4 [OPTIONS] rm <path:string>\n";
    const QByteArray fullHelp = "Usage: tarsic4 [-p PORT] [-q] [--trace] COMMAND [ARGUMENTS...]\n";
    QTest::newRow("mkdir --help") << port + QStringList{"mkdir", "--help"} << 0 << mkdirHelp << none;
    QTest::newRow("mkdir -h") << port + QStringList{"mkdir", "-h"} << 0 << mkdirHelp << none;
    QTest::newRow("help mkdir") << QStringList{"help", "mkdir"} << 0 << mkdirHelp << none;
    QTest::newRow("rm -h") << port + QStringList{"rm", "-h"} << 0 << rmHelp << none;
    // After --, --help is a name: the command runs, and finds no port here.
    QTest::newRow("mkdir -- --help") << port + QStringList{"mkdir", "--", "--help"} << 69 << none
                                     << "tarsic4: " + portOpenFailureText(PortOpenFailure::NotFound, missing, {}).toUtf8()
                                            + "\n";
    // Help wins even after a complete set of arguments: with OLD.TXT already given, rm explains
    // itself and removes nothing.
    QTest::newRow("rm NAME --help") << port + QStringList{"rm", "OLD.TXT", "--help"} << 0 << rmHelp << none;
    // The two forms of ls are listed one after the other, each usage line with its own explanation
    // below it.
    QTest::newRow("ls --help") << port + QStringList{"ls", "--help"} << 0
                               << QByteArray("Usage: tarsic4 [OPTIONS] ls\n"
                                             "         list every entry of the card's current directory\n"
                                             "       tarsic4 [OPTIONS] ls <path:string>\n")
                               << none;
    QTest::newRow("stream --help") << port + QStringList{"stream", "--help"} << 0
                                   << QByteArray("Usage: tarsic4 [OPTIONS] stream track-color [--count <int>] [--csv]\n")
                                   << none;
    QTest::newRow("help stream mean") << QStringList{"help", "stream", "mean"} << 0 << meanUsage << none;
    // The 3 belongs to --count, and -h after it is still seen as a request for help.
    QTest::newRow("stream mean --count 3 -h") << port + QStringList{"stream", "mean", "--count", "3", "-h"} << 0
                                              << meanUsage << none;
    QTest::newRow("call getVersion --help") << port + QStringList{"call", "getVersion", "--help"} << 0
                                            << QByteArray("Usage: tarsic4 [OPTIONS] call getVersion\n") << none;
    QTest::newRow("help call sendFrame") << QStringList{"help", "call", "sendFrame"} << 0
                                         << QByteArray("Usage: tarsic4 [OPTIONS] call sendFrame <horizontalResolution:int>\n")
                                         << none;
    QTest::newRow("call --help") << port + QStringList{"call", "--help"} << 0
                                 << QByteArray("Usage: tarsic4 [OPTIONS] call OPERATION [ARGUMENTS...]\n") << none;
    QTest::newRow("help call") << QStringList{"help", "call"} << 0
                               << QByteArray("Usage: tarsic4 [OPTIONS] call OPERATION [ARGUMENTS...]\n") << none;
    // find takes its ports as arguments, so its usage leaves out -p and -q.
    QTest::newRow("find --help") << QStringList{"find", "--help"} << 0
                                 << QByteArray("Usage: tarsic4 [--trace] find [PORT...]\n") << none;
    QTest::newRow("help help") << QStringList{"help", "help"} << 0 << QByteArray("Usage: tarsic4 help [COMMAND]\n")
                               << none;
    QTest::newRow("help") << QStringList{"help"} << 0 << fullHelp << none;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << fullHelp << none;
    // No command and no port are given; --help is enough by itself after the client's other
    // options.
    QTest::newRow("--help after other options") << QStringList{"-q", "--trace", "--help"} << 0 << fullHelp << none;
    QTest::newRow("help of no command") << QStringList{"help", "frobnicate"} << 64 << none
                                        << "tarsic4: unknown command 'frobnicate'\n" + tryHelp;
    // help explains a command and never passes anything on to it, so the words after rm are
    // refused even behind --.
    QTest::newRow("help never runs") << QStringList{"help", "rm", "--", "--help"} << 64 << none
                                     << "tarsic4: help takes a command, not its arguments\n" + tryHelp;
    // Words that start with - are options unless -- came first: a name is never made of them.
    QTest::newRow("mkdir --HELP") << port + QStringList{"mkdir", "--HELP"} << 64 << none
                                  << "tarsic4: mkdir has no option '--HELP'\n" + mkdirHelp.left(mkdirHelp.indexOf('\n') + 1);
    // indexOf and left cut mkdirHelp down to its first line, the usage without the explanation,
    // which is what an error shows.
    QTest::newRow("mkdir -H") << port + QStringList{"mkdir", "-H"} << 64 << none
                              << "tarsic4: mkdir has no option '-H'\n" + mkdirHelp.left(mkdirHelp.indexOf('\n') + 1);
    QTest::newRow("ls --bad")
        << port + QStringList{"ls", "--bad"} << 64 << none
        << QByteArray("tarsic4: ls has no option '--bad'\n"
                      "Usage: tarsic4 [OPTIONS] ls\n"
                      "       tarsic4 [OPTIONS] ls <path:string>\n");
    QTest::newRow("find -x") << QStringList{"find", "-x"} << 64 << none << "tarsic4: find has no option '-x'\n" + tryHelp;
    // The client's own short options.
    const QByteArray notFound = "tarsic4: " + portOpenFailureText(PortOpenFailure::NotFound, missing, {}).toUtf8() + "\n";
    // Status 69 with the path in the message shows that the port was read from each spelling:
    // separate, joined to the letter, after another letter, and with an equals sign.
    QTest::newRow("-p PORT") << QStringList{"-p", missing, "version"} << 69 << none << notFound;
    QTest::newRow("-pPORT") << QStringList{"-p" + missing, "version"} << 69 << none << notFound;
    QTest::newRow("-qp PORT") << QStringList{"-qp", missing, "version"} << 69 << none << notFound;
    QTest::newRow("--port=PORT -q") << QStringList{"--port=" + missing, "-q", "version"} << 69 << none << notFound;
    QTest::newRow("-p without a port") << QStringList{"-p"} << 64 << none << "tarsic4: -p needs a port\n" + tryHelp;
    // An empty value counts as none, so this is a usage error and does not fall back to another
    // port.
    QTest::newRow("--port= without a port") << QStringList{"--port=", "version"} << 64 << none
                                            << "tarsic4: --port needs a port\n" + tryHelp;
    QTest::newRow("unknown short option") << QStringList{"-x", "version"} << 64 << none
                                          << "tarsic4: unknown option '-x'\n" + tryHelp;
    QTest::newRow("--quiet=yes") << QStringList{"--quiet=yes", "version"} << 64 << none
                                 << "tarsic4: --quiet takes no value\n" + tryHelp;
    // Images to standard output, and formats by name: found fit, then the port is tried.
    QTest::newRow("frame -") << port + QStringList{"frame", "-"} << 69 << none << notFound;
    QTest::newRow("bitmap --format jpg -") << port + QStringList{"bitmap", "--format", "jpg", "-"} << 69 << none
                                           << notFound;
    // --format decides, here in capitals, so the ending .img need not name a format.
    QTest::newRow("--format names the format") << port + QStringList{"frame", "--format=PNG", "picture.img"} << 69
                                               << none << notFound;
    QTest::newRow("an unknown format")
        << port + QStringList{"frame", "--format", "xyz", "-"} << 64 << none
        << "tarsic4: frame: " + imageFormatProblem("xyz").toUtf8() + '\n' + frameUsage;
    // The width of the window is checked against the largest frame, 640, before the port is tried:
    // 641 is the first value refused.
    QTest::newRow("a window larger than a frame")
        << port + QStringList{"call", "sendFrame", "0", "0", "641", "0", "1", "0"} << 64 << none
        << QByteArray("tarsic4: sendFrame: horizontalSize must be between 0 and 640, not 641\n"
                      "Usage: tarsic4 [OPTIONS] call sendFrame <horizontalResolution:int>\n"
                      "                                        <verticalResolution:int>\n"
                      "                                        <horizontalSize:int>\n"
                      "                                        <horizontalOffset:long>\n"
                      "                                        <verticalSize:int>\n"
                      "                                        <verticalOffset:long>\n");
}

void CliTest::helpAndArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const Run run = runClient(arguments);
    QCOMPARE(run.err, err);
    // Every text starts with the empty one, so expecting no output needs an exact comparison.
    if (out.isEmpty())
        QCOMPARE(run.out, out);
    else
        QVERIFY2(run.out.startsWith(out), run.out.constData());
    QCOMPARE(run.status, status);
}

// Takes the texts from the client's functions rather than from runs of the program, so a new
// operation is covered as soon as operations() lists it. The five texts that belong to no
// operation are added by hand.
void CliTest::helpFitsTheTerminal()
{
    QStringList texts{helpText(), shortUsage(), commandHelp("call", {}), commandHelp("find", {}),
                      commandHelp("help", {})};
    for (const Operation& operation : operations()) {
        texts.append(commandHelp(QString::fromLatin1(operation.name), {&operation}));
        texts.append(usageLines(operation));
    }
    for (const QString& text : texts) {
        for (const QString& line : text.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
}

void CliTest::portNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port"); // FOLDER: the current folder, which holds "cam"

    QTest::newRow("absolute path") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
    // A bare name that exists in the current folder means that file; otherwise it means a device
    // in /dev. The folder holds cam but no ttyUSB0.
    QTest::newRow("device name") << "ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("name of a file here") << "cam" << "FOLDER/cam";
    QTest::newRow("relative path") << "./cam" << "FOLDER/cam";
    // A name with a slash is a path even where nothing exists, so it does not turn into
    // /dev/sub/cam.
    QTest::newRow("relative path to nothing yet") << "sub/cam" << "FOLDER/sub/cam";
    // The path is tidied by its text alone: the two dots go up from the folder, the single dot
    // drops out, and x need not exist.
    QTest::newRow("path up and down") << "../x/./cam" << "PARENT/x/cam";
    // Links are followed to their target, so a device has the same port name whichever link leads
    // to it.
    QTest::newRow("link to a device") << "link" << "/dev/null";
    QTest::newRow("path of a link") << "./link" << "/dev/null";
    // Network names come back as typed, capitals and brackets included, and are not taken for
    // relative paths although they hold slashes.
    QTest::newRow("network port") << "rfc2217://localhost:2217" << "rfc2217://localhost:2217";
    QTest::newRow("network port, capitals") << "RFC2217://[::1]:2217" << "RFC2217://[::1]:2217";
}

// resolvePortName does not ask for a serial port behind the name: cam is an empty file here, and
// link leads to /dev/null.
void CliTest::portNames()
{
    QFETCH(QString, name);
    QFETCH(QString, port);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile cam(dir.filePath("cam"));
    QVERIFY(cam.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link("/dev/null", dir.filePath("link")));
    // The temporary folder may itself lie behind a link. As links are followed in the result, the
    // expected text has to be built from the real path.
    const QString folder = QDir(dir.path()).canonicalPath();
    port.replace("FOLDER", folder).replace("PARENT", QFileInfo(folder).path());
    QCOMPARE(resolvePortName(name, folder), port);
}

void CliTest::portChoice_data()
{
    QTest::addColumn<QList<ListedPort>>("listed");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("told"); // what the message names

    // The fields are the port's name, whether it is a USB adapter, and its description, which the
    // message puts in brackets where there is one.
    const ListedPort builtIn{"/dev/ttyS0", false, {}};
    const ListedPort adapter{"/dev/ttyUSB0", true, "FT232R USB UART, FTDI"};
    const ListedPort another{"/dev/ttyACM0", true, "Pico"};
    QTest::newRow("nothing listed") << QList<ListedPort>{} << QString()
                                    << QStringList{"the system lists no serial port"};
    // A built-in port is not chosen even when it is the only one; the message lists it and points
    // to find instead.
    QTest::newRow("a built-in port only") << QList<ListedPort>{builtIn} << QString()
                                          << QStringList{"no USB serial adapter", "\n  /dev/ttyS0\n", "tarsic4 find"};
    QTest::newRow("one adapter among built-in ports") << QList<ListedPort>{builtIn, adapter, {"/dev/ttyS1", false, {}}}
                                                      << "/dev/ttyUSB0" << QStringList{};
    // With two candidates neither is taken. The message lists each port, the built-in one too, so
    // that the user can name one.
    QTest::newRow("two adapters") << QList<ListedPort>{builtIn, adapter, another} << QString()
                                  << QStringList{"more than one USB serial adapter", "\n  /dev/ttyS0\n",
                                                 "\n  /dev/ttyUSB0 (FT232R USB UART, FTDI)\n", "\n  /dev/ttyACM0 (Pico)\n",
                                                 "tarsic4 find"};
}

void CliTest::portChoice()
{
    QFETCH(QList<ListedPort>, listed);
    QFETCH(QString, port);
    QFETCH(QStringList, told);
    const PortChoice choice = choosePort(listed);
    QCOMPARE(choice.port, port);
    // A chosen port and a problem exclude each other: told is empty just in the row that expects a
    // port.
    QCOMPARE(choice.problem.isEmpty(), told.isEmpty());
    for (const QString& text : told)
        QVERIFY2(choice.problem.contains(text), qPrintable(choice.problem));
}

// Checks where the client gets its port from when it runs in dir: from an option or from
// TARSIC4_PORT, both resolved against that folder. The link cam leads to the peer, so an answer
// proves that the name was resolved there.
void CliTest::portFromTheEnvironment()
{
    PtyPeer peer;
    QVERIFY(peer.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::link(peer.devicePath(), dir.filePath("cam")));
    const QString missing = QStringLiteral("/dev/tarsic4-missing");

    struct Case
    {
        QStringList arguments;
        QString variable;
    };
    // In turn: the variable with a full path, an option with a bare name, an option beside a
    // variable that leads nowhere, and the variable with a bare name. The third case fails if the
    // variable wins over the option.
    const QList<Case> cases{
        {{"version"}, peer.devicePath()},
        {{"-p", "cam", "version"}, {}},
        {{"--port", "./cam", "version"}, missing},
        {{"version"}, "cam"},
    };
    for (const Case& c : cases) {
        Setting setting;
        setting.folder = dir.path();
        // Empty means that the variable is left unset, not that it is set to nothing.
        if (!c.variable.isEmpty())
            setting.environment = {{"TARSIC4_PORT", c.variable}};
        const Run run = runClient(c.arguments, setting);
        QCOMPARE(run.err, QByteArray());
        // A peer made without a version answers as firmware 1.02.
        QCOMPARE(run.out, QByteArray("1.02\n"));
        QCOMPARE(run.status, 0);
    }
    // The variable's port, when it is missing, is named as the path it stands for.
    Setting setting;
    setting.folder = dir.path();
    setting.environment = {{"TARSIC4_PORT", "gone"}};
    const Run run = runClient({"version"}, setting);
    QCOMPARE(run.err, "tarsic4: " + portOpenFailureText(PortOpenFailure::NotFound, "/dev/gone", {}).toUtf8() + "\n");
    QCOMPARE(run.status, 69);
}

// The outcome depends on the ports of this machine, so the expected message is made from them with
// choosePort. With exactly one adapter the client would open it and perhaps reach real hardware,
// so the test is skipped then.
void CliTest::noPortToTake()
{
    const PortChoice choice = choosePort(listedPorts());
    if (!choice.port.isEmpty())
        QSKIP("this machine has one USB serial adapter, which the client would take");
    const Run run = runClient({"version"});
    QCOMPARE(run.err, "tarsic4: " + choice.problem.toUtf8() + "\n");
    QVERIFY(run.err.contains("tarsic4 find"));
    QCOMPARE(run.status, 69);
}

// Lists a directory with standard error on a terminal, first with standard output there too, then
// with output going to a pipe. In the shared case progress and rows mix on one screen, and the
// progress has to be wiped before a row is printed.
void CliTest::progressOnTheTerminal()
{
    constexpr int Entries = 300;
    for (const bool sameTerminal : {true, false}) {
        PtyPeer peer;
        peer.withScript([](ScriptedPeer& s) { s.reply("LS", listing(Entries)); });
        QVERIFY(peer.start());
        Terminal terminal;
        QVERIFY(terminal.isOpen());
        QProcess client;
        terminal.attach(client, sameTerminal);
        // runClient collects standard error through a pipe, which is no terminal, so the client is
        // started by hand here.
        client.start(QStringLiteral(TARSIC4_CLI), {"--port", peer.devicePath(), "ls"});
        QVERIFY(terminal.waitForFinished(client, ClientTimeoutMsecs));
        QCOMPARE(client.exitCode(), 0);
        const QByteArray shown = terminal.shown();
        QVERIFY2(shown.contains("Listing the directory: "), shown.constData());
        // Nothing of the progress line is left at the end.
        QVERIFY2(shown.endsWith("\r\033[K") || shown.endsWith('\n'), shown.right(80).constData());
        if (!sameTerminal) {
            QCOMPARE(client.readAllStandardOutput(), entriesJson(0, Entries));
            // A brace on the terminal would mean that rows were shown there as well as sent to the
            // pipe.
            QVERIFY(!shown.contains('{'));
            continue;
        }
        // Each entry on a line of its own, the progress line cleared before it.
        QByteArray entries;
        for (const QByteArray& line : shown.split('\n')) {
            if (!line.contains('{'))
                continue;
            // What follows the last erase sequence is what stays visible. The sequence is three
            // bytes, escape, bracket and K, hence cleared + 3. A line without one is a row that
            // had no progress before it.
            const qsizetype cleared = line.lastIndexOf("\033[K");
            const QByteArray rest = cleared < 0 ? line : line.mid(cleared + 3);
            QVERIFY2(rest.startsWith('{'), line.constData());
            // The sequence erases from the cursor to the right, so a return must come first;
            // without it, old progress text would stay in front of the row.
            if (cleared >= 0)
                QVERIFY2(line.startsWith("\r\033[K") || line.contains("\r\033[K{"), line.constData());
            entries += rest + '\n';
        }
        // Put together again, the visible rows must be the full listing in its order, with none
        // lost to the erasing.
        QCOMPARE(entries, entriesJson(0, Entries));
    }
}

void CliTest::disconnected()
{
    // The adapter pulled out while a listing comes in.
    PtyPeer peer;
    // The reply stops after one entry, without the closing prompt, so the client is still waiting
    // for more when the peer hangs up.
    peer.withScript([](ScriptedPeer& s) { s.reply("LS", "ACK\r\".           \" ____D_ \r"); });
    QVERIFY(peer.start());
    QProcess client;
    client.start(QStringLiteral(TARSIC4_CLI), {"--port", peer.devicePath(), "ls"});
    // Hanging up before LS arrives would test a failed connection instead, so the test waits until
    // the peer has seen the command.
    QTRY_VERIFY_WITH_TIMEOUT(peer.withScript([](ScriptedPeer& s) { return s.commands().contains("LS"); }),
                             ClientTimeoutMsecs);
    peer.hangUp();
    QVERIFY(client.waitForFinished(ClientTimeoutMsecs));
    QCOMPARE(client.readAllStandardError(),
             "tarsic4: The camera on " + peer.devicePath().toUtf8()
                 + " was disconnected.\n\nPlug it back in, then run the command again.\n");
    // The status is the same as for a camera that does not answer; the message tells the two
    // apart.
    QCOMPARE(client.exitCode(), 9);
}

// Lists one entry more than the limit. The client prints the first 65536, still counts the whole
// for its message, and exits with 65, so a script can tell a cut listing from a complete one.
void CliTest::listingCutAtItsLimit()
{
    constexpr int Limit = 65536;
    const Scripted scripted = runScripted({{"LS", listing(Limit + 1)}}, {"ls"});
    QCOMPARE(scripted.run.err, QByteArray("tarsic4: the directory holds 65537 entries; only the first 65536 are listed\n"));
    QCOMPARE(scripted.run.status, 65);
    QCOMPARE(scripted.run.out.count('\n'), Limit);
    // The number of lines alone would accept the wrong 65536 rows; the last one must be entry
    // 65535, counted from 0.
    QVERIFY(scripted.run.out.endsWith(entryJson(Limit - 1)));
}

void CliTest::versions_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("tarsic4") << QStringLiteral(TARSIC4_CLI) << QByteArray("tarsic4");
    QTest::newRow("tarsic4gui") << QStringLiteral(TARSIC4_GUI) << QByteArray("tarsic4gui");
    QTest::newRow("tarsic4-sim") << QStringLiteral(TARSIC4_SIM) << QByteArray("tarsic4-sim");
}

void CliTest::versions()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, name);
    // Each program must answer both options with status 0 and nothing on standard error. The
    // version line is compared in full, while the limit of 80 columns applies to both outputs.
    for (const char* option : {"--version", "--help"}) {
        QProcess process;
        process.start(program, {option});
        QVERIFY(process.waitForFinished(ClientTimeoutMsecs));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), QByteArray());
        const QByteArray out = process.readAllStandardOutput();
        if (qstrcmp(option, "--version") == 0)
            QCOMPARE(out, name + " 1.0.0\n");
        for (const QByteArray& line : out.split('\n'))
            QVERIFY2(line.size() <= 80, line.constData());
    }
}

namespace {
// A manual page's text without its markup.
QString manualText(const QString& page)
{
    QFile file(QStringLiteral(TARSIC4_MAN_FOLDER "/") + page);
    // A page that cannot be read gives an empty text, which then fails the caller's search for
    // names in it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // In a page's source a hyphen may be written \- and fonts are switched with marks such as \fB.
    // With both out of the way, an option like --port can be found as plain text.
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]"));
    return text.remove(fonts);
}
} // namespace

void CliTest::manualPages()
{
    const QString client = manualText("tarsic4.1");
    QVERIFY(!client.isEmpty());
    QStringList names{"--port", "-p", "--quiet", "-q", "--trace", "--help", "--version", "TARSIC4_PORT", "find", "help"};
    // The names come from the operations themselves, so a new command or option that the page does
    // not mention fails here. Operations of the Library group are passed over.
    for (const Operation& operation : operations()) {
        if (operation.group == Group::Library)
            continue;
        names.append(QString::fromLatin1(operation.name));
        for (const Parameter& parameter : operation.binding.parameters) {
            if (parameter.option)
                names.append(QStringLiteral("--") + QString::fromLatin1(parameter.name));
        }
    }
    for (const QString& name : names)
        QVERIFY2(client.contains(name), qPrintable(name));
    // Cuts out the text between the EXIT STATUS heading and the next heading, so a number that
    // happens to stand elsewhere in the page does not count.
    const QString statuses = client.section(QStringLiteral(".SH EXIT STATUS"), 1).section(QStringLiteral(".SH"), 0, 0);
    // 130 and 143 are what a shell reports for a program ended by SIGINT and SIGTERM: 128 + 2 and
    // 128 + 15.
    for (const int status : {64, 65, 69, 70, 73, 74, 130, 143})
        QVERIFY2(statuses.contains(QString::number(status)), qPrintable(QString::number(status)));
    const QString simulator = manualText("tarsic4-sim.1");
    for (const char* option : {"--firmware", "--link", "--unpaced", "--fast-streams", "--messages", "--still",
                               "--no-card", "--card-folder", "--listen", "--version"})
        QVERIFY2(simulator.contains(QLatin1String(option)), option);
    const QString window = manualText("tarsic4gui.1");
    for (const char* option : {"--simulate", "--still", "--port", "--version"})
        QVERIFY2(window.contains(QLatin1String(option)), option);
}

// offered holds words that must be among the answers. Others may come too, as long as they begin
// with the word typed so far.
void CliTest::completion_data()
{
    QTest::addColumn<QStringList>("words"); // the last one is being completed
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("a command") << QStringList{"st"} << QStringList{"stream"};
    QTest::newRow("every command") << QStringList{""}
                                   << QStringList{"call", "find", "help", "version", "frame", "stream", "ls", "mkdir"};
    QTest::newRow("a kind of stream") << QStringList{"stream", "h"} << QStringList{"histogram"};
    QTest::newRow("a stream's options") << QStringList{"stream", "mean", "--c"} << QStringList{"--count", "--csv"};
    QTest::newRow("an option's values") << QStringList{"frame", "--width", ""} << QStringList{"640", "320", "160", "80"};
    QTest::newRow("a format") << QStringList{"bitmap", "--format", "jp"} << QStringList{"jpeg", "jpg"};
    QTest::newRow("an operation") << QStringList{"call", "cameraB"} << QStringList{"cameraBrightness"};
    QTest::newRow("help on a command") << QStringList{"help", "stream", "m"} << QStringList{"mean"};
    QTest::newRow("the client's options") << QStringList{"--v"} << QStringList{"--version"};
    // ttyUSB0 is the value of -p and must not be taken for the command, which is the word after
    // it.
    QTest::newRow("after the client's options") << QStringList{"-q", "-p", "ttyUSB0", "mk"} << QStringList{"mkdir"};
    QTest::newRow("help of a command") << QStringList{"rm", "--h"} << QStringList{"--help"};
}

void CliTest::completion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        QSKIP("needs bash");
    QProcess process;
    // bash -c takes its first extra argument as $0, here the completion script, and the rest as
    // $@. The line then sets what bash itself sets before it calls a completion function: for
    // stream h, COMP_WORDS is tarsic4, stream, h and COMP_CWORD is 2, the index of the last word.
    const QString script = QStringLiteral("source \"$0\"; COMP_WORDS=(tarsic4 \"$@\"); COMP_CWORD=$#; _tarsic4; "
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"");
    process.start(bash, QStringList{"-c", script, QStringLiteral(TARSIC4_COMPLETION)} + words);
    QVERIFY(process.waitForFinished(ClientTimeoutMsecs));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    // With no answers printf still prints one empty line, which is dropped here.
    const QStringList got = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& word : offered)
        QVERIFY2(got.contains(word), qPrintable(got.join(u' ')));
    if (!words.last().isEmpty()) {
        for (const QString& word : got)
            QVERIFY2(word.startsWith(words.last()), qPrintable(word));
    }
}

// A plain read of these would wait, run on without end or fail, so the client has to find out what
// it was given first. The message names the kind it found.
void CliTest::oddInputFiles_data()
{
    QTest::addColumn<QString>("file"); // in a folder that holds a named pipe "fifo" and a folder "folder"
    QTest::addColumn<QString>("input"); // standard input, when set
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("named pipe") << "fifo" << QString() << QByteArray("tarsic4: cannot read fifo: it is a named pipe, not a file\n");
    QTest::newRow("endless device") << "/dev/zero" << QString()
                                    << QByteArray("tarsic4: cannot read /dev/zero: it is a device, not a file\n");
    QTest::newRow("folder") << "folder" << QString() << QByteArray("tarsic4: cannot read folder: it is a folder, not a file\n");
    QTest::newRow("missing") << "gone.png" << QString()
                             << QByteArray("tarsic4: cannot read gone.png: No such file or directory\n");
    // Standard input is not refused for being a device; what ends the read is the bound of 32 MiB.
    QTest::newRow("endless standard input") << "-" << "/dev/zero"
                                            << QByteArray("tarsic4: cannot read standard input: it holds more than 32 "
                                                          "MiB\n");
}

void CliTest::oddInputFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, input);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600) == 0);
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // Nothing ever writes to the pipe: a reader that opened it would wait for ever.
    QProcess process;
    process.setWorkingDirectory(dir.path());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    // No port is named and no camera is set up: status 66 requires that the file is looked at
    // before a port is needed.
    process.start(QStringLiteral(TARSIC4_CLI), {"teach", file, "--object", "0,0,10,10"});
    QVERIFY(process.waitForFinished(ClientTimeoutMsecs));
    QCOMPARE(process.readAllStandardError(), err);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(process.exitCode(), 66);
}

void CliTest::portInUse()
{
    PtyPeer peer;
    QVERIFY(peer.start());
    // QSerialPort opens a port for itself alone, so while holder lives the client's own attempt
    // has to fail as busy.
    QSerialPort holder(peer.devicePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    const Run run = runClient({"--port", peer.devicePath(), "version"});
    QCOMPARE(run.err, "tarsic4: " + portOpenFailureText(PortOpenFailure::Busy, peer.devicePath(), {}).toUtf8() + "\n");
    QCOMPARE(run.status, 69);

    // Named by a link relative to the current folder, it is the same port, and busy.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::link(peer.devicePath(), dir.filePath("cam")));
    Setting setting;
    setting.folder = dir.path();
    // The expected message is made from the peer's path, so the client must name the device and
    // not ./cam.
    const Run relative = runClient({"-p", "./cam", "version"}, setting);
    QCOMPARE(relative.err,
             "tarsic4: " + portOpenFailureText(PortOpenFailure::Busy, peer.devicePath(), {}).toUtf8() + "\n");
    QCOMPARE(relative.status, 69);
}

void CliTest::help()
{
    const Run run = runClient({"--help"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    const QString text = QString::fromUtf8(run.out);
    for (const Operation& operation : operations()) {
        // The name is looked for with the line start, two blanks before it and one after, so ls
        // inside another word or in an explanation does not count.
        const QString row = QStringLiteral("\n  %1 ").arg(QString::fromLatin1(operation.name));
        QVERIFY2(text.contains(row), operation.name);
    }
    for (const char* status : {"\n  64 ", "\n  69 "})
        QVERIFY2(text.contains(QString::fromLatin1(status)), status);
}

// Follows one run with --trace. Each line on standard error holds a time in milliseconds, a line
// speed, a direction and the text, in which a return is written out as \r.
void CliTest::trace()
{
    PtyPeer peer(103);
    QVERIFY(peer.start());
    const Run run = runClient({"--trace", "--port", peer.devicePath(), "version"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("1.03\n"));
    const QList<QByteArray> lines = run.err.split('\n');
    // The trace ends with a newline, so the last piece of the split is empty; the loop leaves it
    // out.
    QCOMPARE(lines.last(), QByteArray());
    static const QRegularExpression form(QStringLiteral("^ *(\\d+) ms +(\\d+) ([<>]) (.*)$"));
    QStringList sweeps;
    QStringList seen;
    qint64 previous = 0;
    for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(line));
        QVERIFY2(match.hasMatch(), line.constData());
        QVERIFY(match.captured(1).toLongLong() >= previous);
        previous = match.captured(1).toLongLong();
        // The same reset goes out at three speeds. Collecting the speed of each line with this
        // text shows both the order of the attempts and that none was made twice.
        if (match.captured(4) == QLatin1String("[reset] \\0\\0\\0\\rRS\\r"))
            sweeps.append(match.captured(2));
        seen.append(match.captured(3) + ' ' + match.captured(4));
    }
    QCOMPARE(sweeps, (QStringList{"230400", "115200", "19200"}));
    // seen holds direction and text without time and speed, and its order is not checked here, so
    // other exchanges may come between these.
    for (const char* expected : {"< Tarsic4 v1.03", "> BM 230400\\r", "> DM 0\\r", "< ACK", "< :"})
        QVERIFY2(seen.contains(QLatin1String(expected)), expected);
}

void CliTest::find()
{
    PtyPeer camera(103);
    PtyPeer silent;
    silent.withScript([](ScriptedPeer& s) { s.setSilent(true); });
    QVERIFY(camera.start());
    QVERIFY(silent.start());
    const QString missing = QStringLiteral("/dev/tarsic4-missing");

    // In the order given, a camera found among them: success.
    Run run = runClient({"find", silent.devicePath(), camera.devicePath(), missing});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    // Each port gives one row, in the order named. A port that fails carries its error in its row,
    // so standard error stays empty and the ports after it are still tried.
    const QByteArray expected = "{\"port\":\"" + silent.devicePath().toUtf8()
        + "\",\"error\":\"The Tarsic4 is not responding\"}\n"
          "{\"port\":\""
        + camera.devicePath().toUtf8()
        + "\",\"firmware\":\"1.03\"}\n"
          "{\"port\":\"/dev/tarsic4-missing\",\"error\":\"The port cannot be opened: No such file or directory\"}\n";
    QCOMPARE(run.out, expected);
    // The camera was left as after any run: connected once, then let go.
    QCOMPARE(camera.withScript([](ScriptedPeer& s) { return s.resets(); }), 1);

    // No camera among them.
    run = runClient({"find", missing});
    // The row for the port is the same as before, but with no camera found at all the status is
    // 69.
    QCOMPARE(run.status, 69);
    QCOMPARE(run.out, "{\"port\":\"/dev/tarsic4-missing\",\"error\":\"The port cannot be opened: No such file or "
                      "directory\"}\n");
}

void CliTest::argumentParsing_data()
{
    QTest::addColumn<Parameter>("parameter");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QByteArray>("text");

    // parameterFor makes a parameter from a C++ type: int and long set the range for numbers, and
    // const char* takes text.
    const Parameter anInt = bindingdetail::parameterFor<int>("value");
    const Parameter aLong = bindingdetail::parameterFor<long>("frequency");
    const Parameter aString = bindingdetail::parameterFor<const char*>("path");
    const QByteArray none;
    QTest::newRow("decimal") << anInt << "42" << true << qint64(42) << none;
    QTest::newRow("negative") << anInt << "-7" << true << qint64(-7) << none;
    // 0x1F is 1 * 16 + 15 = 31. In the next row the sign stands before the 0x.
    QTest::newRow("hexadecimal") << anInt << "0x1F" << true << qint64(31) << none;
    QTest::newRow("negative hexadecimal") << anInt << "-0x10" << true << qint64(-16) << none;
    // C would read 010 as octal, which is 8; here the leading zero changes nothing.
    QTest::newRow("leading zero is decimal") << anInt << "010" << true << qint64(10) << none;
    QTest::newRow("int's largest") << anInt << "2147483647" << true << qint64(2147483647) << none;
    // One past the largest int is refused, not wrapped round to a negative number. The next row
    // accepts the same word for a long, which has to be wider than 32 bits for that.
    QTest::newRow("beyond int") << anInt << "2147483648" << false << qint64(0) << none;
    QTest::newRow("beyond int, as long") << aLong << "2147483648" << true << qint64(2147483648) << none;
    QTest::newRow("trailing letters") << anInt << "12abc" << false << qint64(0) << none;
    QTest::newRow("fraction") << anInt << "1.5" << false << qint64(0) << none;
    QTest::newRow("empty") << anInt << "" << false << qint64(0) << none;
    QTest::newRow("bare 0x") << anInt << "0x" << false << qint64(0) << none;
    QTest::newRow("two signs") << anInt << "--5" << false << qint64(0) << none;
    QTest::newRow("blank") << anInt << " 5" << false << qint64(0) << none;
    QTest::newRow("string") << aString << "A folder/NAME.TXT" << true << qint64(0) << QByteArray("A folder/NAME.TXT");
    QTest::newRow("string, Latin-1 letters") << aString << "CAF\u00C9" << true << qint64(0)
                                             << QByteArray("CAF\xC9");
    // A tab, DEL, the control character 1, a return and double quotes are refused in a text.
    // toPercentEncoding makes them printable for the row's name.
    for (const char* text : {"a\tb", "a\x7f", "\x01", "end\r", "\"quoted\""})
        QTest::addRow("string %s", QByteArray(text).toPercentEncoding().constData())
            << aString << text << false << qint64(0) << none;
    // Attributes have a rule of their own: six places in the order RHSVDA, each holding its own
    // letter or an underscore. _H__D_ fits, with H in the second place and D in the fifth.
    const Parameter attributes = attributesParameter("attributes");
    for (const char* word : {"RHSVDA", "______", "R____A", "_H__D_"})
        QTest::addRow("attributes %s", word) << attributes << word << true << qint64(0) << QByteArray(word);
    // The last word has the right length of six but ends in a return, so a check of the length
    // alone would let it through. ARHSVD has all six letters, each in a wrong place.
    for (const char* word : {"", "R", "rhsvda", "ARHSVD", "R____A_", "R-S--A", "R____\r"})
        QTest::addRow("attributes '%s'", QByteArray(word).toPercentEncoding().constData())
            << attributes << word << false << qint64(0) << none;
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
    // The problem text is filled exactly when the word is refused, so a caller that reports a
    // refusal has something to show.
    QCOMPARE(problem.isEmpty(), accepted);
    // After a refusal nothing is expected of argument, so it is not compared.
    if (accepted) {
        QCOMPARE(argument.number, number);
        QCOMPARE(argument.text, text);
    }
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
