// The card commands against a scripted camera: command texts, listings, file reading,
// volume records, error reports and the attribute helpers.
//
// Every reply here is complete: a card command waits up to an hour for a missing byte.
#include "librarytest.h"

#include <cstring>

namespace {

// Puts a directory at every third place from 0, so entries 0, 3, 6 and 9 of a listing are
// directories and the ones between are files. Windows over the listing therefore meet both line
// shapes, with and without a size.
bool isDirectoryEntry(int i)
{
    return i % 3 == 0;
}

// Entry 1 gets 1007 and entry 4 gets 4007. Each index has its own size, so an entry stored in the
// wrong slot shows up in the size as well as in the name.
quint32 fileSize(int i)
{
    return quint32(i) * 1000 + 7;
}

// Both branches give exactly twelve characters, the width the quoted name field must have: "DIR3"
// is padded with eight spaces, and "FILE0001.BIN" fills the field by itself. The padding is part
// of the expected name and is not trimmed in the comparisons.
QByteArray entryName(int i)
{
    return isDirectoryEntry(i) ? QByteArray("DIR" + QByteArray::number(i)).leftJustified(12, ' ')
                               : "FILE" + QByteArray::number(i).rightJustified(4, '0') + ".BIN";
}

// Six fixed columns in the order R, H, S, V, D, A, with a dash for a flag that is not set. The
// file value sets alternating flags, so a column read one place off gives a different text.
QByteArray entryAttributes(int i)
{
    return isDirectoryEntry(i) ? "----D-" : "R-S--A";
}

// A listing line as the camera sends it; directories carry no size.
QByteArray entryLine(int i)
{
    QByteArray line = "\"" + entryName(i) + "\" " + entryAttributes(i);
    if (!isDirectoryEntry(i))
        line += ' ' + QByteArray::number(fileSize(i));
    return line + "\r";
}

// Wraps the entries in the acknowledgement and the closing prompt. A count of 0 gives "ACK\r:",
// the reply for an empty directory.
QByteArray listing(int count)
{
    QByteArray bytes = "ACK\r";
    for (int i = 0; i < count; ++i)
        bytes += entryLine(i);
    return bytes + ":";
}

// Every byte is set to a non-zero pattern, so a slot the library leaves alone stays recognisable,
// and a terminator or a zero size found later must have been written by the library.
Tarsic4_directory_entry_t sentinelEntry()
{
    Tarsic4_directory_entry_t entry;
    std::memset(&entry, 0x5A, sizeof entry);
    return entry;
}

// Compares raw bytes rather than fields, because a sentinel's name and attributes hold no
// terminator and can't be read as strings.
bool sameEntry(const Tarsic4_directory_entry_t& a, const Tarsic4_directory_entry_t& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The step of 13 runs through all 256 byte values before repeating. Byte 0 is 58, the prompt
// character, and byte 95 is 95 * 13 + 58 = 1293, which is 13 modulo 256, a carriage return. A
// reader that looked for either instead of counting bytes would stop early. None of the first 100
// bytes is 0x77, the filler in fileReading().
QByteArray fileBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + 58); // ":" and carriage returns among the data
    return bytes;
}

} // namespace

// Qt Test pairs the slots by name: each test runs once for every row its _data slot adds. Most
// tests follow one order: connect a fresh scripted camera, register the replies, make the library
// call, then check the result and the commands the camera received. Replies must be registered
// before the call, since the call blocks until it has its answer.
class DiskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row, so the setting is renewed for each one.
    void init() { failOnAnyWarning(); }

    void commandTexts_data();
    void commandTexts();
    void cardErrors_data();
    void cardErrors();
    void refusedArgumentsSendNothing_data();
    void refusedArgumentsSendNothing();
    void overlongCommands_data();
    void overlongCommands();
    void listingWindows_data();
    void listingWindows();
    void badListingLines_data();
    void badListingLines();
    void entrySizes_data();
    void entrySizes();
    void fileReading_data();
    void fileReading();
    void badFileReplies_data();
    void badFileReplies();
    void diskInformation_data();
    void diskInformation();
    void diskSpace_data();
    void diskSpace();
    void attributes_data();
    void attributes();
};

