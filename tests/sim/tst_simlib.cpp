// The host library against the simulated camera on a pseudo-terminal.
#include "colour/colourbounds.h"
#include "simpty.h"
#include "testsupport.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace sim;

namespace {

// On the ends of RGB565 steps, as Track Selection writes them: a frame then shows exactly
// which pixels the camera tracks.
const Tarsic4_tracking_parameters_t RedBounds{144, 255, 0, 91, 0, 111};

// Repacks the library's parameter struct, minimum before maximum and red before green before blue,
// into what ColourBounds::contains takes, so the tests judge a pixel by the colour module and not
// by a second rule of their own.
bool inBounds(uint16_t pixel, const Tarsic4_tracking_parameters_t& b)
{
    return ColourBounds::contains({b.redMin, b.redMax, b.greenMin, b.greenMax, b.blueMin, b.blueMax}, pixel);
}

} // namespace

// Lets the two types travel as columns of a QTest data table. QFETCH must name the same type that
// addColumn was given, so a change of signature has to be made in both places and here.
Q_DECLARE_METATYPE(std::function<int()>)
Q_DECLARE_METATYPE(Tarsic4_tracking_parameters_t)

class SimLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void frameAtEachVersion_data();
    void frameAtEachVersion();
    void frameWindow();
    void trackedObjectIsWhereTheSceneIs();
    void bitmapMatchesTheBounds_data();
    void bitmapMatchesTheBounds();
    void streamModes();
    void statisticsAndHistogram();
    void boundsAndWindowReadBack();
    void buttonAndServos();
    void fileRoundTrip();
    void cardErrors_data();
    void cardErrors();
    void noCard();

private:
    // Starts a simulator with the scene held still and connects the library to it.
    bool connect(PtySimulator::Options options = {});
    // Passes a callable on to the simulator's camera and returns its result. The plain auto return
    // type drops references, so callers get a value of their own. It dereferences m_simulator
    // unchecked, so connect() must have succeeded first.
    template <class F>
    auto camera(F&& f)
    {
        return m_simulator->withCamera(std::forward<F>(f));
    }

    // Null between tests: connect() creates it and cleanup() destroys it, so camera settings,
    // tracking bounds and card changes made by one test never reach the next.
    std::unique_ptr<PtySimulator> m_simulator;
};

void SimLibraryTest::init()
{
    failOnAnyWarning();
}

// QtTest runs this after each test row, also when a check failed halfway, which is why no test
// tears down for itself. The library and the port are finished with before the simulator that
// holds the other end goes away. It must also cope with a connect() that gave up early, where the
// simulator may exist with no open port.
void SimLibraryTest::cleanup()
{
    Tarsic.end();
    Tarlink.close();
    m_simulator.reset();
}

// Takes the options by value, so a test can preset the firmware or the card and this function can
// still override the pacing. Returns false if the simulator, the port or Tarsic.begin() fails;
// callers wrap it in QVERIFY to stop there.
bool SimLibraryTest::connect(PtySimulator::Options options)
{
    options.paced = false;
    m_simulator = std::make_unique<PtySimulator>(options);
    QString error;
    if (!m_simulator->start(&error)) {
        qWarning("cannot start the simulator: %s", qPrintable(error));
        return false;
    }
    // The ball must not move between what the camera saw and what the test computes.
    camera([](Camera& c) { c.holdScene(4000); });
    // The simulator names its own device, so it has to be started before the port can be pointed
    // at it.
    Tarlink.setPortName(m_simulator->devicePath());
    Tarlink.setQueryMode(LinkPort::Polling);
    if (!Tarlink.open(QIODevice::ReadWrite))
        return false;
    Tarlink.setDataBits(QSerialPort::Data8);
    Tarlink.setFlowControl(QSerialPort::NoFlowControl);
    Tarlink.setParity(QSerialPort::NoParity);
    Tarlink.setStopBits(QSerialPort::OneStop);
    Tarlink.setTimeout(-1);
    Tarlink.setDtr(false);
    Tarlink.setRts(false);
    return Tarsic.begin() == 0;
}

