// Streamed packets against a scripted camera, and the bitmap pixel helpers.
#include "librarytest.h"

#include <cstring>

namespace {

// Starts a stream whose packets the camera has already sent in full.
void startStream(ScriptedCameraFixture& camera, const QByteArray& packets)
{
    // The ACK and the packets form one reply, so the packets are already waiting when getMean()
    // returns and the tests need no timing.
    camera.peer.reply("GM", "ACK\r" + packets);
    QCOMPARE(Tarsic.getMean(), 0);
}

QByteArray bitmapBytes()
{
    QByteArray bytes(600, '\0');
    // Byte 0 is a carriage return (13) and byte 43 a prompt (43 * 7 + 13 = 314, low byte 58), so a
    // packet reader has to go by the length of 600 and not by line ends.
    for (int i = 0; i < 600; ++i)
        bytes[i] = char(i * 7 + 13); // carriage returns and prompts among the data
    return bytes;
}

template <typename Histogram>
int readHistogramInto(QList<int>& bins)
{
    Histogram record;
    // Bins the library doesn't write keep 0xEE (238), which shows how far it got before an error.
    std::memset(&record, 0xEE, sizeof record);
    const int result = Tarsic.getTypeHDataPacket(&record);
    bins.clear();
    for (uint8_t bin : record.bins)
        bins.append(bin);
    return result;
}

// Reads one histogram packet through the overload for `count` bins.
int readHistogram(int count, QList<int>& bins)
{
    // The record's type selects the overload at compile time, so a count known only at run time
    // has to be mapped to a type here. The -100 for other counts matches no result the rows
    // expect.
    switch (count) {
    case 1: return readHistogramInto<Tarsic4_histogram_data_1_t>(bins);
    case 2: return readHistogramInto<Tarsic4_histogram_data_2_t>(bins);
    case 4: return readHistogramInto<Tarsic4_histogram_data_4_t>(bins);
    case 8: return readHistogramInto<Tarsic4_histogram_data_8_t>(bins);
    case 16: return readHistogramInto<Tarsic4_histogram_data_16_t>(bins);
    case 32: return readHistogramInto<Tarsic4_histogram_data_32_t>(bins);
    case 64: return readHistogramInto<Tarsic4_histogram_data_64_t>(bins);
    default: return -100;
    }
}

QList<int> statisticsFields(const Tarsic4_statistics_data_t& s)
{
    // The order is that of the numbers in an S line, so the rows can list the fields as they are
    // sent. Swapping two of them here would hide or fake a mix-up in the library.
    return {s.RMean, s.GMean, s.BMean, s.RMedian, s.GMedian, s.BMedian,
            s.RMode, s.GMode, s.BMode, s.RStDev, s.GStDev, s.BStDev};
}

QList<int> trackingFields(const Tarsic4_tracking_data_t& t)
{
    // Again the order of the numbers in the line, here of a T packet.
    return {t.mx, t.my, t.x1, t.y1, t.x2, t.y2, t.pixels, t.confidence};
}

Tarsic4_image_data_t patternBitmap(uint8_t seed)
{
    Tarsic4_image_data_t bitmap;
    // Byte i is (i + 1) * seed, cut to 8 bits: seed 3 starts 3, 6, 9 and seed 11 starts 11, 22,
    // 33.
    for (int i = 0; i < 600; ++i)
        bitmap.pixels[i] = uint8_t(i * seed + seed);
    return bitmap;
}

} // namespace

// The first group of slots reads packets through a scripted camera. The second, from
// pixelAddressing on, works on bitmaps in memory and needs no camera or connection.
class PacketsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void histogram_data();
    void histogram();
    void bitmap_data();
    void bitmap();
    void statistics_data();
    void statistics();
    void tracking_data();
    void tracking();
    void otherPacketsAreSkipped_data();
    void otherPacketsAreSkipped();
    void noPacketWithinTheDeadline();
    void nullRecordsLeaveThePacket();
    void needAConnection();

    void pixelAddressing_data();
    void pixelAddressing();
    void pixelsOutsideTheBitmap_data();
    void pixelsOutsideTheBitmap();
    void combiningBitmaps();
    void notTwiceRestores();
    void nullBitmaps();
};

