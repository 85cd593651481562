// Tracking maths on a known scene: a red box of 20 x 20 tracking pixels at (30 ... 49,
// 20 ... 39) on grey. The camera tracks on its own values, the red (200, 40, 60) and the grey
// (100, 100, 100); frames carry only their top bits.
#include "camerabench.h"

#include <QRegularExpression>
#include <QTest>

using namespace sim;

// Lets the types be columns of a test table; the macro has to stand outside any namespace and
// before the first use in addColumn() or QFETCH.
Q_DECLARE_METATYPE(sim::TrackingSettings)
Q_DECLARE_METATYPE(sim::TrackingResult)

namespace sim {
// QCOMPARE finds this by argument-dependent lookup, so it must stay in the namespace of
// TrackingResult. Without it a failed comparison could not show the two results.
char* toString(const TrackingResult& r)
{
    return QTest::toString(QStringLiteral("T %1 %2 %3 %4 %5 %6 %7 %8")
                               .arg(r.mx).arg(r.my).arg(r.x1).arg(r.y1).arg(r.x2).arg(r.y2).arg(r.pixels)
                               .arg(r.confidence));
}
} // namespace sim

namespace {

// The scene has four units to a tracking pixel and the size reaches out from the centre both ways:
// 160 - 40 = 120 and 160 + 40 = 200 give columns 30 to 49, and 80 to 160 give rows 20 to 39.
Scene boxScene()
{
    Scene scene({100, 100, 100});
    Scene::Object box;
    box.shape = Scene::Shape::Box;
    box.colour = {200, 40, 60};
    box.size = 40;
    box.path.centreX = 160;
    box.path.centreY = 120;
    scene.addObject(box);
    return scene;
}

// Minimum first, then maximum. The red (200, 40, 60) fits in all three channels; the grey fails
// twice, with red 100 below 150 and green 100 above 80.
const Bounds RedBounds{{150, 0, 0}, {255, 80, 100}};

// The picture of the box scene as the camera sees it straight ahead.
Picture boxPicture()
{
    return Picture(boxScene(), 0, SensorRegisters(), 0, 0);
}

TrackingSettings redTracking()
{
    TrackingSettings s;
    s.bounds = RedBounds;
    return s;
}

} // namespace

// Most tests take the same path: the picture becomes a TrackingImage, the settings turn that into
// a TrackingMask, and measure(), bitmap() or histogram() work on the mask. Expected values are
// worked out by hand from the known box.
class TestSimTracking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void measureBox_data();
    void measureBox();
    void bitmapOfTheBox();
    void statisticsOverWindow();
    void histograms_data();
    void histograms();
    void boundsAroundTheCentre();
    void ycbcr();
    void packetLines();
};

void TestSimTracking::measureBox_data()
{
    QTest::addColumn<TrackingSettings>("settings");
    QTest::addColumn<TrackingResult>("expected");

    TrackingSettings s = redTracking();
    // The centroid is cut, not rounded: columns 30 to 49 average 39.5 and give 39. The 400 pixels
    // fill their 20 x 20 bounding box, hence confidence 255.
    QTest::newRow("the box") << s << TrackingResult{39, 29, 30, 20, 49, 39, 400, 255};

    s = redTracking();
    s.window = {40, 0, 159, 119};
    // Columns 40 to 49 remain, 10 x 20 = 200 pixels. Confidence stays at 255 because the bounding
    // box shrinks with them.
    QTest::newRow("window cuts the box") << s << TrackingResult{44, 29, 40, 20, 49, 39, 200, 255};

    s = redTracking();
    s.window = {60, 60, 100, 100};
    QTest::newRow("window without the box") << s << TrackingResult{};

    s = redTracking();
    s.inverted = true;
    // 19200 - 400 = 18800 pixels in a bounding box of the full 19200 give 18800 * 255 / 19200 =
    // 249.7, cut to 249. The hole at the upper left moves the centroid from 79.5 to 80.3.
    QTest::newRow("inverted: all but the box") << s << TrackingResult{80, 60, 0, 0, 159, 119, 18800, 249};

    s = redTracking();
    s.noiseThreshold = 20;
    // Each run in the box is 20 pixels long, so 20 is the last threshold that keeps it and 21
    // drops everything.
    QTest::newRow("runs as long as the threshold stay") << s << TrackingResult{39, 29, 30, 20, 49, 39, 400, 255};

    s = redTracking();
    s.noiseThreshold = 21;
    QTest::newRow("shorter runs are noise") << s << TrackingResult{};

    s = redTracking();
    // The minimum for blue now lies above its maximum of 100, so no value can match.
    s.bounds.min[2] = 200;
    QTest::newRow("no pixel in bounds") << s << TrackingResult{};

    s = TrackingSettings();
    QTest::newRow("default bounds take everything") << s << TrackingResult{79, 59, 0, 0, 159, 119, 19200, 255};
}