void SimLibraryTest::frameAtEachVersion_data()
{
    // The version is held in hundredths, the form getVersion() returns: 1.03 is 103.
    QTest::addColumn<int>("version");
    QTest::newRow("1.00") << 100;
    QTest::newRow("1.01") << 101;
    QTest::newRow("1.02") << 102;
    QTest::newRow("1.03") << 103;
}

void SimLibraryTest::frameAtEachVersion()
{
    QFETCH(int, version);
    PtySimulator::Options options;
    options.camera.firmware = version;
    QVERIFY(connect(options));
    QCOMPARE(Tarsic.getVersion(), version);
    std::vector<uint16_t> frame(160 * 120);
    // The first two arguments are the horizontal and vertical resolution, each step halving the
    // 640 pixel wide frame: 2 gives 640 / 4 = 160. Then come the buffer, width and x offset,
    // height and y offset.
    QCOMPARE(Tarsic.sendFrame(2, 2, frame.data(), 160, 0, 120, 0), 0);
    // Captured after the transfer, yet equal to what was sent, because connect() holds the scene
    // still. Without that the pixel by pixel comparison would fail at the ball's edges.
    const Picture picture = camera([](Camera& c) { return c.capture(); });
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x)
            QCOMPARE(frame[size_t(y * 160 + x)], toRgb565(picture.pixel(x, y, 2, 2)));
    }
    QCOMPARE(Tarsic.idleCamera(), 0);
}

void SimLibraryTest::frameWindow()
{
    QVERIFY(connect());
    // A window of the full frame, partly beyond its right edge.
    std::vector<uint16_t> window(100 * 50, 0xabcd);
    // Columns 600 to 699 are asked for, but the frame ends at 639. So x from 0 to 39 receives
    // pixels and x from 40 to 99 must keep the 0xabcd filler.
    QCOMPARE(Tarsic.sendFrame(0, 0, window.data(), 100, 600, 50, 200), 0);
    const Picture picture = camera([](Camera& c) { return c.capture(); });
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            // The range test comes first so that the picture is never asked for a column past 639.
            const uint16_t expected = 600 + x < 640 ? toRgb565(picture.pixel(600 + x, 200 + y, 0, 0)) : 0xabcd;
            QCOMPARE(window[size_t(y * 100 + x)], expected);
        }
    }
}