void PacketsTest::histogram_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("bins");
    QTest::newRow("4 bins") << 4 << QByteArray("H 1 2 3 4") << 0 << QList<int>{1, 2, 3, 4};
    // Unlike the S and T packets below, a histogram line may not end in a blank. The four bins are
    // stored before the line is refused.
    QTest::newRow("4 bins, trailing space") << 4 << QByteArray("H 1 2 3 4 ") << -5 << QList<int>{1, 2, 3, 4};
    QTest::newRow("4 bins, too few") << 4 << QByteArray("H 1 2 3") << -5 << QList<int>{1, 2, 3, 0xEE};
    QTest::newRow("4 bins, too many") << 4 << QByteArray("H 1 2 3 4 5") << -5 << QList<int>{1, 2, 3, 4};
    // Reading stops at the word: the 4 behind it is not stored, and bins three and four keep the
    // filler.
    QTest::newRow("4 bins, a word") << 4 << QByteArray("H 1 2 x 4") << -5 << QList<int>{1, 2, 0xEE, 0xEE};
    // 300 is 256 + 44, so 44 remains; a value too large for a bin is no error.
    QTest::newRow("1 bin keeps the low 8 bits") << 1 << QByteArray("H 300") << 0 << QList<int>{44};
    QTest::newRow("1 bin of 255") << 1 << QByteArray("H 255") << 0 << QList<int>{255};
    QTest::newRow("1 bin, nothing") << 1 << QByteArray("H") << -5 << QList<int>{0xEE};
    QTest::newRow("2 bins, tabs and runs of blanks") << 2 << QByteArray("H\t7    8") << 0 << QList<int>{7, 8};
    QList<int> bins;
    for (int count : {8, 16, 32, 64}) {
        QByteArray line = "H";
        bins.clear();
        for (int i = 0; i < count; ++i) {
            // 64 bins fit in one line only with values of up to two digits.
            const int value = count == 64 ? (i * 37) % 100 : i * 37;
            line += ' ' + QByteArray::number(value);
            // The line carries the full number and the bin its low 8 bits: with 8 bins the last
            // value is 7 * 37 = 259, stored as 3.
            bins.append(value % 256);
        }
        QTest::addRow("%d bins", count) << count << line << 0 << bins;
    }
    // One H and 64 times four characters make 257. The overflow is noticed before any bin is
    // stored, so all of them keep the filler.
    QByteArray full = "H";
    for (int i = 0; i < 64; ++i)
        full += " 255";
    QTest::newRow("64 bins of 255 are longer than a line") << 64 << full << int(ERROR_RESPONSE_OVERFLOW)
                                                           << QList<int>(64, 0xEE);
}

void PacketsTest::histogram()
{
    QFETCH(int, count);
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    QFETCH(QList<int>, bins);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    startStream(camera, line + "\r");
    QList<int> read;
    QCOMPARE(readHistogram(count, read), result);
    // The bins are compared after failures too, as the rows also fix what a refused line leaves in
    // the record.
    QCOMPARE(read, bins);
}

void PacketsTest::bitmap_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("result");
    QTest::newRow("bitmap") << "F " + bitmapBytes() + "\r" << 0;
    // The x takes the place of the carriage return right after byte 600. The later carriage return
    // doesn't make up for it.
    QTest::newRow("no carriage return after the bitmap") << "F " + bitmapBytes() + "x\r" << -5;
    QTest::newRow("F without the blank") << QByteArray("Fx\r") << -5;
    QTest::newRow("F alone") << QByteArray("F\r") << -5;
}

void PacketsTest::bitmap()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    startStream(camera, packet);
    Tarsic4_image_data_t bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    QCOMPARE(Tarsic.getTypeFDataPacket(&bitmap), result);
    // The two rows without a bitmap are a few bytes long; the others hold all 600 pixels bytes,
    // which must be stored even if the packet's end is wrong.
    if (packet.size() > 600)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bitmap.pixels), 600), bitmapBytes());
}

