// The scene and the sensor: what a pixel shows under each setting, and the registers.
#include "camerabench.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace sim;

// Lets the data tables carry an Rgb column that QFETCH reads back. The macro has to stand outside
// any namespace, hence the qualified name.
Q_DECLARE_METATYPE(sim::Rgb)

namespace {

const Rgb Grey{100, 100, 100};
// Three different channels, so a swapped pair or a clipped channel shows. The expected colours in
// the tables are worked out by hand from these numbers and must change with them.
const Rgb Red{200, 40, 60};

// A red box 80 sensor pixels wide around (160, 120) on a flat grey.
Scene boxScene()
{
    Scene scene(Grey);
    Scene::Object box;
    box.shape = Scene::Shape::Box;
    box.colour = Red;
    // Half the width: the box covers about 120 to 200 across and 80 to 160 down.
    box.size = 40;
    box.path.centreX = 160;
    box.path.centreY = 120;
    scene.addObject(box);
    return scene;
}

} // namespace

namespace sim {
QString describe(const Rgb& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b);
}

// For QCOMPARE, which frees the text.
char* toString(const Rgb& c)
{
    // QTest finds this overload through the namespace of its argument, so it has to stay in sim
    // beside Rgb. The text must be a fresh allocation, which QTest::toString makes.
    return QTest::toString(describe(c));
}
} // namespace sim

// Tests that need a camera build a local Bench, send it command text ending in \r, and then check
// the captured picture or the reply. Nothing is shared, so no setting carries over from one row to
// the next.
class TestSimScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before every test function and every data row. It has to be repeated each
    // time because the setting lapses when a test function ends; the pattern matches any text, so
    // any warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void pixelUnderSettings_data();
    void pixelUnderSettings();
    void automaticControls_data();
    void automaticControls();
    void objectMask_data();
    void objectMask();
    void registersReadBack();
    void rgb565RoundTrip();
    void standardSceneMoves();
    void sensorNoise();
    void rejectsValuesOutOfRange_data();
    void rejectsValuesOutOfRange();
};

void TestSimScene::pixelUnderSettings_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<int>("sx");
    QTest::addColumn<int>("sy");
    QTest::addColumn<Rgb>("expected");

    QTest::newRow("object") << QByteArray() << 160 << 120 << Red;
    QTest::newRow("background") << QByteArray() << 500 << 400 << Grey;
    QTest::newRow("mirror: the object is gone from its place") << QByteArray("HM 1\r") << 160 << 120 << Grey;
    // The picture is 640 wide, so column 160 lands on 639 - 160 = 479. Flipping works alike on 480
    // rows: 479 - 120 = 359.
    QTest::newRow("mirror: and on the other side") << QByteArray("HM 1\r") << 479 << 120 << Red;
    QTest::newRow("flip") << QByteArray("VF 1\r") << 160 << 359 << Red;
    QTest::newRow("mirror and flip") << QByteArray("HM 1\rVF 1\r") << 479 << 359 << Red;
    QTest::newRow("brightness") << QByteArray("CB 20\r") << 160 << 120 << Rgb{220, 60, 80};
    // Brightness is added to each channel and held to 0..255: 200 + 100 gives 255, while 40 and 60
    // become 140 and 160.
    QTest::newRow("brightness clips") << QByteArray("CB 100\r") << 160 << 120 << Rgb{255, 140, 160};
    QTest::newRow("darker") << QByteArray("CB -127\r") << 160 << 120 << Rgb{73, 0, 0};
    // Contrast scales the distance from 128, here by 1 + 16/32 = 1.5: 200 gives 128 + 108 = 236,
    // 40 gives -4 and is held at 0, 60 gives 26. At -31 the factor is 1/32, which leaves hardly
    // more than grey.
    QTest::newRow("contrast up") << QByteArray("CC 16\r") << 160 << 120 << Rgb{236, 0, 26};
    QTest::newRow("contrast down") << QByteArray("CC -31\r") << 160 << 120 << Rgb{130, 125, 126};
    // The weighted brightness: 0.299 x 200 + 0.587 x 40 + 0.114 x 60 is about 90.
    QTest::newRow("black and white") << QByteArray("BW 1\r") << 160 << 120 << Rgb{90, 90, 90};
    QTest::newRow("negative") << QByteArray("NG 1\r") << 160 << 120 << Rgb{55, 215, 195};
    QTest::newRow("black and white negative") << QByteArray("BW 1\rNG 1\r") << 160 << 120 << Rgb{165, 165, 165};
    QTest::newRow("effects off again") << QByteArray("BW 1\rNG 1\rBW 0\rNG 0\r") << 160 << 120 << Red;
    QTest::newRow("colour bars: first") << QByteArray("TM 1\r") << 0 << 0 << Rgb{255, 255, 255};
    // Eight bars of 80 pixels each: column 100 is in the second, and column 330 further down is in
    // the fifth.
    QTest::newRow("colour bars: second") << QByteArray("TM 1\r") << 100 << 300 << Rgb{255, 255, 0};
    QTest::newRow("colour bars: last") << QByteArray("TM 1\r") << 639 << 479 << Rgb{0, 0, 0};
    QTest::newRow("colour bars ignore the effects") << QByteArray("TM 1\rNG 1\rCB 50\r") << 330 << 5 << Rgb{255, 0, 255};
    QTest::newRow("brightness register") << QByteArray("CW 85 10 255\r") << 160 << 120 << Rgb{210, 50, 70};
    // Register 30 holds mirror in bit 0 and flip in bit 1. The mask 1 lets only bit 0 of the 255
    // through, so the object moves sideways but stays in row 120.
    QTest::newRow("mirror bit under a mask") << QByteArray("CW 30 255 1\r") << 479 << 120 << Red;
    // Column 115 lies just left of the unturned box, so red there shows that the view moved. Row
    // 199 does the same for tilt, below the box's lower edge.
    QTest::newRow("pan turns the view") << QByteArray("SS 0 1 1600\r") << 115 << 120 << Red;
    QTest::newRow("tilt turns the view") << QByteArray("SS 1 1 1400\r") << 160 << 160 + 39 << Red;
}

