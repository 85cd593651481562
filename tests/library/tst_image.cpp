// Frame and bitmap transfer and the two dump commands against a scripted camera.
#include "librarytest.h"

#include <QThread>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Checks how frames and bitmaps arrive from the camera and how the two dump commands end, with a
// scripted peer in the camera's place. The helpers build a frame in the order it travels, column
// by column, each with a header before it and a carriage return after it, and one prompt at the
// end. A test connects, scripts a reply, makes the call on the shared Tarsic object and compares
// the result code, often along with the command lines the peer received and the pixels stored.
// Frame buffers that are inspected start out filled with one marker value, so pixels the library
// left alone stand out.
constexpr uint16_t Untouched = 0xBEEF;

// A value for every pixel; its low byte runs through carriage returns and prompts.
uint16_t pixelValue(int x, int y, int height)
{
    // No two pixels of a frame share a value, because y stays below height. The largest frames
    // used here, 640 x 60 and 160 x 240, end at 38399, which fits 16 bits and stays below
    // Untouched (48879), so a stored pixel can't pass for an untouched one.
    return uint16_t(x * height + y);
}

// One column on the wire: the header, two bytes a pixel from the top down, then a carriage return.
// With 60 pixels and the five-byte header that makes 5 + 120 + 1 = 126 bytes.
QByteArray column(int x, int height, const QByteArray& header)
{
    QByteArray bytes = header;
    for (int y = 0; y < height; ++y) {
        const uint16_t value = pixelValue(x, y, height);
        // The low byte goes first: pixel (5, 7) of an 80 x 60 frame is 307, sent as 0x33 0x01.
        bytes += char(value & 0xff);
        bytes += char(value >> 8);
    }
    return bytes + '\r';
}

QByteArray frame(int width, int height, const QByteArray& header)
{
    QByteArray bytes;
    for (int x = 0; x < width; ++x)
        bytes += column(x, height, header);
    // A single prompt closes the whole frame, not each column; tests that need a frame without it
    // chop off the last byte.
    return bytes + ':';
}

QByteArray headerFor(int version)
{
    return version <= 101 ? "DAT:" : "DAT: ";
}

QByteArray bitmapBytes()
{
    QByteArray bytes(600, '\0');
    // Multiplying by an odd number brings up every byte value within 256 bytes. Byte 0 is a
    // carriage return and byte 167 a prompt (167 * 11 + 13 = 1850, low byte 58), so a reader that
    // stopped at either one would cut the bitmap short.
    for (int i = 0; i < 600; ++i)
        bytes[i] = char(i * 11 + 13);
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test, once for every row that the slot of the same name
// ending in _data adds.
class ImageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test and again before every data row.
    void init() { failOnAnyWarning(); }

    void frameAtEachVersion_data();
    void frameAtEachVersion();
    void frameWindows_data();
    void frameWindows();
    void frameWithoutABuffer();
    void badFrames_data();
    void badFrames();
    void frameCutShort();
    void eachColumnHasItsOwnDeadline();
    void bitmap_data();
    void bitmap();
    void nullBitmapSendsNothing();
    void dumps_data();
    void dumps();
    void needAConnection();
};

void ImageTest::frameAtEachVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("result");
    QTest::newRow("1.00, 80 x 60") << 100 << QByteArray("DAT:") << 3 << 3 << 0;
    QTest::newRow("1.01, 80 x 60") << 101 << QByteArray("DAT:") << 3 << 3 << 0;
    QTest::newRow("1.02, 80 x 60") << 102 << QByteArray("DAT: ") << 3 << 3 << 0;
    QTest::newRow("1.03, 80 x 60") << 103 << QByteArray("DAT: ") << 3 << 3 << 0;
    QTest::newRow("1.02, 160 x 240") << 102 << QByteArray("DAT: ") << 2 << 1 << 0;
    QTest::newRow("1.01, 640 x 60") << 101 << QByteArray("DAT:") << 0 << 3 << 0;
    // The codes are shifts, so 4 and 5 give 640 >> 4 = 40 columns of 480 >> 5 = 15 pixels.
    QTest::newRow("1.02, 40 x 15, codes past 3") << 102 << QByteArray("DAT: ") << 4 << 5 << 0;
    // The header must be the one of the firmware's version.
    QTest::newRow("1.01 with the later header") << 101 << QByteArray("DAT: ") << 3 << 3 << -5;
    QTest::newRow("1.02 with the earlier header") << 102 << QByteArray("DAT:") << 3 << 3 << -5;
    QTest::newRow("1.03 with the earlier header") << 103 << QByteArray("DAT:") << 3 << 3 << -5;
    QTest::newRow("wrong header") << 102 << QByteArray("DAT; ") << 3 << 3 << -5;
}