// The expected lines leave out the carriage return, which the scripted camera doesn't record. An
// empty path is a legal argument and is sent as an empty pair of quotes; only a null one is
// refused, as refusedArgumentsSendNothing() checks.
void DiskTest::commandTexts_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("line");
    // The lambdas run after this function has returned. Capturing the reference t by reference
    // binds them to the Tarsic object itself and not to a local, so they stay valid.
    Tarsic4& t = Tarsic;
    QTest::newRow("changeAttributes") << Call([&t] { return t.changeAttributes("/LOGS/A.TXT", "+R-H"); })
                                      << QByteArray("CA \"/LOGS/A.TXT\" \"+R-H\"");
    QTest::newRow("changeDirectory") << Call([&t] { return t.changeDirectory(".."); }) << QByteArray("CD \"..\"");
    QTest::newRow("changeDirectory, empty path") << Call([&t] { return t.changeDirectory(""); })
                                                 << QByteArray("CD \"\"");
    QTest::newRow("formatDisk") << Call([&t] { return t.formatDisk(); }) << QByteArray("FM");
    QTest::newRow("makeDirectory") << Call([&t] { return t.makeDirectory("NEW DIR"); })
                                   << QByteArray("MK \"NEW DIR\"");
    QTest::newRow("moveEntry") << Call([&t] { return t.moveEntry("A.TXT", "/B/C.TXT"); })
                               << QByteArray("MV \"A.TXT\" \"/B/C.TXT\"");
    QTest::newRow("printLine") << Call([&t] { return t.printLine("LOG.TXT", "hello, card"); })
                               << QByteArray("PL \"LOG.TXT\" \"hello, card\"");
    QTest::newRow("removeEntry") << Call([&t] { return t.removeEntry("OLD"); }) << QByteArray("RM \"OLD\"");
    QTest::newRow("unmountDisk") << Call([&t] { return t.unmountDisk(); }) << QByteArray("UM");
}

void DiskTest::commandTexts()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, line);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // The message line between the acknowledgement and the prompt makes each call prove that it
    // passes over progress messages before it reports success.
    camera.peer.replyToOthers("ACK\rMSG working\r:");
    QCOMPARE(call(), 0L);
    // Compares the whole list, so an extra command before or after the expected one fails the test
    // too.
    QCOMPARE(camera.peer.commands(), QList<QByteArray>{line});
}