// Checks one tracking packet twice: roughly against the geometry of the scene, then exactly
// against a frame fetched over the same link. The first catches a wrong scale or position, the
// second a miscounted pixel.
void SimLibraryTest::trackedObjectIsWhereTheSceneIs()
{
    QVERIFY(connect());
    const Scene::Placed ball = camera([](Camera& c) { return c.scene().placedAt(c.sceneTime()).last(); });
    QCOMPARE(Tarsic.setTrackingParameters(RedBounds.redMin, RedBounds.redMax, RedBounds.greenMin, RedBounds.greenMax,
                                          RedBounds.blueMin, RedBounds.blueMax),
             0);
    // Starts a stream of tracking packets. One is read, then idleCamera() ends the stream before
    // the frame is requested further down.
    QCOMPARE(Tarsic.trackColor(), 0);
    Tarsic4_tracking_data_t t{};
    QCOMPARE(Tarsic.getTypeTDataPacket(&t), 0);
    QCOMPARE(Tarsic.idleCamera(), 0);

    // The red ball, in pixels of the 160 x 120 tracking image.
    const double r = ball.size / 4;
    const double cx = ball.x / 4, cy = ball.y / 4;
    QVERIFY2(std::abs(t.mx - cx) <= 1 && std::abs(t.my - cy) <= 1, qPrintable(QStringLiteral("%1 %2").arg(t.mx).arg(t.my)));
    QVERIFY(std::abs(t.x1 - (cx - r)) <= 1.5 && std::abs(t.x2 - (cx + r)) <= 1.5);
    QVERIFY(std::abs(t.y1 - (cy - r)) <= 1.5 && std::abs(t.y2 - (cy + r)) <= 1.5);
    // The area of the disc, within 10 percent: a radius of 10 would give about 314 pixels, give or
    // take 31.
    QVERIFY(std::abs(t.pixels - 3.14159 * r * r) < 0.1 * 3.14159 * r * r);
    // On a scale to 255, pi / 4 comes to about 200, which the two limits enclose.
    QVERIFY(t.confidence > 150 && t.confidence < 230); // a disc fills some pi / 4 of its box

    // Exactly what the 160 x 120 frame holds within the bounds.
    std::vector<uint16_t> frame(160 * 120);
    QCOMPARE(Tarsic.sendFrame(2, 2, frame.data(), 160, 0, 120, 0), 0);
    // The extremes start outside the image, at 160 and -1, so the first matching pixel sets both.
    int count = 0, x1 = 160, x2 = -1;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            if (inBounds(frame[size_t(y * 160 + x)], RedBounds)) {
                ++count;
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
            }
        }
    }
    // Equality can be asked for because RedBounds splits no RGB565 step: 144 is 18 * 8, 91 is 23 *
    // 4 - 1 and 111 is 14 * 8 - 1. Bounds inside a step would leave some frame pixels undecided.
    QCOMPARE(t.pixels, count);
    QCOMPARE(t.x1, x1);
    QCOMPARE(t.x2, x2);
}

void SimLibraryTest::bitmapMatchesTheBounds_data()
{
    QTest::addColumn<Tarsic4_tracking_parameters_t>("bounds");
    QTest::addColumn<bool>("onStepEnds");
    QTest::newRow("on step ends: exactly the frame's pixels inside") << RedBounds << true;
    QTest::newRow("inside steps: between the steps wholly and partly inside")
        << Tarsic4_tracking_parameters_t{150, 255, 0, 90, 0, 110} << false;
}

void SimLibraryTest::bitmapMatchesTheBounds()
{
    QFETCH(Tarsic4_tracking_parameters_t, bounds);
    QFETCH(bool, onStepEnds);
    QVERIFY(connect());
    QCOMPARE(Tarsic.setTrackingParameters(bounds.redMin, bounds.redMax, bounds.greenMin, bounds.greenMax,
                                          bounds.blueMin, bounds.blueMax),
             0);
    Tarsic4_image_data_t bitmap{};
    QCOMPARE(Tarsic.sendBitmap(&bitmap), 0);
    std::vector<uint16_t> frame(80 * 60);
    // Resolution 3 gives 80 x 60, one frame pixel for each bit of the bitmap.
    QCOMPARE(Tarsic.sendFrame(3, 3, frame.data(), 80, 0, 60, 0), 0);
    // The steps wholly inside the bounds: red and blue 8 values a step, green 4.
    const Tarsic4_tracking_parameters_t inner{(bounds.redMin + 7) / 8 * 8,     (bounds.redMax + 1) / 8 * 8 - 1,
                                              (bounds.greenMin + 3) / 4 * 4,   (bounds.greenMax + 1) / 4 * 4 - 1,
                                              (bounds.blueMin + 7) / 8 * 8,    (bounds.blueMax + 1) / 8 * 8 - 1};
    // For the second data row the inner bounds come to red 152 to 255, green 0 to 87 and blue 0 to
    // 103. For RedBounds they equal the bounds themselves.
    int set = 0;
    for (int row = 0; row < 60; ++row) {
        for (int column = 0; column < 80; ++column) {
            const uint16_t pixel = frame[size_t(row * 80 + column)];
            const int tracked = Tarsic.getPixel(&bitmap, row, column);
            const QByteArray where = QStringLiteral("row %1 column %2 pixel %3").arg(row).arg(column).arg(pixel, 4, 16).toLatin1();
            if (inBounds(pixel, inner))
                QVERIFY2(tracked == 1, where.constData());
            // A pixel within the bounds but outside the inner ones passes either way, since RGB565
            // has lost the bits that would decide it. With RedBounds no such pixel exists, so each
            // one is checked.
            if (!inBounds(pixel, bounds))
                QVERIFY2(tracked == 0, where.constData());
            set += tracked;
        }
    }
    // Without this, a frame and a bitmap that both lacked the ball would agree and pass.
    QVERIFY(set > 20); // the ball is in view
    if (!onStepEnds)
        return;

    // Inverted, the bitmap is the other pixels.
    QCOMPARE(Tarsic.invertedFilter(1), 0);
    Tarsic4_image_data_t inverted{};
    QCOMPARE(Tarsic.sendBitmap(&inverted), 0);
    // Flips the inverted bitmap back in place, so it must equal the first one byte for byte: 80 *
    // 60 bits are 600 bytes.
    QCOMPARE(Tarsic.notPixels(&inverted), 0);
    QVERIFY(std::memcmp(bitmap.pixels, inverted.pixels, 600) == 0);
}

