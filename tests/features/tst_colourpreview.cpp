// The host's preview of colour tracking against a direct computation: which pixels of a flat
// colour, of every RGB565 value and of the values at the step edges fall within the bounds,
// their counts in the frame and the selection; a shown frame converted back to RGB565; the
// camera's bitmap compared cell by cell.
#include "colour/colourpreview.h"
#include "tarsic4_qimage.h"
#include "testsupport.h"

#include <QTest>

using ColourBounds::Bounds;

Q_DECLARE_METATYPE(Bounds)

namespace {

constexpr uint16_t rgb565(int r5, int g6, int b5)
{
    return uint16_t((r5 << 11) | (g6 << 5) | b5);
}

// Direct: some camera value behind the pixel's step lies within each channel's bounds.
bool direct(const Bounds& b, uint16_t p)
{
    const auto meets = [](int min, int max, int first, int last) { return min <= max && first <= max && last >= min; };
    const int r = (p >> 11) & 31, g = (p >> 5) & 63, bl = p & 31;
    return meets(b.redMin, b.redMax, r * 8, r * 8 + 7) && meets(b.greenMin, b.greenMax, g * 4, g * 4 + 3)
        && meets(b.blueMin, b.blueMax, bl * 8, bl * 8 + 7);
}

QImage imageOf(int width, int height, const std::function<uint16_t(int, int)>& pixel)
{
    QImage image(width, height, QImage::Format_RGB16);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<uint16_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = pixel(x, y);
    }
    return image;
}

// Every RGB565 value once, 256 x 256.
QImage everyValue()
{
    return imageOf(256, 256, [](int x, int y) { return uint16_t(y * 256 + x); });
}

} // namespace

class TestColourPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void mask_data();
    void mask();
    void shownFrameBackToRgb565();
    void comparison();
};

void TestColourPreview::mask_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<Bounds>("bounds");
    QTest::addColumn<QRect>("selection");

    const QImage flat = imageOf(64, 48, [](int, int) { return rgb565(26, 8, 5); }); // red 208..215, green 32..35
    QTest::newRow("flat, bounds on its steps") << flat << Bounds{208, 215, 32, 35, 40, 47} << QRect(4, 4, 10, 10);
    QTest::newRow("flat, red just above its step") << flat << Bounds{216, 255, 0, 255, 0, 255} << QRect();
    QTest::newRow("flat, red bound inside its step") << flat << Bounds{215, 215, 35, 255, 47, 47} << QRect(0, 0, 64, 1);
    QTest::newRow("flat, green just below its step") << flat << Bounds{0, 255, 0, 31, 0, 255} << QRect();

    // A gradient over every value, and bounds at and beside the step edges.
    const QImage every = everyValue();
    QTest::newRow("every value, full bounds") << every << Bounds{} << QRect(10, 20, 30, 40);
    QTest::newRow("every value, bounds on step ends") << every << Bounds{64, 127, 128, 191, 8, 15} << QRect(0, 0, 128, 256);
    QTest::newRow("every value, bounds one inside the steps") << every << Bounds{65, 126, 129, 190, 9, 14} << QRect();
    QTest::newRow("every value, bounds one past the steps") << every << Bounds{63, 128, 127, 192, 7, 16} << QRect();
    QTest::newRow("every value, a single step each") << every << Bounds{0, 0, 255, 255, 100, 100} << QRect();
    QTest::newRow("every value, minimum above maximum") << every << Bounds{200, 100, 0, 255, 0, 255} << QRect();

    // A horizontal ramp of red over a tall frame, the selection past its right edge.
    const QImage ramp = imageOf(640, 480, [](int x, int) { return rgb565(x * 32 / 640, 20, 10); });
    QTest::newRow("640 x 480 ramp") << ramp << Bounds{96, 159, 0, 255, 0, 255} << QRect(600, 100, 100, 50);
}

void TestColourPreview::mask()
{
    QFETCH(QImage, frame);
    QFETCH(Bounds, bounds);
    QFETCH(QRect, selection);

    const ColourPreview::Mask result = ColourPreview::mask(frame, bounds, selection);
    QCOMPARE(result.image.size(), frame.size());
    qint64 within = 0, selectedWithin = 0;
    const QRect chosen = selection & frame.rect();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* line = reinterpret_cast<const uint16_t*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const bool expected = direct(bounds, line[x]);
            const QRgb shown = result.image.pixel(x, y);
            if (expected != (shown == qRgb(0, 0, 255)) || (!expected && qAlpha(shown) != 0))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 (0x%3)").arg(x).arg(y).arg(line[x], 4, 16, QLatin1Char('0'))));
            within += expected;
            selectedWithin += expected && chosen.contains(x, y);
        }
    }
    QCOMPARE(result.frame.pixels, qint64(frame.width()) * frame.height());
    QCOMPARE(result.frame.within, within);
    QCOMPARE(result.selection.pixels, qint64(chosen.width()) * chosen.height());
    QCOMPARE(result.selection.within, selectedWithin);

    // Drawing into the last mask's buffer gives the same.
    const ColourPreview::Mask again = ColourPreview::mask(frame, bounds, selection, result.image);
    QCOMPARE(again.frame.within, within);
}

void TestColourPreview::shownFrameBackToRgb565()
{
    // The window shows a camera pixel scaled to 0 ... 255 a channel; the preview must see the
    // camera's value again, or it would judge a neighbouring step.
    const QImage every = everyValue();
    const QImage shown = tarsic4::frameImage(reinterpret_cast<const uint16_t*>(every.constBits()), 256, 256);
    QCOMPARE(ColourPreview::rgb565(shown), every);
}

void TestColourPreview::comparison()
{
    // Preview: the left half of a 160 x 120 frame. Camera: the top half of its bitmap.
    QImage preview(160, 120, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 80; ++x)
            preview.setPixel(x, y, qRgb(0, 0, 255));
    Tarsic4_image_data_t bitmap{};
    for (int i = 0; i < 300; ++i)
        bitmap.pixels[i] = 0xff;

    const ColourPreview::Comparison c = ColourPreview::compare(preview, bitmap);
    QCOMPARE(c.both, 40 * 30);
    QCOMPARE(c.cameraOnly, 40 * 30);
    QCOMPARE(c.previewOnly, 40 * 30);
    QCOMPARE(c.neither, 40 * 30);
    QCOMPARE(c.picture.size(), QSize(80, 60));
    QCOMPARE(c.picture.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(c.picture.pixel(79, 0), qRgb(255, 150, 0));
    QCOMPARE(c.picture.pixel(0, 59), qRgb(230, 0, 230));

    // A cell counts as marked by the preview from half its pixels on: 2 of a 2 x 2 block.
    preview.fill(Qt::transparent);
    preview.setPixel(0, 0, qRgb(0, 0, 255));
    preview.setPixel(1, 1, qRgb(0, 0, 255));
    preview.setPixel(2, 0, qRgb(0, 0, 255));
    const ColourPreview::Comparison half = ColourPreview::compare(preview, Tarsic4_image_data_t{});
    QCOMPARE(half.previewOnly, 1);
}

QTEST_MAIN(TestColourPreview)
#include "tst_colourpreview.moc"