void PacketsTest::statistics_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("fields");
    QTest::newRow("twelve") << QByteArray("S 1 2 3 4 5 6 7 8 9 10 11 12") << 0
                            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // One blank after the last number is accepted here, and so is a negative value.
    QTest::newRow("twelve, trailing blank") << QByteArray("S 240 16 -3 4 5 6 7 8 9 10 11 0 ") << 0
                                            << QList<int>{240, 16, -3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
    QTest::newRow("eleven") << QByteArray("S 1 2 3 4 5 6 7 8 9 10 11") << -5
                            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -99};
}

void PacketsTest::statistics()
{
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    QFETCH(QList<int>, fields);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    startStream(camera, line + "\r");
    // No row sends -99, so a field that still holds it was not written. The row with eleven
    // numbers counts on that for its last field.
    Tarsic4_statistics_data_t s{-99, -99, -99, -99, -99, -99, -99, -99, -99, -99, -99, -99};
    QCOMPARE(Tarsic.getTypeSDataPacket(&s), result);
    QCOMPARE(statisticsFields(s), fields);
}

void PacketsTest::tracking_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("fields");
    QTest::newRow("eight") << QByteArray("T 40 30 10 12 70 50 255 90") << 0 << QList<int>{40, 30, 10, 12, 70, 50, 255, 90};
    QTest::newRow("nothing tracked") << QByteArray("T 0 0 0 0 0 0 0 0 ") << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("seven") << QByteArray("T 1 2 3 4 5 6 7") << -5 << QList<int>{1, 2, 3, 4, 5, 6, 7, -99};
    // The line starts with T but no blank follows. It is refused as a malformed packet, not
    // skipped like one of another type, and no field is written.
    QTest::newRow("no blank after T") << QByteArray("Tx 1 2 3 4 5 6 7 8") << -5
                                      << QList<int>{-99, -99, -99, -99, -99, -99, -99, -99};
}

void PacketsTest::tracking()
{
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    QFETCH(QList<int>, fields);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    startStream(camera, line + "\r");
    Tarsic4_tracking_data_t t{-99, -99, -99, -99, -99, -99, -99, -99};
    QCOMPARE(Tarsic.getTypeTDataPacket(&t), result);
    QCOMPARE(trackingFields(t), fields);
}

void PacketsTest::otherPacketsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("result");
    QTest::newRow("messages") << QByteArray("MSG one\rMSG two\r") << 0;
    QTest::newRow("other packets") << QByteArray("S 1 2 3 4 5 6 7 8 9 10 11 12\rH 1 2\r") << 0;
    // The bitmap holds carriage returns, so skipping it line by line would end in the middle of
    // its data. It has to be skipped by its length.
    QTest::newRow("a bitmap packet") << "F " + bitmapBytes() + "\r" << 0;
    // Even a packet nobody asked for must end properly: the x after its 600 bytes makes the call
    // fail.
    QTest::newRow("a bitmap packet without its carriage return") << "F " + bitmapBytes() + "x" << -5;
    // An error report or a prompt ends the wait with a result of its own, though a good T packet
    // stands right behind it.
    QTest::newRow("an error report") << errorReport(2368) << -13;
    QTest::newRow("the prompt") << QByteArray(":") << -8;
}