void SimLibraryTest::streamModes()
{
    QVERIFY(connect());
    // Poll and line mode: one tracking packet, its bitmap, then the camera is back at its prompt.
    QCOMPARE(Tarsic.pollMode(1), 0);
    QCOMPARE(Tarsic.lineMode(1), 0);
    QCOMPARE(Tarsic.trackColor(RedBounds.redMin, RedBounds.redMax, RedBounds.greenMin, RedBounds.greenMax,
                               RedBounds.blueMin, RedBounds.blueMax),
             0);
    Tarsic4_tracking_data_t t{};
    Tarsic4_image_data_t bitmap{};
    QCOMPARE(Tarsic.getTypeTDataPacket(&t), 0);
    QCOMPARE(Tarsic.getTypeFDataPacket(&bitmap), 0);
    // The same struct is passed to the read that must fail, and the next check needs the counts of
    // the first packet still in it.
    QCOMPARE(Tarsic.getTypeTDataPacket(&t), int(ERROR_NOT_STREAMING));
    QVERIFY(t.pixels > 0);
    // Tracking coordinates are on 160 x 120 and the bitmap on 80 x 60, hence the halving; getPixel
    // takes the row first. A centre at x 90 is column 45.
    QCOMPARE(Tarsic.getPixel(&bitmap, t.my / 2, t.mx / 2), 1);

    // Switching mode: statistics and tracking packets take turns.
    QCOMPARE(Tarsic.pollMode(0), 0);
    QCOMPARE(Tarsic.lineMode(0), 0);
    // Poll and line mode are switched off first, as poll mode would end the stream after a single
    // packet.
    QCOMPARE(Tarsic.switchingMode(1), 0);
    QCOMPARE(Tarsic.getMean(), 0);
    Tarsic4_statistics_data_t s{};
    // Each read names the packet type it expects, so three rounds check the strict order of six
    // packets, statistics first.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(Tarsic.getTypeSDataPacket(&s), 0);
        QCOMPARE(Tarsic.getTypeTDataPacket(&t), 0);
    }
    QCOMPARE(Tarsic.idleCamera(), 0);
}

