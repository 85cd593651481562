// Bounds against the RGB565 steps: what Track Selection writes and what a preview marks.
#include "colour/colourbounds.h"
#include "testsupport.h"

#include <QTest>

#include <vector>

using ColourBounds::Bounds;

// Checks the arithmetic that ties 8-bit channel bounds to the coarser steps of RGB565 pixels. Step
// ranges are tested directly; finding bounds from pixels, widening bounds to whole steps and
// testing a pixel against bounds each run over a table of rows. Qt Test fills a table from the
// slot ending in _data, then runs the slot of the same name once per row. Both types registered
// here travel through those tables as QVariant, which needs the metatype declarations.
Q_DECLARE_METATYPE(Bounds)
Q_DECLARE_METATYPE(std::vector<uint16_t>)

namespace {

// Nothing is masked, so r5 and b5 must stay within 0 ... 31 and g6 within 0 ... 63, or bits spill
// into the neighbouring channel. For example (26, 10, 7) gives 53248 + 320 + 7 = 0xD147.
constexpr uint16_t rgb565(int r5, int g6, int b5)
{
    return uint16_t((r5 << 11) | (g6 << 5) | b5);
}

} // namespace

class TestColourBounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row.
    void init() { failOnAnyWarning(); }
    void stepRanges();
    void ofPixels_data();
    void ofPixels();
    void widened_data();
    void widened();
    void contains_data();
    void contains();
};

void TestColourBounds::stepRanges()
{
    using ColourBounds::Range;
    QCOMPARE(ColourBounds::fiveBitRange(0), (Range{0, 7}));
    QCOMPARE(ColourBounds::fiveBitRange(26), (Range{208, 215}));
    QCOMPARE(ColourBounds::fiveBitRange(31), (Range{248, 255}));
    QCOMPARE(ColourBounds::sixBitRange(0), (Range{0, 3}));
    QCOMPARE(ColourBounds::sixBitRange(10), (Range{40, 43}));
    QCOMPARE(ColourBounds::sixBitRange(63), (Range{252, 255}));
    // Every camera value lies in the step it shows as.
    for (int c = 0; c < 256; ++c) {
        // The shift drops the bits RGB565 cannot hold: 213 >> 3 is 26, whose range 208 ... 215
        // holds 213 again.
        QVERIFY(ColourBounds::fiveBitRange(c >> 3).min <= c && c <= ColourBounds::fiveBitRange(c >> 3).max);
        QVERIFY(ColourBounds::sixBitRange(c >> 2).min <= c && c <= ColourBounds::sixBitRange(c >> 2).max);
    }
}

void TestColourBounds::ofPixels_data()
{
    // Column names must match the names given to QFETCH, which looks them up at run time.
    QTest::addColumn<std::vector<uint16_t>>("pixels");
    QTest::addColumn<Bounds>("bounds");
    QTest::newRow("flat colour") << std::vector<uint16_t>(50, rgb565(26, 10, 7)) << Bounds{208, 215, 40, 43, 56, 63};
    QTest::newRow("flat black") << std::vector<uint16_t>(4, rgb565(0, 0, 0)) << Bounds{0, 7, 0, 3, 0, 7};
    QTest::newRow("flat white") << std::vector<uint16_t>(4, rgb565(31, 63, 31)) << Bounds{248, 255, 252, 255, 248, 255};
    // Red 12 covers 96 ... 103 and red 13 covers 104 ... 111, so together they span 96 ... 111.
    QTest::newRow("two colours, neighbouring steps")
        << std::vector<uint16_t>{rgb565(12, 20, 3), rgb565(13, 21, 4), rgb565(12, 20, 3)}
        << Bounds{96, 111, 80, 87, 24, 39};
    // Red falls while green and blue rise, so minimum and maximum must be kept per channel, not
    // taken from one pixel.
    QTest::newRow("two colours, far apart, each channel its own order")
        << std::vector<uint16_t>{rgb565(31, 0, 5), rgb565(0, 63, 30)} << Bounds{0, 255, 0, 255, 40, 247};
    QTest::newRow("no pixels") << std::vector<uint16_t>{} << Bounds{};
}

void TestColourBounds::ofPixels()
{
    QFETCH(std::vector<uint16_t>, pixels);
    QFETCH(Bounds, bounds);
    // An empty vector's data() may be null, so a count of 0 must mean no read.
    const Bounds got = ColourBounds::ofPixels(pixels.data(), pixels.size());
    QCOMPARE(got, bounds);
    for (uint16_t p : pixels)
        QVERIFY(ColourBounds::contains(got, p));
}