void TestSimTracking::measureBox()
{
    QFETCH(TrackingSettings, settings);
    QFETCH(TrackingResult, expected);
    // The image must be converted as the settings say, or the bounds would be compared with
    // channels of another colour space.
    const TrackingImage image(boxPicture(), settings.ycbcr);
    QCOMPARE(measure(TrackingMask(image, settings)), expected);
}

void TestSimTracking::bitmapOfTheBox()
{
    const TrackingSettings settings = redTracking();
    const QByteArray bitmap = TrackingMask(TrackingImage(boxPicture(), false), settings).bitmap();
    // The bitmap has half the tracking resolution each way: 80 columns are 10 bytes a row, times
    // 60 rows.
    QCOMPARE(bitmap.size(), 600);
    int set = 0;
    for (int r = 0; r < 60; ++r) {
        for (int c = 0; c < 80; ++c) {
            // The leftmost pixel is the highest bit. Column 15 is in byte 1 under mask 0x80 >> 7,
            // the lowest bit.
            const bool bit = uchar(bitmap[r * 10 + c / 8]) & (0x80 >> (c % 8));
            // The box's edges halved: columns 30 to 49 become 15 to 24, rows 20 to 39 become 10 to
            // 19.
            const bool inBox = c >= 15 && c <= 24 && r >= 10 && r <= 19;
            QVERIFY2(bit == inBox, qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
            set += bit;
        }
    }
    QCOMPARE(set, 100);
}

void TestSimTracking::statisticsOverWindow()
{
    const TrackingImage image(boxPicture(), false);
    const Statistics box = statistics(image, {30, 20, 49, 39});
    QCOMPARE(box.mean, (std::array<int, 3>{200, 40, 60}));
    QCOMPARE(box.median, (std::array<int, 3>{200, 40, 60}));
    QCOMPARE(box.mode, (std::array<int, 3>{200, 40, 60}));
    QCOMPARE(box.deviation, (std::array<int, 3>{0, 0, 0}));

    // 400 red pixels among 18800 grey ones.
    const Statistics all = statistics(image, Window());
    // Statistics are rounded, unlike the centroid: green is (400 * 40 + 18800 * 100) / 19200 =
    // 98.75, which gives 99.
    QCOMPARE(all.mean, (std::array<int, 3>{102, 99, 99}));
    QCOMPARE(all.median, (std::array<int, 3>{100, 100, 100}));
    QCOMPARE(all.mode, (std::array<int, 3>{100, 100, 100}));
    // With a share of 1/48 red, the deviation is 0.143 times the distance between the two colours:
    // 100, 60 and 40 give 14.3, 8.6 and 5.7.
    QCOMPARE(all.deviation, (std::array<int, 3>{14, 9, 6}));
}

void TestSimTracking::histograms_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<bool>("histogramTracking");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("one bin") << 0 << 0 << false << QList<int>{255};
    // There are 2 to the power of the exponent bins, scaled to a total of 255 and rounded: 18800 *
    // 255 / 19200 = 249.7 gives 250, and 400 * 255 / 19200 = 5.3 gives 5.
    QTest::newRow("red, two bins") << 0 << 1 << false << QList<int>{250, 5};
    QTest::newRow("green, two bins") << 1 << 1 << false << QList<int>{255, 0};
    QTest::newRow("tracked pixels only") << 0 << 1 << true << QList<int>{0, 255};
    QList<int> sixtyFour(64, 0);
    // 64 bins are 4 values wide, so a value's bin is the value shifted right by 2: 25 for the
    // grey, 50 for the red.
    sixtyFour[100 >> 2] = 250;
    sixtyFour[200 >> 2] = 5;
    QTest::newRow("red, 64 bins") << 0 << 6 << false << sixtyFour;
}