void TestSimScene::pixelUnderSettings()
{
    QFETCH(QByteArray, commands);
    QFETCH(int, sx);
    QFETCH(int, sy);
    QFETCH(Rgb, expected);
    Bench bench;
    bench.camera.scene() = boxScene();
    const QByteArray replies = bench.send(commands);
    // One acknowledgement per \r sent, and an empty reply for no commands. Without this check a
    // refused command could pass wherever the expected colour is the unchanged one.
    QCOMPARE(replies, QByteArray("ACK\r:").repeated(commands.count('\r')));
    QCOMPARE(bench.camera.capture().sensorPixel(sx, sy), expected);
}

void TestSimScene::automaticControls_data()
{
    // The gain register counts 16 as a factor of 1, so 32 doubles and cancels the half light. The
    // red gain counts 64 as 1, and 64 / 1.25 is about 51, which cancels the red tint.
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<Rgb>("expected");
    QTest::addColumn<int>("gainRegister");
    QTest::addColumn<int>("redGainRegister");

    // Dim light (half) of a warm tint (red 1.25, blue 0.8).
    QTest::newRow("both on: the light is cancelled") << QByteArray() << Red << 32 << 51;
    QTest::newRow("gain off: dim") << QByteArray("AG 0\r") << Rgb{100, 20, 30} << 16 << 51;
    QTest::newRow("white balance off: warm") << QByteArray("AW 0\r") << Rgb{250, 40, 48} << 32 << 64;
    // Nothing is corrected: red is 200 x 0.5 x 1.25 = 125, green 40 x 0.5 = 20, blue 60 x 0.5 x
    // 0.8 = 24.
    QTest::newRow("both off") << QByteArray("AG 0\rAW 0\r") << Rgb{125, 20, 24} << 16 << 64;
    QTest::newRow("manual gain doubled") << QByteArray("AG 0\rCW 0 32 255\r") << Red << 32 << 51;
    QTest::newRow("on again") << QByteArray("AG 0\rAW 0\rAG 1\rAW 1\r") << Red << 32 << 51;
}

void TestSimScene::automaticControls()
{
    QFETCH(QByteArray, commands);
    QFETCH(Rgb, expected);
    QFETCH(int, gainRegister);
    QFETCH(int, redGainRegister);
    Bench bench;
    bench.camera.scene() = boxScene();
    bench.camera.scene().setLight(0.5, 0, 0, {1.25, 1.0, 0.8});
    bench.send(commands);
    QCOMPARE(bench.camera.capture().sensorPixel(160, 120), expected);
    QCOMPARE(bench.send("CR 0\r"), "ACK\r" + QByteArray::number(gainRegister) + "\r:");
    QCOMPARE(bench.send("CR 2\r"), "ACK\r" + QByteArray::number(redGainRegister) + "\r:");
}

void TestSimScene::objectMask_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::newRow("straight") << QByteArray();
    QTest::newRow("mirror and flip") << QByteArray("HM 1\rVF 1\r");
    QTest::newRow("pan and tilt") << QByteArray("SS 0 1 1600\rSS 1 1 1400\r");
    QTest::newRow("negative") << QByteArray("NG 1\r");
}