void SimLibraryTest::statisticsAndHistogram()
{
    QVERIFY(connect());
    QCOMPARE(Tarsic.getMean(), 0);
    Tarsic4_statistics_data_t s{};
    QCOMPARE(Tarsic.getTypeSDataPacket(&s), 0);
    for (int v : {s.RMean, s.GMean, s.BMean, s.RMedian, s.GMedian, s.BMedian, s.RMode, s.GMode, s.BMode})
        QVERIFY(v >= 0 && v <= 255);
    // A scene with a ball in it is not flat, so the deviation is above 0; values from 0 to 255
    // cannot deviate by more than 127.5.
    QVERIFY(s.RStDev > 0 && s.RStDev < 128);

    // The second argument is a power of two: 6 goes with the 64 bin packet, and 0 below with the
    // single bin one.
    QCOMPARE(Tarsic.getHistogram(0, 6), 0);
    Tarsic4_histogram_data_64_t h{};
    QCOMPARE(Tarsic.getTypeHDataPacket(&h), 0);
    int sum = 0;
    for (uint8_t bin : h.bins)
        sum += bin;
    // Rounding can shift each of the 64 bins by up to a half, 32 in all.
    QVERIFY2(std::abs(sum - 255) <= 32, qPrintable(QString::number(sum))); // shares of the pixels, rounded
    QCOMPARE(Tarsic.getHistogram(1, 0), 0);
    Tarsic4_histogram_data_1_t one{};
    QCOMPARE(Tarsic.getTypeHDataPacket(&one), 0);
    // A single bin holds every pixel, so its share is the full 255.
    QCOMPARE(int(one.bins[0]), 255);
    QCOMPARE(Tarsic.idleCamera(), 0);
}

void SimLibraryTest::boundsAndWindowReadBack()
{
    QVERIFY(connect());
    QCOMPARE(Tarsic.setTrackingWindow(10, 20, 100, 110), 0);
    Tarsic4_tracking_window_t w{};
    QCOMPARE(Tarsic.getTrackingWindow(&w), 0);
    // Both corners belong to the window, so the full window read back below ends at 159 and 119,
    // not 160 and 120.
    QCOMPARE((QList<int>{w.topLeftX, w.topLeftY, w.bottomRightX, w.bottomRightY}), (QList<int>{10, 20, 100, 110}));
    QCOMPARE(Tarsic.setTrackingWindow(), 0);
    QCOMPARE(Tarsic.getTrackingWindow(&w), 0);
    QCOMPARE((QList<int>{w.topLeftX, w.topLeftY, w.bottomRightX, w.bottomRightY}), (QList<int>{0, 0, 159, 119}));

    // Track Window keeps the bounds it took around the window's centre.
    QCOMPARE(Tarsic.trackWindow(5, 6, 7), 0);
    Tarsic4_tracking_data_t t{};
    QCOMPARE(Tarsic.getTypeTDataPacket(&t), 0);
    Tarsic4_tracking_parameters_t p{};
    QCOMPARE(Tarsic.getTrackingParameters(&p), 0);
    // The ranges 5, 6 and 7 reach to both sides of the centre colour, so the spans are at most 10,
    // 12 and 14. They may be narrower where a bound meets 0 or 255.
    QVERIFY(p.redMax - p.redMin <= 10 && p.greenMax - p.greenMin <= 12 && p.blueMax - p.blueMin <= 14);
    QCOMPARE(Tarsic.setTrackingParameters(), 0);
    QCOMPARE(Tarsic.getTrackingParameters(&p), 0);
    QCOMPARE((QList<int>{p.redMin, p.redMax, p.greenMin, p.greenMax, p.blueMin, p.blueMax}),
             (QList<int>{0, 255, 0, 255, 0, 255}));
    // Column 160 is one past the last, so the camera refuses the window.
    QCOMPARE(Tarsic.setTrackingWindow(0, 0, 160, 119), int(ERROR_COMMAND_REJECTED));
    QCOMPARE(Tarsic.cameraBrightness(-300), int(ERROR_COMMAND_REJECTED));
    QCOMPARE(Tarsic.cameraBrightness(-100), 0);
    // The brightness of -100 reads back as an unsigned byte: 256 - 100 = 156.
    QCOMPARE(Tarsic.cameraRegisterRead(0x55), 156);
}