// In all rows but the last the camera accepts the command with ACK and reports the failure
// afterwards, so the library has to map the reported number to an error code. The last row is a
// plain NCK, which carries no number.
void DiskTest::cardErrors_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    Tarsic4& t = Tarsic;
    const Call cd = [&t] { return t.changeDirectory("X"); };
    const Call rm = [&t] { return t.removeEntry("X"); };
    // The buffers in these lambdas are left unset because only the returned code is checked.
    const Call ls = [&t] {
        Tarsic4_directory_entry_t entries[4];
        return t.listDirectory(entries, 4, 0);
    };
    const Call pr = [&t] {
        uint8_t bytes[4];
        return t.filePrint("X", bytes, sizeof bytes, 0);
    };
    const Call di = [&t] {
        Tarsic4_disk_information_t d;
        return t.diskInformation(&d);
    };
    const Call ds = [&t] {
        Tarsic4_disk_space_t s;
        return t.diskSpace(&s);
    };
    QTest::newRow("no card") << cd << "ACK\r" + errorReport(1872) << int(ERROR_DISK_NOT_DETECTED);
    QTest::newRow("not a directory") << cd << "ACK\r" + errorReport(1706) << int(ERROR_NOT_A_DIRECTORY);
    QTest::newRow("not found") << rm << "ACK\r" + errorReport(1730) << int(ERROR_NOT_FOUND);
    QTest::newRow("directory not empty") << rm << "ACK\r" + errorReport(2168) << int(ERROR_DIRECTORY_NOT_EMPTY);
    QTest::newRow("not a file") << pr << "ACK\r" + errorReport(1141) << int(ERROR_NOT_A_FILE);
    QTest::newRow("disk full") << Call([&t] { return t.printLine("X", "y"); }) << "ACK\r" + errorReport(1679)
                               << int(ERROR_DISK_FULL);
    // One good entry arrives before the report. The call must return the error and not the count
    // of 1 it had reached.
    QTest::newRow("listing fails midway") << ls << "ACK\r" + entryLine(1) + errorReport(1456) << int(ERROR_DISK_IO);
    QTest::newRow("corrupted volume") << di << "ACK\r" + errorReport(2368) << int(ERROR_DISK_CORRUPTED);
    QTest::newRow("unsupported volume") << ds << "ACK\r" + errorReport(2609) << int(ERROR_DISK_UNSUPPORTED);
    // A number without a mapping must still end in an error code and not in success.
    QTest::newRow("unknown report") << rm << "ACK\r" + errorReport(2000) << int(ERROR_UNEXPECTED_RESPONSE);
    QTest::newRow("rejected") << cd << QByteArray("NCK\r:") << int(ERROR_COMMAND_REJECTED);
}

void DiskTest::cardErrors()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.replyToOthers(reply);
    QCOMPARE(call(), long(code));
    // A failed command is sent once and not repeated.
    QCOMPARE(camera.peer.commands().size(), 1);
}

// Builds one row for each pairing of text argument and bad text: the seven operations have ten
// text arguments between them, and seven bad texts make 70 rows, besides the two for null
// structures.
void DiskTest::refusedArgumentsSendNothing_data()
{
    QTest::addColumn<Call>("call");
    Tarsic4& t = Tarsic;
    QTest::newRow("diskInformation") << Call([&t] { return t.diskInformation(nullptr); });
    QTest::newRow("diskSpace") << Call([&t] { return t.diskSpace(nullptr); });

    // Each text argument of each operation, with the other arguments harmless.
    using TextCall = std::function<long(const char* a, const char* b)>;
    const struct
    {
        const char* name;
        // How many of the two parameters the operation really uses. The loop below stops there, so
        // the ignored second parameter of a one-text operation gets no rows.
        int texts;
        TextCall call;
    } operations[] = {
        {"changeAttributes", 2, [&t](const char* a, const char* b) { return t.changeAttributes(a, b); }},
        {"changeDirectory", 1, [&t](const char* a, const char*) { return t.changeDirectory(a); }},
        {"makeDirectory", 1, [&t](const char* a, const char*) { return t.makeDirectory(a); }},
        {"moveEntry", 2, [&t](const char* a, const char* b) { return t.moveEntry(a, b); }},
        {"printLine", 2, [&t](const char* a, const char* b) { return t.printLine(a, b); }},
        {"filePrint", 1, [&t](const char* a, const char*) {
             uint8_t bytes[4];
             return t.filePrint(a, bytes, sizeof bytes, 0);
         }},
        {"removeEntry", 1, [&t](const char* a, const char*) { return t.removeEntry(a); }},
    };
    // Text that would end the quoted field or the command line, so that the camera would
    // read a command of its own in it.
    const QList<QPair<const char*, QByteArray>> badTexts = {
        {"null", QByteArray()},
        {"pasted lines", QByteArray("hello\rRM README.TXT\r")},
        {"quote", QByteArray("hi\" \"README.TXT")},
        {"line feed", QByteArray("a\nb")},
        {"tab", QByteArray("a\tb")},
        {"escape", QByteArray("a\x1b")},
        {"delete", QByteArray("a\x7f")},
    };
    // As an example, the "quote" text as second argument of printLine would make the line PL "A"
    // "hi" "README.TXT", with a third quoted field the caller never asked for.
    for (const auto& operation : operations) {
        for (int position = 0; position < operation.texts; ++position) {
            for (const auto& bad : badTexts) {
                // Copies the call and, below, the text into the row, because both tables are
                // locals that are gone by the time the row runs.
                const TextCall call = operation.call;
                const QByteArray text = bad.second;
                QTest::addRow("%s argument %d, %s", operation.name, position + 1, bad.first)
                    << Call([call, position, text] {
                           // constData() of a null QByteArray points to an empty string, not to
                           // null, so the null row has to be turned into a null pointer here.
                           const char* argument = text.isNull() ? nullptr : text.constData();
                           return position == 0 ? call(argument, "B") : call("A", argument);
                       });
            }
        }
    }
}