// The mask marks exactly the pixels that show the object, wherever the settings put it, and
// the frontmost of two overlapping objects.
void TestSimScene::objectMask()
{
    QFETCH(QByteArray, commands);
    Bench bench;
    Scene scene = boxScene();
    Scene::Object front;
    front.shape = Scene::Shape::Disc;
    // Must differ from both Red and Grey, because the test tells the objects apart by exact
    // colour.
    front.colour = {20, 30, 200};
    front.size = 20;
    // Centred on the right edge of the box, so the two overlap. The disc is added last, which puts
    // it in front and gives it index 1.
    front.path.centreX = 200;
    front.path.centreY = 120;
    scene.addObject(front);
    bench.camera.scene() = scene;
    bench.send(commands);
    const Picture picture = bench.camera.capture();
    Bench plain;
    plain.camera.scene() = scene;
    // The reference picture must keep the true colours: a negative turns Red into (55, 215, 195),
    // which would match no object. replace() edits commands in place, so this has to follow the
    // first bench's send.
    plain.send(commands.replace("NG 1\r", ""));
    const Picture colours = plain.camera.capture();
    int seen[2] = {};
    // Every second row and column is enough, and keeps the comparison of two whole pictures short.
    for (int sy = 0; sy < Picture::Height; sy += 2) {
        for (int sx = 0; sx < Picture::Width; sx += 2) {
            const Rgb c = colours.sensorPixel(sx, sy);
            const int expected = c == Red ? 0 : c == front.colour ? 1 : -1;
            QCOMPARE(picture.objectAt(sx, sy), expected);
            if (expected >= 0)
                ++seen[expected];
        }
    }
    // Guards against a pass with nothing to see: if both objects were out of view, each comparison
    // would be -1 against -1.
    QVERIFY(seen[0] > 0 && seen[1] > 0);
    // Colour bars show no object.
    bench.send("TM 1\r");
    QCOMPARE(bench.camera.capture().objectAt(160, 120), -1);
}

void TestSimScene::registersReadBack()
{
    Bench bench;
    const auto read = [&](int reg) { return bench.send("CR " + QByteArray::number(reg) + "\r"); };
    QCOMPARE(read(10), QByteArray("ACK\r84\r:")); // product id
    // The register is read-only: the write leaves 84 in place.
    bench.send("CW 10 0 255\r");
    QCOMPARE(read(10), QByteArray("ACK\r84\r:"));
    bench.send("CB -5\r");
    // Negative brightness is kept as a two's complement byte: 256 - 5 = 251.
    QCOMPARE(read(0x55), QByteArray("ACK\r251\r:"));
    bench.send("HM 1\rVF 1\r");
    QCOMPARE(read(0x1E), QByteArray("ACK\r3\r:"));
    bench.send("CW 30 0 1\r"); // mirror off, flip kept
    QCOMPARE(read(0x1E), QByteArray("ACK\r2\r:"));
    bench.send("CW 200 171 15\r");
    // Only the bits under the mask are written: 171 is 0xAB, and with 0x0F that leaves 0x0B, or
    // 11.
    QCOMPARE(read(200), QByteArray("ACK\r11\r:"));
    // A reset brings back the power-up values.
    bench.send("RS\r");
    QCOMPARE(read(0x1E), QByteArray("ACK\r0\r:"));
    QCOMPARE(read(200), QByteArray("ACK\r0\r:"));
    // Not every power-up value is zero, so a reset that merely cleared the registers would fail
    // here.
    QCOMPARE(read(0x13), QByteArray("ACK\r3\r:"));
}

void TestSimScene::rgb565RoundTrip()
{
    QCOMPARE(toRgb565({255, 255, 255}), quint16(0xffff));
    QCOMPARE(toRgb565({255, 0, 0}), quint16(0xf800));
    QCOMPARE(toRgb565({0, 255, 0}), quint16(0x07e0));
    QCOMPARE(fromRgb565(0x001f), (Rgb{0, 0, 255}));
    // Five, six and five bits survive, and the top bits are repeated below them on the way back.
    // Red 200 becomes 25, then 25 x 8 + 6 = 206; green 40 becomes 10 and returns as 40; blue 60
    // becomes 7, then 57.
    QCOMPARE(fromRgb565(toRgb565(Red)), (Rgb{206, 40, 57}));
}

void TestSimScene::sensorNoise()
{
    Scene scene({100, 100, 100});
    scene.setNoise(2);
    const SensorRegisters registers;
    const Picture one(scene, 0, registers, 0, 0, 1);
    // Only the last argument differs from the picture before; it selects the noise.
    const Picture next(scene, 0, registers, 0, 0, 2);
    QSet<int> values;
    int changed = 0;
    for (int x = 0; x < Picture::Width; ++x) {
        for (int c = 0; c < 3; ++c) {
            const int v = one.sensorPixel(x, 100)[c];
            QVERIFY2(std::abs(v - 100) <= 2, qPrintable(QString::number(v)));
            values.insert(v);
            changed += v != next.sensorPixel(x, 100)[c];
        }
    }
    // With noise 2 the values run from 98 to 102, and all five must turn up among the 1920 samples
    // of the row.
    QCOMPARE(values.size(), 5);
    // More than a third of the samples must differ between the two pictures.
    QVERIFY(changed > Picture::Width); // anew each frame
    // Without noise the flat scene is flat.
    scene.setNoise(0);
    QCOMPARE(Picture(scene, 0, registers, 0, 0, 1).sensorPixel(17, 3), (Rgb{100, 100, 100}));
}