void SimLibraryTest::buttonAndServos()
{
    QVERIFY(connect());
    QCOMPARE(Tarsic.getButtonPressed(), 0);
    // Held long enough that the button is still down for the state and released checks that
    // follow.
    m_simulator->pressButton(60000);
    QCOMPARE(Tarsic.getButtonState(), 1);
    QCOMPARE(Tarsic.getButtonPressed(), 1);
    QCOMPARE(Tarsic.getButtonReleased(), 0);
    QVERIFY(Tarsic.getButtonDuration() >= 0);

    QCOMPARE(Tarsic.setServoPosition(0, 1, 1800), 0);
    QCOMPARE(Tarsic.getServoPosition(0), 1800);
    // Servo 1 was never set, so this also shows that the command moved servo 0 alone.
    QCOMPARE(Tarsic.getServoPosition(1), 1500);
    QCOMPARE(Tarsic.panOutput(1, 0), 0);
    QCOMPARE(Tarsic.panInput(), 0);
    QCOMPARE(Tarsic.tiltInput(), 1);
    // Pan is bit 0 and tilt bit 1: pan low and tilt high make 2.
    QCOMPARE(Tarsic.getInputs(), 2);
}

void SimLibraryTest::fileRoundTrip()
{
    QVERIFY(connect());
    QCOMPARE(Tarsic.makeDirectory("NOTES"), 0);
    QCOMPARE(Tarsic.changeDirectory("NOTES"), 0);
    QCOMPARE(Tarsic.printLine("TODAY.TXT", "hello camera"), 0);
    // The lower case name must reach the same file and append to it, not create a second one.
    QCOMPARE(Tarsic.printLine("today.txt", "second line"), 0);
    char buffer[64] = {};
    // 12 + 2 and 11 + 2 characters, counting the line ends, make 27. The zeroed buffer is larger
    // than that, so the text stays terminated.
    QCOMPARE(Tarsic.filePrint("TODAY.TXT", reinterpret_cast<uint8_t*>(buffer), sizeof buffer, 0), 27);
    QCOMPARE(QByteArray(buffer), QByteArray("hello camera\r\nsecond line\r\n"));

    Tarsic4_directory_entry_t entries[8] = {};
    // The entries are ".", ".." and the file, with names padded by spaces to 12 characters.
    QCOMPARE(Tarsic.listDirectory(entries, 8, 0), 3);
    QCOMPARE(QByteArray(entries[0].name), QByteArray(".           "));
    QCOMPARE(Tarsic.isDirectory(&entries[1]), 1);
    QCOMPARE(QByteArray(entries[2].name), QByteArray("TODAY.TXT   "));
    QCOMPARE(entries[2].size, 27u);
    QCOMPARE(Tarsic.isArchive(&entries[2]), 1);
    QCOMPARE(Tarsic.changeAttributes("TODAY.TXT", "R____A"), 0);
    // The array holds copies, so the directory is listed again to see the new attribute.
    QCOMPARE(Tarsic.listDirectory(entries, 8, 0), 3);
    QCOMPARE(Tarsic.isReadOnly(&entries[2]), 1);

    // Back to the root, so that the dumps land there and are counted in its listing.
    QCOMPARE(Tarsic.changeDirectory(".."), 0);
    QCOMPARE(Tarsic.dumpFrame(3, 3), 0);
    QCOMPARE(Tarsic.dumpBitmap(), 0);
    const int count = Tarsic.listDirectory(entries, 8, 0);
    QCOMPARE(count, 6); // README.TXT, VERSION.TXT, LOG, NOTES, and the two dumps
    QCOMPARE(QByteArray(entries[4].name), QByteArray("FRAME000.BMP"));
    // A BMP header of 54 bytes and three bytes a pixel. A row is 240 bytes, already a multiple of
    // 4, so it needs no padding: 14454 bytes in all.
    QCOMPARE(entries[4].size, 54u + 80 * 60 * 3);

    Tarsic4_disk_space_t space{};
    QCOMPARE(Tarsic.diskSpace(&space), 0);
    Tarsic4_disk_information_t info{};
    QCOMPARE(Tarsic.diskInformation(&info), 0);
    QCOMPARE(space.freeSectorCount + space.usedSectorCount, info.countOfDataSectors);
    QCOMPARE(QByteArray(info.volumeLabel), QByteArray("TARSIC4    "));
    QCOMPARE(QByteArray(info.fileSystemType), QByteArray("FAT16   "));
    QCOMPARE(info.diskSignature, 0x3C8A51E2u);
    QCOMPARE(info.bytesPerSector, 512u);

    // Refused because of the read-only attribute set above, so these steps depend on their order.
    QCOMPARE(Tarsic.moveEntry("NOTES/TODAY.TXT", "TODAY.TXT"), int(CardReadOnly));
    QCOMPARE(Tarsic.unmountDisk(), 0);
    QCOMPARE(Tarsic.formatDisk(), 0);
    // With no array to fill, listDirectory still returns the number of entries; the formatted card
    // has none.
    QCOMPARE(Tarsic.listDirectory(nullptr, 0, 0), 0);
}