void DiskTest::refusedArgumentsSendNothing()
{
    QFETCH(Call, call);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // The camera would accept anything, so a command that slipped through shows up as a wrong
    // result or in the list, and the test doesn't hang waiting for a reply.
    camera.peer.replyToOthers("ACK\r:");
    QCOMPARE(call(), long(ERROR_INVALID_CALL));
    QVERIFY(camera.peer.commands().isEmpty());
}

// Pins the limit from both sides: a command of 255 characters, carriage return included, is sent,
// while one of 256 is refused with -6.
void DiskTest::overlongCommands_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("length"); // of the command, with its carriage return
    QTest::addColumn<int>("result");
    Tarsic4& t = Tarsic;
    // "CD \"" + path + "\"\r" is the path and six characters.
    for (int length : {255, 256, 400}) {
        // For 255 the path is 249 characters long. The same six apply to RM, MK and PR, as each of
        // these names has two letters like CD. The lambdas hold a copy of the path, which keeps
        // constData() valid until the row runs.
        const QByteArray path(length - 6, 'p');
        QTest::addRow("changeDirectory, %d", length)
            << Call([&t, path] { return t.changeDirectory(path.constData()); }) << length << (length < 256 ? 0 : -6);
        QTest::addRow("removeEntry, %d", length)
            << Call([&t, path] { return t.removeEntry(path.constData()); }) << length << (length < 256 ? 0 : -6);
        QTest::addRow("makeDirectory, %d", length)
            << Call([&t, path] { return t.makeDirectory(path.constData()); }) << length << (length < 256 ? 0 : -6);
        QTest::addRow("filePrint, %d", length) << Call([&t, path] {
            return t.filePrint(path.constData(), nullptr, 0, 0);
        }) << length << (length < 256 ? 0 : -6);
    }
    // Two quoted arguments: nine characters besides them.
    for (int length : {255, 256}) {
        const QByteArray first(100, 'a');
        // For a length of 255 the second text has 146 characters: four for the name, space and
        // opening quote, 100, three for the quotes and space between, 146, then the last quote and
        // the carriage return.
        const QByteArray second(length - 9 - 100, 'b');
        QTest::addRow("moveEntry, %d", length)
            << Call([&t, first, second] { return t.moveEntry(first.constData(), second.constData()); }) << length
            << (length < 256 ? 0 : -6);
        QTest::addRow("printLine, %d", length)
            << Call([&t, first, second] { return t.printLine(first.constData(), second.constData()); }) << length
            << (length < 256 ? 0 : -6);
        QTest::addRow("changeAttributes, %d", length)
            << Call([&t, first, second] { return t.changeAttributes(first.constData(), second.constData()); })
            << length << (length < 256 ? 0 : -6);
    }
}