void PacketsTest::otherPacketsAreSkipped()
{
    QFETCH(QByteArray, before);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    startStream(camera, before + "T 1 2 3 4 5 6 7 8\r");
    Tarsic4_tracking_data_t t{};
    QCOMPARE(Tarsic.getTypeTDataPacket(&t), result);
    if (result == 0)
        QCOMPARE(trackingFields(t), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

void PacketsTest::noPacketWithinTheDeadline()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    startStream(camera, "T 1 2 3 4 5 6 7 8\r");
    Tarsic4_statistics_data_t s;
    // The only packet is of another type, so it is skipped, and the call then waits for one that
    // never comes until its deadline passes.
    QCOMPARE(Tarsic.getTypeSDataPacket(&s), int(ERROR_NOT_RESPONDING));
}

void PacketsTest::nullRecordsLeaveThePacket()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    startStream(camera, "H 5\r");
    QCOMPARE(Tarsic.getTypeFDataPacket(nullptr), int(ERROR_INVALID_CALL));
    // The casts pick the overload; a bare nullptr would fit all seven histogram types alike and
    // not compile. Each overload is called, since each has to refuse null by itself.
    QCOMPARE(Tarsic.getTypeHDataPacket(static_cast<Tarsic4_histogram_data_1_t*>(nullptr)), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeHDataPacket(static_cast<Tarsic4_histogram_data_2_t*>(nullptr)), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeHDataPacket(static_cast<Tarsic4_histogram_data_4_t*>(nullptr)), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeHDataPacket(static_cast<Tarsic4_histogram_data_8_t*>(nullptr)), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeHDataPacket(static_cast<Tarsic4_histogram_data_16_t*>(nullptr)), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeHDataPacket(static_cast<Tarsic4_histogram_data_32_t*>(nullptr)), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeHDataPacket(static_cast<Tarsic4_histogram_data_64_t*>(nullptr)), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeSDataPacket(nullptr), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTypeTDataPacket(nullptr), int(ERROR_INVALID_CALL));
    // Nothing was read: the packet is still there.
    Tarsic4_histogram_data_1_t h{};
    QCOMPARE(Tarsic.getTypeHDataPacket(&h), 0);
    QCOMPARE(int(h.bins[0]), 5);
}

void PacketsTest::needAConnection()
{
    // No connect() here, so the calls must fail before they look for a packet. The records stay
    // uninitialised because nothing reads them.
    ScriptedCameraFixture camera;
    Tarsic4_tracking_data_t t;
    Tarsic4_histogram_data_4_t h;
    Tarsic4_image_data_t f;
    QCOMPARE(Tarsic.getTypeTDataPacket(&t), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.getTypeHDataPacket(&h), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.getTypeFDataPacket(&f), int(ERROR_NOT_ACTIVATED));
}

void PacketsTest::pixelAddressing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("mask");
    QTest::newRow("top left") << 0 << 0 << 0 << 0x80;
    QTest::newRow("top right") << 0 << 79 << 9 << 0x01;
    QTest::newRow("bottom left") << 59 << 0 << 590 << 0x80;
    QTest::newRow("bottom right") << 59 << 79 << 599 << 0x01;
    QTest::newRow("second row, ninth column") << 1 << 8 << 11 << 0x80;
    // A row takes 10 bytes and the leftmost pixel is the top bit. The byte is 30 * 10 + 45 / 8 =
    // 305 and the mask 0x80 >> (45 % 8) = 0x04.
    QTest::newRow("middle") << 30 << 45 << 305 << 0x04;
}

void PacketsTest::pixelAddressing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, byte);
    QFETCH(int, mask);
    Tarsic4_image_data_t bitmap{};
    QCOMPARE(Tarsic.getPixel(&bitmap, row, column), 0);
    // Any value but 0 sets the pixel, and it reads back as 1, not as the 7 passed in.
    QCOMPARE(Tarsic.setPixel(&bitmap, row, column, 7), 0);
    QCOMPARE(Tarsic.getPixel(&bitmap, row, column), 1);
    Tarsic4_image_data_t expected{};
    expected.pixels[byte] = uint8_t(mask);
    // Comparing the whole bitmap shows that the right bit was set and no other.
    QCOMPARE(std::memcmp(&bitmap, &expected, sizeof bitmap), 0);

    // Clearing touches only this pixel's bit.
    std::memset(&bitmap, 0xFF, sizeof bitmap);
    QCOMPARE(Tarsic.setPixel(&bitmap, row, column, 0), 0);
    QCOMPARE(Tarsic.getPixel(&bitmap, row, column), 0);
    std::memset(&expected, 0xFF, sizeof expected);
    // ~mask is an int; the cast keeps its low byte, so 0x04 becomes 0xFB.
    expected.pixels[byte] = uint8_t(~mask);
    QCOMPARE(std::memcmp(&bitmap, &expected, sizeof bitmap), 0);
}

void PacketsTest::pixelsOutsideTheBitmap_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row -1") << -1 << 0;
    QTest::newRow("row 60") << 60 << 0;
    QTest::newRow("column -1") << 0 << -1;
    // Column 80 of row 0 would work out as byte 10, the first pixel of row 1. That is inside the
    // array, so the column needs a check of its own. Row 60 would give byte 600, one past the end.
    QTest::newRow("column 80") << 0 << 80;
    QTest::newRow("row 60, column 79") << 60 << 79;
    QTest::newRow("row 59, column 80") << 59 << 80;
}

