// Frames and bitmaps as 8-bit colours and as QImages, as the window, the client and programs
// of their own get them from the library.
#include "tarsic4_pixels.h"
#include "tarsic4_qimage.h"
#include "testsupport.h"

#include <QColor>

#include <cstring>
#include <vector>

Q_DECLARE_METATYPE(QRgb)

namespace {
// A bitmap with the given pixels tracked, none else.
Tarsic4_image_data_t bitmapWith(const QList<QPoint>& tracked)
{
    Tarsic4_image_data_t bitmap{};
    for (const QPoint& p : tracked)
        bitmap.pixels[p.y() * 10 + p.x() / 8] |= uint8_t(0x80 >> (p.x() % 8));
    return bitmap;
}
} // namespace

class PixelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void pixelColours_data();
    void pixelColours();
    void frameInRowOrder();
    void frameImageColumns();
    void frameSizes();
    void bitmapPixels();
};

void PixelsTest::pixelColours_data()
{
    QTest::addColumn<int>("pixel");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("white") << 0xFFFF << qRgb(255, 255, 255);
    QTest::newRow("black") << 0x0000 << qRgb(0, 0, 0);
    QTest::newRow("red") << 0xF800 << qRgb(255, 0, 0);
    QTest::newRow("green") << 0x07E0 << qRgb(0, 255, 0);
    QTest::newRow("blue") << 0x001F << qRgb(0, 0, 255);
    // Rounded down: a 5-bit 16 is 131, a 6-bit 32 is 129, a 5-bit 1 is 8.
    QTest::newRow("red 16") << (16 << 11) << qRgb(131, 0, 0);
    QTest::newRow("green 32") << (32 << 5) << qRgb(0, 129, 0);
    QTest::newRow("blue 1") << 1 << qRgb(0, 0, 8);
    QTest::newRow("mixed") << ((26 << 11) | (8 << 5) | 5) << qRgb(213, 32, 41);
}

void PixelsTest::pixelColours()
{
    QFETCH(int, pixel);
    QFETCH(QRgb, colour);
    const tarsic4::Rgb c = tarsic4::rgbOf(uint16_t(pixel));
    QCOMPARE(qRgb(c.red, c.green, c.blue), colour);
    uint8_t rgb[3] = {};
    const uint16_t one = uint16_t(pixel);
    tarsic4::frameToRgb(&one, 1, rgb);
    QCOMPARE(qRgb(rgb[0], rgb[1], rgb[2]), colour);
    QCOMPARE(tarsic4::frameImage(&one, 1, 1).pixel(0, 0), colour);
}

// Pixel (x, y) of a w x h frame is element y * w + x, and so byte 3 (y * w + x) of its colours.
void PixelsTest::frameInRowOrder()
{
    constexpr int w = 5, h = 3;
    std::vector<uint16_t> frame(w * h);
    for (int i = 0; i < w * h; ++i)
        frame[size_t(i)] = uint16_t(i * 4099);
    std::vector<uint8_t> rgb(3 * w * h + 1, 0xAA);
    tarsic4::frameToRgb(frame.data(), frame.size(), rgb.data());
    QCOMPARE(rgb.back(), uint8_t(0xAA)); // nothing past the end
    const QImage image = tarsic4::frameImage(frame.data(), w, h);
    QCOMPARE(image.size(), QSize(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = &rgb[size_t(3 * (y * w + x))];
            QCOMPARE(image.pixel(x, y), qRgb(c[0], c[1], c[2]));
            const tarsic4::Rgb expected = tarsic4::rgbOf(frame[size_t(y * w + x)]);
            QCOMPARE(qRgb(c[0], c[1], c[2]), qRgb(expected.red, expected.green, expected.blue));
        }
    }
}

// A frame shown while it arrives: only the columns asked for change.
void PixelsTest::frameImageColumns()
{
    constexpr int w = 6, h = 4;
    const std::vector<uint16_t> white(w * h, 0xFFFF);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    tarsic4::convertFrameColumns(white.data(), 2, 4, image);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            QCOMPARE(image.pixel(x, y), x >= 2 && x < 4 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
}

void PixelsTest::frameSizes()
{
    const int widths[] = {640, 320, 160, 80};
    const int heights[] = {480, 240, 120, 60};
    for (int code = 0; code < 4; ++code) {
        QCOMPARE(tarsic4::frameWidth(code), widths[code]);
        QCOMPARE(tarsic4::frameHeight(code), heights[code]);
    }
}

// Byte 0x80 at the start of a row is that row's first pixel; the last bit of a row's last
// byte its last pixel.
void PixelsTest::bitmapPixels()
{
    const QList<QPoint> tracked{{0, 0}, {0, 7}, {9, 1}, {79, 59}, {40, 30}};
    const Tarsic4_image_data_t bitmap = bitmapWith(tracked);
    QCOMPARE(bitmap.pixels[70], uint8_t(0x80));
    std::vector<uint8_t> mask(80 * 60 + 1, 0xAA);
    tarsic4::bitmapToMask(bitmap, mask.data());
    QCOMPARE(mask.back(), uint8_t(0xAA));
    std::vector<uint8_t> rgb(80 * 60 * 3);
    tarsic4::bitmapToRgb(bitmap, rgb.data(), {0, 0, 255}, {10, 20, 30});
    const QRgb clear = qRgba(0, 0, 0, 0);
    const QImage image = tarsic4::bitmapImage(bitmap, QColor(Qt::blue).rgb(), clear);
    QCOMPARE(image.size(), QSize(80, 60));
    QVERIFY(image.hasAlphaChannel());
    QVERIFY(!tarsic4::bitmapImage(bitmap).hasAlphaChannel()); // white on black
    QCOMPARE(tarsic4::bitmapImage(bitmap).pixel(79, 59), qRgb(255, 255, 255));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const bool expected = tracked.contains(QPoint(x, y));
            const QByteArray where = QByteArray::number(x) + "," + QByteArray::number(y);
            QVERIFY2(tarsic4::isTracked(bitmap, x, y) == expected, where);
            QVERIFY2(mask[size_t(y * 80 + x)] == (expected ? 1 : 0), where);
            const uint8_t* c = &rgb[size_t(3 * (y * 80 + x))];
            QVERIFY2(qRgb(c[0], c[1], c[2]) == (expected ? qRgb(0, 0, 255) : qRgb(10, 20, 30)), where);
            QVERIFY2(image.pixel(x, y) == (expected ? QColor(Qt::blue).rgb() : clear), where);
        }
    }
    // The camera's own helper reads the same bits.
    Tarsic4_image_data_t copy = bitmap;
    QCOMPARE(Tarsic4::getPixel(&copy, 59, 79), 1);
    QCOMPARE(Tarsic4::getPixel(&copy, 59, 78), 0);
}

QTEST_GUILESS_MAIN(PixelsTest)
#include "tst_pixels.moc"
