#include "viewing/bitmaplayer.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTest>

// The tracking bitmap over a 640 x 480 frame draws only the cells a repaint exposes: what
// it draws there must be what a whole repaint draws, hatching included.
class BitmapLayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void partLooksLikeTheWhole_data();
    void partLooksLikeTheWhole();
};

namespace {

constexpr int Stretch = 8; // 80 x 60 cells over 640 x 480 pixels

// Runs of every length, starting at every offset, and empty rows between.
Tarsic4_image_data_t mixedBitmap()
{
    Tarsic4_image_data_t bitmap{};
    for (int y = 0; y < 60; ++y) {
        if (y % 7 == 3)
            continue;
        for (int x = 0; x < 80; ++x) {
            const bool tracked = (x * 5 + y * 3) % 11 < 6 || (x > 20 && x < 50 && y % 2 == 0);
            if (tracked)
                bitmap.pixels[y * 10 + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return bitmap;
}

// The layer painted as the view paints it: scaled over the frame, clipped to `device`, told
// that `exposed` (its own coordinates) needs drawing.
QImage painted(BitmapLayer& layer, const QRect& device, const QRectF& exposed)
{
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setClipRect(device);
    painter.scale(Stretch, Stretch);
    QStyleOptionGraphicsItem option;
    option.exposedRect = exposed;
    layer.paint(&painter, &option, nullptr);
    return image;
}

} // namespace

void BitmapLayerTest::partLooksLikeTheWhole_data()
{
    QTest::addColumn<QRect>("device");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<int>("shownColumns");
    // A refresh's worth of new columns, between cell edges, cutting runs on both sides.
    QTest::newRow("new columns") << QRect(84, 0, 24, 480) << true << 80;
    QTest::newRow("first columns") << QRect(0, 0, 3, 480) << true << 80;
    QTest::newRow("last columns") << QRect(630, 0, 10, 480) << false << 80;
    QTest::newRow("a few rows") << QRect(0, 101, 640, 13) << false << 80;
    QTest::newRow("a small box") << QRect(205, 77, 41, 30) << false << 80;
    // Over a frame stopped early: nothing beyond the columns that came, even when exposed.
    QTest::newRow("past the columns that came") << QRect(150, 0, 100, 480) << false << 25;
}

void BitmapLayerTest::partLooksLikeTheWhole()
{
    QFETCH(QRect, device);
    QFETCH(bool, stale);
    QFETCH(int, shownColumns);
    BitmapLayer layer;
    layer.setBitmap(mixedBitmap(), Qt::yellow);
    layer.setStale(stale);
    layer.setShownColumns(shownColumns);
    const QRectF exposed(QPointF(device.topLeft()) / Stretch, QSizeF(device.size()) / Stretch);

    const QImage whole = painted(layer, QRect(0, 0, 640, 480), layer.boundingRect());
    const QImage part = painted(layer, device, exposed);
    int marked = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const QRgb got = part.pixel(x, y);
            const QRgb want = device.contains(x, y) ? whole.pixel(x, y) : qRgba(0, 0, 0, 0);
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4").arg(x).arg(y).arg(got, 8, 16).arg(want, 8, 16)));
            marked += qAlpha(got) > 0;
        }
    }
    // The cases show something, except past the columns that came.
    QCOMPARE(marked > 0, device.left() < shownColumns * Stretch);
}

QTEST_MAIN(BitmapLayerTest)
#include "tst_bitmaplayer.moc"