void DiskTest::overlongCommands()
{
    QFETCH(Call, call);
    QFETCH(int, length);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.replyToOthers("ACK\r:");
    // PR needs a size line before its prompt. A size of 0 makes filePrint() return 0, the same
    // result the other operations give on success, so one column serves them all.
    camera.peer.reply("PR", "ACK\r0\r:");
    QCOMPARE(call(), long(result));
    if (result == 0) {
        QCOMPARE(camera.peer.commands().size(), 1);
        // The recorded command has no carriage return, hence the one added.
        QCOMPARE(camera.peer.commands().first().size() + 1, length);
    } else {
        // An overlong command must be refused as a whole; a shortened one could name a different
        // entry.
        QVERIFY(camera.peer.commands().isEmpty());
    }
}

// In each row size stays within the twelve slots that listingWindows() allocates; a larger one
// would let the library write past the array.
void DiskTest::listingWindows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    QTest::newRow("empty directory") << 0 << 10 << 0;
    QTest::newRow("whole directory") << 12 << 12 << 0;
    QTest::newRow("room to spare") << 4 << 10 << 0;
    QTest::newRow("from entry 5") << 12 << 10 << 5;
    QTest::newRow("entries 3 to 5") << 12 << 3 << 3;
    QTest::newRow("offset past the end") << 12 << 4 << 20;
    QTest::newRow("no room") << 5 << 0 << 0;
}

void DiskTest::listingWindows()
{
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, offset);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("LS", listing(count));
    Tarsic4_directory_entry_t entries[12];
    // All twelve slots are marked, including those beyond size, so that a write outside the window
    // is noticed.
    for (auto& entry : entries)
        entry = sentinelEntry();
    // The result is the number of entries in the directory, whatever the window: size 3 at offset
    // 3 of twelve still returns 12, and so does an offset of 20.
    QCOMPARE(Tarsic.listDirectory(entries, size_t(size), (unsigned long)offset), count);
    QCOMPARE(camera.peer.commands(), QList<QByteArray>{"LS"});
    for (int k = 0; k < 12; ++k) {
        const int i = offset + k;
        // A slot must be untouched if it lies beyond the window or if the listing has no entry for
        // it. With 4 entries and room for 10, slots 0 to 3 are filled and 4 to 11 keep the
        // sentinel.
        if (k >= size || i >= count) {
            QVERIFY2(sameEntry(entries[k], sentinelEntry()), qPrintable(QString::number(k)));
            continue;
        }
        QCOMPARE(QByteArray(entries[k].name), entryName(i));
        QCOMPARE(QByteArray(entries[k].attributes), entryAttributes(i));
        // A directory line has no size field, so the library must store 0 itself; the sentinel
        // would otherwise still be there.
        QCOMPARE(entries[k].size, isDirectoryEntry(i) ? 0u : fileSize(i));
        QCOMPARE(entries[k].name[12], '\0');
        QCOMPARE(entries[k].attributes[6], '\0');
    }

    // Without a place to store them, the entries are only counted.
    camera.peer.reply("LS", listing(count));
    QCOMPARE(Tarsic.listDirectory(nullptr, 100, 0), count);
}

// The tested line stands first in the listing, as entry 0. With offset 0 it falls inside the
// window and must give -5; with offset 1 it is only counted, so "garbage" and the two good lines
// make 3.
void DiskTest::badListingLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("result");
    QTest::newRow("short name") << QByteArray("\"SHORT\" ----A- 5\r") << 0 << -5;
    QTest::newRow("unquoted name") << QByteArray("FILE0001.BIN ----A- 5\r") << 0 << -5;
    QTest::newRow("file without a size") << QByteArray("\"FILE0001.BIN\" ----A-\r") << 0 << -5;
    QTest::newRow("attributes cut short") << QByteArray("\"FILE0001.BIN\" --\r") << 0 << -5;
    QTest::newRow("bad line outside the window is not read") << QByteArray("garbage\r") << 1 << 3;
}