void TestSimTracking::histograms()
{
    QFETCH(int, channel);
    QFETCH(int, exponent);
    QFETCH(bool, histogramTracking);
    QFETCH(QList<int>, expected);
    TrackingSettings settings = redTracking();
    settings.histogramTracking = histogramTracking;
    const TrackingImage image(boxPicture(), false);
    // The mask is passed in every row, but the rows without histogram tracking expect all 19200
    // pixels to count.
    QCOMPARE(histogram(image, TrackingMask(image, settings), settings, channel, exponent), expected);
}

void TestSimTracking::boundsAroundTheCentre()
{
    const TrackingImage image(boxPicture(), false);
    // The base is the plain grey 100, not the window's mean of (102, 99, 99).
    QCOMPARE(boundsAround(image, Window(), {10, 10, 10}), (Bounds{{90, 90, 90}, {110, 110, 110}}));
    // Results are held to 0 ... 255: green 40 - 50 becomes 0, and blue 60 + 255 becomes 255.
    QCOMPARE(boundsAround(image, {30, 20, 49, 39}, {20, 50, 255}), (Bounds{{180, 0, 0}, {220, 90, 255}}));
}

void TestSimTracking::ycbcr()
{
    // The channels come out as Cr, Y, Cb, so the luma 92 is in the middle; bounds for YCbCr
    // tracking need the same order.
    QCOMPARE(TrackingImage::toYCbCr({206, 40, 57}), (Rgb{210, 92, 108}));
    QCOMPARE(TrackingImage::toYCbCr({255, 255, 255}), (Rgb{128, 255, 128}));
    TrackingSettings settings;
    settings.ycbcr = true;
    settings.bounds = {{180, 0, 0}, {255, 255, 255}}; // Cr high: reddish
    const TrackingImage image(boxPicture(), true);
    QCOMPARE(measure(TrackingMask(image, settings)), (TrackingResult{39, 29, 30, 20, 49, 39, 400, 255}));
    // The red bounds mean nothing in YCbCr: Y of the red is 90.
    settings.bounds = RedBounds;
    // The grey drops out as well: its Cr is 128, below the minimum of 150.
    QCOMPARE(measure(TrackingMask(image, settings)).pixels, 0);
}

void TestSimTracking::packetLines()
{
    QCOMPARE(trackingPacket({1, 2, 3, 4, 5, 6, 7, 8}), QByteArray("T 1 2 3 4 5 6 7 8\r"));
    Statistics s;
    s.mean = {1, 2, 3};
    s.median = {4, 5, 6};
    s.mode = {7, 8, 9};
    s.deviation = {10, 11, 12};
    QCOMPARE(statisticsPacket(s), QByteArray("S 1 2 3 4 5 6 7 8 9 10 11 12\r"));
    // Nothing after the last number.
    QCOMPARE(histogramPacket({1, 2, 3, 4}), QByteArray("H 1 2 3 4\r"));
    // The bitmap goes out as raw bytes, neither escaped nor written as numbers.
    QCOMPARE(bitmapPacket(QByteArray(600, '\x55')), "F " + QByteArray(600, '\x55') + "\r");
}

QTEST_GUILESS_MAIN(TestSimTracking)
#include "tst_simtracking.moc"