void TestSimScene::standardSceneMoves()
{
    Bench bench;
    // The red ball is the last object in the list. Its place is looked up at the camera's scene
    // time, so it follows bench.now until the scene is held.
    const auto redAt = [&] { return bench.camera.scene().placedAt(bench.camera.sceneTime()).last(); };
    // Slowly: a few pixels a second, so it takes about a minute across the picture, and no
    // object rushes anywhere on its path.
    const Scene& scene = bench.camera.scene();
    // Ten minutes in steps of one second; times are in milliseconds. The objects keep their order
    // between calls, so the same index is the same object.
    for (qint64 t = 0; t < 600000; t += 1000) {
        const QList<Scene::Placed> from = scene.placedAt(t), to = scene.placedAt(t + 1000);
        for (qsizetype i = 0; i < from.size(); ++i) {
            const double moved = std::hypot(to[i].x - from[i].x, to[i].y - from[i].y);
            QVERIFY2(moved < 12, qPrintable(QStringLiteral("object %1: %2 pixels at %3 s").arg(i).arg(moved).arg(t / 1000)));
        }
    }
    const Scene::Placed first = redAt();
    bench.now += 1000;
    const double inASecond = std::hypot(redAt().x - first.x, redAt().y - first.y);
    QVERIFY2(inASecond > 2 && inASecond < 12, qPrintable(QString::number(inASecond)));
    bench.now += 29000;
    const Scene::Placed later = redAt();
    QVERIFY(std::hypot(later.x - first.x, later.y - first.y) > 100);
    // What the sensor sees follows: the red ball's centre is red.
    const Picture picture = bench.camera.capture();
    // With no pan, tilt, mirror or flip set, scene coordinates are sensor coordinates.
    const Rgb centre = picture.sensorPixel(int(later.x), int(later.y));
    QVERIFY2(centre.r > 150 && centre.g < 80 && centre.b < 80, qPrintable(describe(centre)));

    // Still: the same picture, noise and all, whenever it is taken.
    CameraOptions stillOptions;
    stillOptions.still = true;
    Bench still(stillOptions);
    const Picture before = still.camera.capture();
    // A minute is far more than the scene needs to move visibly, so equal pixels mean that both
    // motion and noise stand still.
    still.now += 60000;
    const Picture after = still.camera.capture();
    for (int x = 0; x < Picture::Width; x += 7)
        QCOMPARE(after.sensorPixel(x, 200), before.sensorPixel(x, 200));

    // Holding pins the scene time whatever the clock does. The clock must move before the release,
    // so that the ball has somewhere else to be.
    bench.camera.holdScene(12345);
    const Scene::Placed held = redAt();
    bench.now += 3000;
    QCOMPARE(redAt().x, held.x);
    bench.camera.releaseScene();
    QVERIFY(redAt().x != held.x);
}

void TestSimScene::rejectsValuesOutOfRange_data()
{
    // The numbers lie outside what the camera accepts: brightness ends at 127, contrast at 31, and
    // registers and their values at 255. A register write needs all three numbers: register, value
    // and mask.
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("brightness 128") << QByteArray("CB 128\r");
    QTest::newRow("brightness -300") << QByteArray("CB -300\r");
    QTest::newRow("contrast 32") << QByteArray("CC 32\r");
    QTest::newRow("flag 2") << QByteArray("HM 2\r");
    QTest::newRow("flag missing") << QByteArray("AG\r");
    QTest::newRow("register 256") << QByteArray("CR 256\r");
    QTest::newRow("write without mask") << QByteArray("CW 1 2\r");
    QTest::newRow("value 256") << QByteArray("CW 1 256 255\r");
}

void TestSimScene::rejectsValuesOutOfRange()
{
    QFETCH(QByteArray, command);
    Bench bench;
    QCOMPARE(bench.send(command), QByteArray("NCK\r:"));
    // A refused value must leave no trace: brightness is still at its power-up 0, neither clipped
    // nor wrapped into range.
    QCOMPARE(bench.camera.registers().read(SensorRegisters::Brightness), 0);
}

// Runs on a QCoreApplication, so no display is needed. The moc include must follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSimScene)
#include "tst_simscene.moc"