void DiskTest::badListingLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, offset);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("LS", "ACK\r" + line + entryLine(1) + entryLine(2) + ":");
    camera.peer.reply("UM", "ACK\r:");
    Tarsic4_directory_entry_t entries[2];
    QCOMPARE(Tarsic.listDirectory(entries, 2, (unsigned long)offset), result);
    // The rest of a broken listing is left behind; the next command still gets through.
    QCOMPARE(Tarsic.unmountDisk(), 0);
}

void DiskTest::entrySizes_data()
{
    QTest::addColumn<QByteArray>("field");
    // Wide enough to hold both the largest 32-bit size and the negative error code in one column.
    QTest::addColumn<qint64>("size"); // -5 when the line is malformed
    QTest::newRow("largest") << QByteArray("4294967295") << qint64(4294967295);
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("leading zeros") << QByteArray("000000000042") << qint64(42);
    QTest::newRow("trailing space") << QByteArray("42  ") << qint64(42);
    QTest::newRow("2^32") << QByteArray("4294967296") << qint64(-5);
    // Cut to 32 bits this would pass as 100. The twenty-digit value is 2^64 + 100 and would do the
    // same in 64-bit arithmetic, so overflow has to be detected while the digits are read.
    QTest::newRow("2^32 + 100") << QByteArray("4294967396") << qint64(-5);
    QTest::newRow("twenty digits") << QByteArray("18446744073709551716") << qint64(-5);
    // C conversions such as strtoul accept a sign and would turn this into a huge unsigned value,
    // so signs must be ruled out separately.
    QTest::newRow("minus one") << QByteArray("-1") << qint64(-5);
    QTest::newRow("plus sign") << QByteArray("+5") << qint64(-5);
    QTest::newRow("not a number") << QByteArray("big") << qint64(-5);
    QTest::newRow("letters after the digits") << QByteArray("12k") << qint64(-5);
}

void DiskTest::entrySizes()
{
    QFETCH(QByteArray, field);
    QFETCH(qint64, size);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // A good line follows the tested one, so a success returns 2 and shows that parsing went on
    // correctly after the size field.
    camera.peer.reply("LS", "ACK\r\"FILE0001.BIN\" ----A- " + field + "\r" + entryLine(1) + ":");
    Tarsic4_directory_entry_t entries[2];
    const int result = Tarsic.listDirectory(entries, 2, 0);
    if (size < 0) {
        QCOMPARE(result, int(size));
    } else {
        QCOMPARE(result, 2);
        QCOMPARE(qint64(entries[0].size), size);
    }
}

// Offset and size select which bytes are stored; they don't change what is sent or what is
// returned.
void DiskTest::fileReading_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("nullBuffer");
    QTest::newRow("whole file") << 100 << 100 << 0 << false;
    QTest::newRow("window in the middle") << 100 << 10 << 20 << false;
    QTest::newRow("window past the end") << 100 << 50 << 80 << false;
    QTest::newRow("offset past the end") << 100 << 10 << 200 << false;
    QTest::newRow("empty file") << 0 << 10 << 0 << false;
    QTest::newRow("null buffer reads and drops") << 100 << 100 << 0 << true;
}