void TestColourBounds::widened_data()
{
    QTest::addColumn<Bounds>("bounds");
    QTest::addColumn<Bounds>("expected");
    // The window shows a 5-bit 26 as 26 * 255 / 31 = 213, a 6-bit 8 as 32, a 5-bit 5 as 41.
    QTest::newRow("flat colour as the window shows it") << Bounds{213, 213, 32, 32, 41, 41}
                                                        << Bounds{208, 215, 32, 35, 40, 47};
    QTest::newRow("already on step ends") << Bounds{96, 111, 80, 87, 24, 39} << Bounds{96, 111, 80, 87, 24, 39};
    // Minimums go down and maximums up to their step's end: red 97 to 96, 110 to 111.
    QTest::newRow("one inside each end") << Bounds{97, 110, 81, 86, 25, 38} << Bounds{96, 111, 80, 87, 24, 39};
    // 113 lies in step 14, 112 ... 119, hence the maximum of 119.
    QTest::newRow("statistics of red 100 and 110 at level 50") << Bounds{97, 113, 0, 255, 0, 255}
                                                               << Bounds{96, 119, 0, 255, 0, 255};
    QTest::newRow("full range") << Bounds{} << Bounds{};
    // Red -20 ... 300 becomes 0 ... 255, which equals default bounds.
    QTest::newRow("out of range is cut first") << Bounds{-20, 300, -1, 256, 0, 255} << Bounds{};
}

void TestColourBounds::widened()
{
    QFETCH(Bounds, bounds);
    QFETCH(Bounds, expected);
    QCOMPARE(ColourBounds::widened(bounds), expected);
}

void TestColourBounds::contains_data()
{
    QTest::addColumn<Bounds>("bounds");
    QTest::addColumn<uint16_t>("pixel");
    QTest::addColumn<bool>("inside");
    // The rows below move one channel at a time by one step, so each of the six limits is tested
    // alone.
    const Bounds ball{208, 215, 40, 43, 56, 63};
    QTest::newRow("the colour itself") << ball << rgb565(26, 10, 7) << true;
    QTest::newRow("red one step below") << ball << rgb565(25, 10, 7) << false;
    QTest::newRow("red one step above") << ball << rgb565(27, 10, 7) << false;
    QTest::newRow("green one step below") << ball << rgb565(26, 9, 7) << false;
    QTest::newRow("green one step above") << ball << rgb565(26, 11, 7) << false;
    QTest::newRow("blue one step below") << ball << rgb565(26, 10, 6) << false;
    QTest::newRow("blue one step above") << ball << rgb565(26, 10, 8) << false;
    // The camera value behind red 12 may be 96 ... 103: some of them are tracked.
    QTest::newRow("step partly inside at the minimum") << Bounds{100, 255, 0, 255, 0, 255} << rgb565(12, 0, 0) << true;
    QTest::newRow("step below a partial minimum") << Bounds{100, 255, 0, 255, 0, 255} << rgb565(11, 0, 0) << false;
    // Green 10 stands for 40 ... 43, and 40 and 41 are within the maximum.
    QTest::newRow("step partly inside at the maximum") << Bounds{0, 255, 0, 41, 0, 255} << rgb565(0, 10, 0) << true;
    QTest::newRow("step above a partial maximum") << Bounds{0, 255, 0, 41, 0, 255} << rgb565(0, 11, 0) << false;
    // Step 96 ... 103 overlaps both ends, so comparing it with each limit separately would accept
    // the pixel; minimum above maximum has to be rejected by itself.
    QTest::newRow("empty bounds inside one step") << Bounds{101, 100, 0, 255, 0, 255} << rgb565(12, 0, 0) << false;
    QTest::newRow("full bounds") << Bounds{} << rgb565(31, 0, 17) << true;
}

void TestColourBounds::contains()
{
    QFETCH(Bounds, bounds);
    QFETCH(uint16_t, pixel);
    QFETCH(bool, inside);
    QCOMPARE(ColourBounds::contains(bounds, pixel), inside);
}

// Only a QCoreApplication is created, so the test needs no display.
QTEST_GUILESS_MAIN(TestColourBounds)
#include "tst_colourbounds.moc"