void PacketsTest::pixelsOutsideTheBitmap()
{
    QFETCH(int, row);
    QFETCH(int, column);
    Tarsic4_image_data_t bitmap{};
    QCOMPARE(Tarsic.getPixel(&bitmap, row, column), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.setPixel(&bitmap, row, column, 1), int(ERROR_INVALID_CALL));
    const Tarsic4_image_data_t blank{};
    // A refused setPixel() must leave the bitmap as it was.
    QCOMPARE(std::memcmp(&bitmap, &blank, sizeof bitmap), 0);
}

void PacketsTest::combiningBitmaps()
{
    const Tarsic4_image_data_t a = patternBitmap(3);
    const Tarsic4_image_data_t b = patternBitmap(11);
    Tarsic4_image_data_t andResult, orResult, xorResult;
    // The calls work on copies, so a and b stay as the reference for the expected bytes and for
    // restoring x and y below.
    Tarsic4_image_data_t x = a, y = b;
    QCOMPARE(Tarsic.andPixels(&andResult, &x, &y), 0);
    QCOMPARE(Tarsic.orPixels(&orResult, &x, &y), 0);
    QCOMPARE(Tarsic.xorPixels(&xorResult, &x, &y), 0);
    for (int i = 0; i < 600; ++i) {
        // The first bytes are 3 and 11, which give 3 for and, 11 for or and 8 for xor, so a mix-up
        // of the three operations shows at once.
        QCOMPARE(andResult.pixels[i], uint8_t(a.pixels[i] & b.pixels[i]));
        QCOMPARE(orResult.pixels[i], uint8_t(a.pixels[i] | b.pixels[i]));
        QCOMPARE(xorResult.pixels[i], uint8_t(a.pixels[i] ^ b.pixels[i]));
    }
    // The destination may be a source.
    QCOMPARE(Tarsic.andPixels(&x, &x, &y), 0);
    QCOMPARE(std::memcmp(&x, &andResult, sizeof x), 0);
    // The and above overwrote x, so it is set back before the next call. That call writes to y,
    // its second source, which is then set back in turn.
    x = a;
    QCOMPARE(Tarsic.xorPixels(&y, &x, &y), 0);
    QCOMPARE(std::memcmp(&y, &xorResult, sizeof y), 0);
    y = b;
    // Here the destination is the second source again, with the operands swapped; or gives the
    // same bytes in either order.
    QCOMPARE(Tarsic.orPixels(&x, &y, &x), 0);
    QCOMPARE(std::memcmp(&x, &orResult, sizeof x), 0);
}

void PacketsTest::notTwiceRestores()
{
    const Tarsic4_image_data_t original = patternBitmap(5);
    Tarsic4_image_data_t bitmap = original;
    QCOMPARE(Tarsic.notPixels(&bitmap), 0);
    // Checked after the first call as well, because a notPixels() that did nothing would pass the
    // comparison after two calls. The cast is needed since ~ works on an int.
    for (int i = 0; i < 600; ++i)
        QCOMPARE(bitmap.pixels[i], uint8_t(~original.pixels[i]));
    QCOMPARE(Tarsic.notPixels(&bitmap), 0);
    QCOMPARE(std::memcmp(&bitmap, &original, sizeof bitmap), 0);
}

void PacketsTest::nullBitmaps()
{
    Tarsic4_image_data_t a{}, b{};
    QCOMPARE(Tarsic.getPixel(nullptr, 0, 0), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.setPixel(nullptr, 0, 0, 1), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.notPixels(nullptr), int(ERROR_INVALID_CALL));
    // The three calls put the null in a different place each: destination, first source, second
    // source.
    QCOMPARE(Tarsic.andPixels(nullptr, &a, &b), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.orPixels(&a, nullptr, &b), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.xorPixels(&a, &b, nullptr), int(ERROR_INVALID_CALL));
}

// The packet tests run under a QCoreApplication too and need no display.
QTEST_GUILESS_MAIN(PacketsTest)
#include "tst_packets.moc"