void DiskTest::fileReading()
{
    QFETCH(int, fileSize);
    QFETCH(int, size);
    QFETCH(int, offset);
    QFETCH(bool, nullBuffer);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    const QByteArray file = fileBytes(fileSize);
    // The file's own first byte is a prompt character, so the library can find the real prompt
    // only by counting off the announced size.
    camera.peer.reply("PR \"DATA.BIN\"", "ACK\r" + QByteArray::number(fileSize) + "\r" + file + ":");
    camera.peer.reply("UM", "ACK\r:");
    // Eight spare bytes behind the window catch a write past size. For the null row the whole
    // buffer is filler and must stay so.
    QByteArray buffer(size + 8, '\x77');
    uint8_t* bytes = nullBuffer ? nullptr : reinterpret_cast<uint8_t*>(buffer.data());
    // The result is the size of the file and not the number of bytes stored: 10 bytes from offset
    // 20 of a 100-byte file still return 100.
    QCOMPARE(Tarsic.filePrint("DATA.BIN", bytes, size_t(size), (unsigned long)offset), fileSize);
    for (int k = 0; k < buffer.size(); ++k) {
        const int i = offset + k;
        // For size 50 at offset 80 of 100 bytes, slots 0 to 19 hold bytes 80 to 99, and slots 20
        // to 57 keep the filler.
        const char expected = (!nullBuffer && k < size && i < fileSize) ? file[i] : '\x77';
        QCOMPARE(buffer[k], expected);
    }
    // Gets through only if the rest of the file and its prompt were consumed, even when the window
    // ended earlier or there was no buffer.
    QCOMPARE(Tarsic.unmountDisk(), 0);
    QCOMPARE(camera.peer.commands(), (QList<QByteArray>{"PR \"DATA.BIN\"", "UM"}));
}

// Several replies stop right after the faulty part, with no prompt. The library must give up
// there, as waiting for more would block the test.
void DiskTest::badFileReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::newRow("no size") << QByteArray("ACK\rsize\r") << -5;
    QTest::newRow("no prompt after the file") << QByteArray("ACK\r3\rabcjunk\r") << -5;
    QTest::newRow("messages before the size") << QByteArray("ACK\rMSG reading\r3\rabc:") << 3;
    // A size an int cannot carry would come back as a negative number, an error code.
    QTest::newRow("size of 2^31") << QByteArray("ACK\r2147483648\r") << -5;
    // A negative size would also look like an error code if it were passed on, and it can't serve
    // as a byte count.
    QTest::newRow("negative size") << QByteArray("ACK\r-1\r") << -5;
}

void DiskTest::badFileReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("PR", reply);
    uint8_t bytes[8];
    QCOMPARE(Tarsic.filePrint("F", bytes, sizeof bytes, 0), result);
}

// A record has eight fields: a label of eleven characters and a type of eight, both quoted, two
// hexadecimal numbers ending in h, and four decimal ones. The numbers column lists the last six in
// that order.
void DiskTest::diskInformation_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QList<quint32>>("numbers");
    // Mixes upper and lower case hexadecimal digits and ends in a space, all of which must be
    // accepted. The figures agree with each other: 60352 clusters of 64 sectors are 3862528
    // sectors.
    QTest::newRow("volume") << QByteArray("\"MY CARD    \" \"FAT32   \" 1A2B3C4Dh deadbeefh 3862528 512 64 60352 ") << 0
                            << QByteArray("MY CARD    ") << QByteArray("FAT32   ")
                            << QList<quint32>{0x1A2B3C4Du, 0xDEADBEEFu, 3862528u, 512u, 64u, 60352u};
    // With the last number missing, label and type are already stored, but none of the five
    // numbers read may reach the structure: all six members keep their 99.
    QTest::newRow("seven fields") << QByteArray("\"NO NAME    \" \"FAT16   \" 0h 1h 2 3 4") << -5
                                  << QByteArray("NO NAME    ") << QByteArray("FAT16   ")
                                  << QList<quint32>{99, 99, 99, 99, 99, 99};
    // The label field takes exactly eleven characters, quotes or not.
    QTest::newRow("short label") << QByteArray("\"CARD\" \"FAT16   \" 0h 1h 2 3 4 5") << -5
                                 << QByteArray("CARD\" \"FAT1") << QByteArray()
                                 << QList<quint32>{99, 99, 99, 99, 99, 99};
}