void SimLibraryTest::cardErrors_data()
{
    using Call = std::function<int()>;
    // The rows are built before any connection exists, so each holds a callable that cardErrors()
    // runs once connected.
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << Call([] { return Tarsic.changeDirectory("NOPE"); }) << int(CardNotFound);
    QTest::newRow("exists") << Call([] { return Tarsic.makeDirectory("LOG"); }) << int(CardExists);
    QTest::newRow("not empty") << Call([] { return Tarsic.removeEntry("LOG"); }) << int(CardNotEmpty);
    QTest::newRow("read-only") << Call([] { return Tarsic.removeEntry("VERSION.TXT"); }) << int(CardReadOnly);
    QTest::newRow("a file, not a folder") << Call([] { return Tarsic.changeDirectory("README.TXT"); })
                                          << int(CardNotADirectory);
    QTest::newRow("a folder, not a file") << Call([] { return Tarsic.filePrint("LOG", nullptr, 0, 0); })
                                          << int(CardNotAFile);
    QTest::newRow("bad name") << Call([] { return Tarsic.makeDirectory("BAD NAME"); }) << int(CardBadName);
    // A missing last part of a path is "not found", as in the first row; a missing folder before
    // it is a bad path.
    QTest::newRow("missing on the way") << Call([] { return Tarsic.makeDirectory("NOPE/SUB"); }) << int(CardBadPath);
    QTest::newRow("the root") << Call([] { return Tarsic.removeEntry("/"); }) << int(CardAccessDenied);
    QTest::newRow("a folder into itself") << Call([] { return Tarsic.moveEntry("LOG", "LOG/OLD"); })
                                          << int(CardAccessDenied);
}

void SimLibraryTest::cardErrors()
{
    QFETCH(std::function<int()>, call);
    QFETCH(int, code);
    QVERIFY(connect());
    // Each row has a fresh simulator. The count of 3 that follows, README.TXT, VERSION.TXT and
    // LOG, also shows that the failed call neither changed the root nor left it.
    QCOMPARE(call(), code);
    // The connection is still usable.
    QCOMPARE(Tarsic.listDirectory(nullptr, 0, 0), 3);
}

void SimLibraryTest::noCard()
{
    PtySimulator::Options options;
    options.camera.card.present = false;
    // Connecting must succeed without a card; only the card commands report its absence, and the
    // camera still answers afterwards.
    QVERIFY(connect(options));
    Tarsic4_disk_space_t space{};
    QCOMPARE(Tarsic.diskSpace(&space), int(CardNotPresent));
    QCOMPARE(Tarsic.listDirectory(nullptr, 0, 0), int(CardNotPresent));
    QCOMPARE(Tarsic.dumpBitmap(), int(CardNotPresent));
    QCOMPARE(Tarsic.idleCamera(), 0);
}

// Supplies a main() with a core application and no GUI. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(SimLibraryTest)
#include "tst_simlib.moc"