void ImageTest::frameAtEachVersion()
{
    QFETCH(int, version);
    QFETCH(QByteArray, header);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(int, result);
    const int width = 640 >> horizontal;
    const int height = 480 >> vertical;
    ScriptedCameraFixture camera(version);
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("SF", "ACK\r" + frame(width, height, header));
    // Scripted for the unmountDisk() at the end, which runs after good and bad frames alike.
    camera.peer.reply("UM", "ACK\r:");
    std::vector<uint16_t> buffer(size_t(width * height), Untouched);
    QCOMPARE(Tarsic.sendFrame(horizontal, vertical, buffer.data(), size_t(width), 0, size_t(height), 0), result);
    QCOMPARE(camera.peer.commands().first(),
             "SF " + QByteArray::number(horizontal) + ' ' + QByteArray::number(vertical));
    if (result == 0) {
        // The camera sends columns but the buffer holds rows, so pixel (x, y) has to land at y *
        // width + x. A transfer stored in the order of arrival would fail here at the second
        // pixel.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                QCOMPARE(buffer[size_t(y * width + x)], pixelValue(x, y, height));
        }
    }
    // After a refused header most of the frame is still unread. The next command must succeed all
    // the same, so those leftover bytes must not be taken for its reply.
    QCOMPARE(Tarsic.unmountDisk(), 0);
}

void ImageTest::frameWindows_data()
{
    QTest::addColumn<int>("horizonalSize");
    QTest::addColumn<int>("horizontalOffset");
    QTest::addColumn<int>("verticalSize");
    QTest::addColumn<int>("verticalOffset");
    QTest::newRow("whole frame") << 80 << 0 << 60 << 0;
    QTest::newRow("inner window") << 10 << 5 << 12 << 7;
    // Columns 30 to 79 and rows 50 to 59 exist, so only the first 50 entries of the first 10
    // buffer rows are filled.
    QTest::newRow("wider than the frame") << 100 << 30 << 20 << 50;
    QTest::newRow("taller than the frame") << 20 << 70 << 100 << 0;
    // This window and the next lie wholly outside the frame: the transfer still succeeds and
    // stores nothing.
    QTest::newRow("right of the frame") << 10 << 80 << 10 << 0;
    QTest::newRow("below the frame") << 10 << 0 << 10 << 60;
}

void ImageTest::frameWindows()
{
    QFETCH(int, horizonalSize);
    QFETCH(int, horizontalOffset);
    QFETCH(int, verticalSize);
    QFETCH(int, verticalOffset);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // The camera sends the whole frame whatever the window; the offsets and sizes only select what
    // reaches the buffer.
    camera.peer.reply("SF", "ACK\r" + frame(80, 60, "DAT: "));
    std::vector<uint16_t> buffer(size_t(horizonalSize * verticalSize), Untouched);
    QCOMPARE(Tarsic.sendFrame(3, 3, buffer.data(), size_t(horizonalSize), size_t(horizontalOffset),
                              size_t(verticalSize), size_t(verticalOffset)),
             0);
    for (int row = 0; row < verticalSize; ++row) {
        for (int col = 0; col < horizonalSize; ++col) {
            const int x = horizontalOffset + col;
            const int y = verticalOffset + row;
            // Buffer entry (row, col) holds frame pixel (col + horizontalOffset, row +
            // verticalOffset). For the inner window the first entry is pixel (5, 7), value 307.
            const uint16_t expected = (x < 80 && y < 60) ? pixelValue(x, y, 60) : Untouched;
            QCOMPARE(buffer[size_t(row * horizonalSize + col)], expected);
        }
    }
}