void DiskTest::diskInformation()
{
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, type);
    QFETCH(QList<quint32>, numbers);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("DI", "ACK\r" + line + "\r:");
    camera.peer.reply("UM", "ACK\r:");
    Tarsic4_disk_information_t d;
    // The text members start without a terminator, so the library must write one even when it
    // fails. In the "short label" row the eleven characters run on into the next field, the
    // closing quote isn't where it should be, and the type must then read as empty.
    std::memset(&d, 0x41, sizeof d);
    d.diskSignature = d.volumeIdentification = d.countOfDataSectors = 99;
    d.bytesPerSector = d.sectorsPerCluster = d.countOfClusters = 99;
    QCOMPARE(Tarsic.diskInformation(&d), result);
    QCOMPARE(QByteArray(d.volumeLabel), label);
    QCOMPARE(QByteArray(d.fileSystemType), type);
    QCOMPARE((QList<quint32>{d.diskSignature, d.volumeIdentification, d.countOfDataSectors, d.bytesPerSector,
                             d.sectorsPerCluster, d.countOfClusters}),
             numbers);
    // The prompt was read either way.
    QCOMPARE(Tarsic.unmountDisk(), 0);
}

void DiskTest::diskSpace_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<quint32>("freeSectors");
    QTest::addColumn<quint32>("usedSectors");
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so the counts must be read
    // as unsigned.
    QTest::newRow("space") << QByteArray("ACK\r3000000000 862528 \r:") << 0 << 3000000000u << 862528u;
    QTest::newRow("one number") << QByteArray("ACK\r100\r:") << -5 << 100u << 7u;
    QTest::newRow("no prompt") << QByteArray("ACK\r1 2\rjunk\r") << -5 << 1u << 2u;
}

void DiskTest::diskSpace()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(quint32, freeSectors);
    QFETCH(quint32, usedSectors);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // The replies here carry their own prompt or the lack of one, so nothing is added to them.
    camera.peer.reply("DS", reply);
    Tarsic4_disk_space_t s{7, 7};
    QCOMPARE(Tarsic.diskSpace(&s), result);
    if (result == 0) {
        QCOMPARE(s.freeSectorCount, freeSectors);
        QCOMPARE(s.usedSectorCount, usedSectors);
    }
}

// A flag counts only as its own capital letter in its own column. "ADRHSV" has all six letters,
// but each in another flag's place, so every helper must answer 0.
void DiskTest::attributes_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QList<int>>("flags"); // read-only, hidden, system, volume, directory, archive
    QTest::newRow("all set") << QByteArray("RHSVDA") << QList<int>{1, 1, 1, 1, 1, 1};
    QTest::newRow("none set") << QByteArray("------") << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("letters in the wrong places") << QByteArray("ADRHSV") << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("read-only directory") << QByteArray("R---D-") << QList<int>{1, 0, 0, 0, 1, 0};
    QTest::newRow("lower case") << QByteArray("rhsvda") << QList<int>{0, 0, 0, 0, 0, 0};
}

// Needs no camera: the helpers look only at the entry they are given.
void DiskTest::attributes()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QList<int>, flags);
    Tarsic4_directory_entry_t entry{};
    // Copies the six letters without a terminator; the seventh byte is already zero because the
    // entry was value-initialised.
    std::memcpy(entry.attributes, attributes.constData(), 6);
    const QList<int> read{Tarsic.isReadOnly(&entry),  Tarsic.isHidden(&entry),    Tarsic.isSystem(&entry),
                          Tarsic.isVolumeID(&entry), Tarsic.isDirectory(&entry), Tarsic.isArchive(&entry)};
    QCOMPARE(read, flags);
    const QList<int> none{Tarsic.isReadOnly(nullptr),  Tarsic.isHidden(nullptr),    Tarsic.isSystem(nullptr),
                          Tarsic.isVolumeID(nullptr), Tarsic.isDirectory(nullptr), Tarsic.isArchive(nullptr)};
    // The parentheses matter: they make six copies of the code, while braces would make a list of
    // the two numbers.
    QCOMPARE(none, QList<int>(6, ERROR_INVALID_CALL));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output has to be
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DiskTest)
#include "tst_disk.moc"
