// A colour plane as it is painted: the colour of each point is its two channels' values,
// dimmed, with the first across and the second upwards, for every pair the editor shows and
// for two planes of one pair.
#include "colour/colourplane.h"
#include "testsupport.h"

#include <QTest>

#include <memory>

class ColourPlaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void paintsItsChannels_data();
    void paintsItsChannels();
};

void ColourPlaneTest::paintsItsChannels_data()
{
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("upwards");
    QTest::addColumn<int>("acrossValue");
    QTest::addColumn<int>("upwardsValue");
    QTest::addColumn<QRgb>("colour");
    using C = ColourPlane;
    // Values whose neighbours dim to the same colour, so a pixel's rounding does not matter.
    QTest::newRow("red across, green up") << int(C::Red) << int(C::Green) << 201 << 41 << qRgb(80, 16, 0);
    QTest::newRow("green across, blue up") << int(C::Green) << int(C::Blue) << 101 << 251 << qRgb(0, 40, 100);
    QTest::newRow("blue across, red up") << int(C::Blue) << int(C::Red) << 21 << 161 << qRgb(64, 0, 8);
    QTest::newRow("bottom right") << int(C::Red) << int(C::Green) << 251 << 1 << qRgb(100, 0, 0);
}

void ColourPlaneTest::paintsItsChannels()
{
    QFETCH(int, across);
    QFETCH(int, upwards);
    QFETCH(int, acrossValue);
    QFETCH(int, upwardsValue);
    QFETCH(QRgb, colour);
    // Two planes of the pair: the second paints what the first does.
    for (int i = 0; i < 2; ++i) {
        auto plane = std::make_unique<ColourPlane>(ColourPlane::Channel(across), ColourPlane::Channel(upwards));
        plane->resize(400, 300);
        // The bounds' rectangle in the far corner, away from the points looked at.
        plane->setSpans({0, 7}, {0, 7});
        const QImage painted = plane->grab().toImage();
        // The middle of the value's cell on screen.
        const QPointF at = plane->pointOf(acrossValue + 0.5, upwardsValue + 0.5);
        QCOMPARE(QColor(painted.pixel(at.toPoint())).rgb(), colour);
    }
}

QTEST_MAIN(ColourPlaneTest)
#include "tst_colourplane.moc"