void ImageTest::frameWithoutABuffer()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // The prompt after the frame must be read, or this reply's last line would fail.
    camera.peer.reply("SF", "ACK\r" + frame(80, 60, "DAT: ").chopped(1) + "junk\r", 1);
    QCOMPARE(Tarsic.sendFrame(3, 3, nullptr, 80, 0, 60, 0), int(ERROR_UNEXPECTED_RESPONSE));
    camera.peer.reply("SF", "ACK\r" + frame(80, 60, "DAT: "));
    // A null buffer is allowed: the frame is read to its end and dropped, and the result is 0.
    QCOMPARE(Tarsic.sendFrame(3, 3, nullptr, 80, 0, 60, 0), 0);
}

void ImageTest::badFrames_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    const QByteArray header = "DAT: ";
    const QByteArray whole = frame(80, 60, header);
    // mid() drops column 0 from the whole frame, so the stream goes on with column 1 after the
    // message and the frame is complete.
    QTest::newRow("messages between columns")
        << "ACK\r" + column(0, 60, header) + "MSG busy\r" + whole.mid(column(0, 60, header).size()) << 0;
    QTest::newRow("prompt too early") << "ACK\r" + column(0, 60, header) + column(1, 60, header) + ":" << -5;
    // The x stands where the carriage return belongs; the whole frame behind it must not rescue
    // the transfer.
    QTest::newRow("no carriage return after a column")
        << "ACK\r" + column(0, 60, header).chopped(1) + "x" + whole << -5;
    QTest::newRow("error report instead of a column") << "ACK\r" + column(0, 60, header) + errorReport(2237)
                                                       << int(ERROR_CAMERA_PARALLEL_BUS);
    QTest::newRow("rejected") << QByteArray("NCK\r:") << int(ERROR_COMMAND_REJECTED);
}

void ImageTest::badFrames()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("SF", reply);
    camera.peer.reply("UM", "ACK\r:");
    std::vector<uint16_t> buffer(80 * 60, Untouched);
    QCOMPARE(Tarsic.sendFrame(3, 3, buffer.data(), 80, 0, 60, 0), result);
    // A failed transfer keeps what it had read.
    if (result != int(ERROR_COMMAND_REJECTED))
        QCOMPARE(buffer[0], pixelValue(0, 0, 60));
    QCOMPARE(Tarsic.unmountDisk(), 0);
}

void ImageTest::frameCutShort()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // Of the second column's 126 bytes only 50 come: the header and 22 and a half pixels. Nothing
    // follows, so the call has to give up by its deadline.
    camera.peer.reply("SF", "ACK\r" + column(0, 60, "DAT: ") + column(1, 60, "DAT: ").left(50));
    std::vector<uint16_t> buffer(80 * 60, Untouched);
    QCOMPARE(Tarsic.sendFrame(3, 3, buffer.data(), 80, 0, 60, 0), int(ERROR_NOT_RESPONDING));
}

void ImageTest::eachColumnHasItsOwnDeadline()
{
    // Five columns 300 ms apart: the frame takes longer than one deadline, no column does.
    ScriptedCameraFixture camera;
    // The test needs a stream it can write to from another thread, so it opens one of its own
    // before connecting.
    Tarlink.close();
    std::unique_ptr<MemoryStream> stream = camera.peer.makeStream();
    // Tarlink takes ownership of the stream below. This bare pointer is good only while Tarlink
    // keeps that stream open.
    MemoryStream* link = stream.get();
    Tarlink.open(std::move(stream));
    QCOMPARE(camera.connect(), 0);
    std::thread feeder;
    // The handler returns the ACK at once and leaves the columns to a thread, so they arrive while
    // sendFrame() is already waiting.
    camera.peer.handle("SF", [&feeder, link](const QByteArray&) {
        feeder = std::thread([link] {
            for (int x = 0; x < 5; ++x) {
                QThread::msleep(300);
                link->peerWrite(column(x, 60, "DAT: "));
            }
            link->peerWrite(":");
        });
        return QByteArray("ACK\r");
    });
    std::vector<uint16_t> buffer(5 * 60, Untouched);
    // The result is kept and compared only after the join. A failing QCOMPARE returns from the
    // function, and destroying a std::thread that is still joinable ends the program. Code 7 gives
    // 640 >> 7 = 5 columns.
    const int result = Tarsic.sendFrame(7, 3, buffer.data(), 5, 0, 60, 0);
    // If the command never reached the handler, no thread was started and join() would throw.
    if (feeder.joinable())
        feeder.join();
    QCOMPARE(result, 0);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 5; ++x)
            QCOMPARE(buffer[size_t(y * 5 + x)], pixelValue(x, y, 60));
    }
}

void ImageTest::bitmap_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::newRow("bitmap") << "ACK\r" + bitmapBytes() + "\r:" << 0;
    QTest::newRow("messages before the prompt") << "ACK\r" + bitmapBytes() + "\rMSG done\r:" << 0;
    // The 600 bytes are complete here and in the next row; only what follows them is wrong.
    QTest::newRow("no carriage return") << "ACK\r" + bitmapBytes() + "x\r:" << -5;
    QTest::newRow("no prompt") << "ACK\r" + bitmapBytes() + "\rjunk\r" << -5;
    QTest::newRow("rejected") << QByteArray("NCK\r:") << int(ERROR_COMMAND_REJECTED);
}

void ImageTest::bitmap()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("SB", reply);
    Tarsic4_image_data_t bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    QCOMPARE(Tarsic.sendBitmap(&bitmap), result);
    QCOMPARE(camera.peer.commands(), QList<QByteArray>{"SB"});
    // Only replies that carry a bitmap are longer than 600 bytes. The pixels are compared even
    // where the call fails, since they were all read before the fault.
    if (reply.size() > 600)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bitmap.pixels), 600), bitmapBytes());
}

void ImageTest::nullBitmapSendsNothing()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("SB", "ACK\r" + bitmapBytes() + "\r:");
    // A good reply is waiting, so the error can only come from the null pointer, and it has to
    // come before the command is sent.
    QCOMPARE(Tarsic.sendBitmap(nullptr), int(ERROR_INVALID_CALL));
    QVERIFY(camera.peer.commands().isEmpty());
}

void ImageTest::dumps_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    Tarsic4& t = Tarsic;
    // The lambdas run later, in dumps(), when this function has returned. They refer to the shared
    // Tarsic object, which outlives it.
    const Call bitmap = [&t] { return t.dumpBitmap(); };
    const Call frame = [&t] { return t.dumpFrame(2, 1); };
    QTest::newRow("dumpBitmap") << bitmap << QByteArray("DB") << QByteArray("ACK\r:") << 0;
    QTest::newRow("dumpFrame") << frame << QByteArray("DF 2 1") << QByteArray("ACK\rMSG writing\r:") << 0;
    // Here the command is accepted first and the failure reported after the ACK, unlike the
    // rejected row, where NCK is the whole answer.
    QTest::newRow("dumpFrame, no card") << frame << QByteArray("DF 2 1") << "ACK\r" + errorReport(1872)
                                        << int(ERROR_DISK_NOT_DETECTED);
    QTest::newRow("dumpBitmap, card full") << bitmap << QByteArray("DB") << "ACK\r" + errorReport(1679)
                                           << int(ERROR_DISK_FULL);
    QTest::newRow("dumpBitmap, rejected") << bitmap << QByteArray("DB") << QByteArray("NCK\r:")
                                          << int(ERROR_COMMAND_REJECTED);
}

void ImageTest::dumps()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // The same reply serves either command, so it is the comparison of the command line below that
    // catches a wrong one.
    camera.peer.replyToOthers(reply);
    QCOMPARE(call(), long(result));
    QCOMPARE(camera.peer.commands(), QList<QByteArray>{line});
}

void ImageTest::needAConnection()
{
    // connect() is left out on purpose. The arguments are all valid, so the missing connection is
    // the only reason to refuse, and no command may go out.
    ScriptedCameraFixture camera;
    Tarsic4_image_data_t bitmap;
    uint16_t pixels[4];
    QCOMPARE(Tarsic.sendFrame(3, 3, pixels, 2, 0, 2, 0), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.sendBitmap(&bitmap), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.dumpBitmap(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.dumpFrame(0, 0), int(ERROR_NOT_ACTIVATED));
    QVERIFY(camera.peer.commands().isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ImageTest)
#include "tst_image.moc"
