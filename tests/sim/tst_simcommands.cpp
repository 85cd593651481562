// The command set as the host sees it on the line: frames, bitmaps, streams and their
// modes, servos, pins, button, LED and the card.
#include "camerabench.h"
#include "simerrors.h"

#include <QRegularExpression>
#include <QTest>

using namespace sim;

namespace {

// A red box of 20 x 20 tracking pixels at (30 ... 49, 20 ... 39) on grey; see tst_simtracking.
Scene boxScene(double centreX = 160, double centreY = 120)
{
    // The grey's red of 100 lies below the 150 ... 255 that the tests ask for, so the background
    // is never tracked.
    Scene scene({100, 100, 100});
    Scene::Object box;
    box.shape = Scene::Shape::Box;
    box.colour = {200, 40, 60};
    // The distance from the centre to each side in sensor pixels. Around 160 the box covers 120
    // ... 199, and at four sensor pixels to a tracking pixel that is 30 ... 49.
    box.size = 40;
    box.path.centreX = centreX;
    box.path.centreY = centreY;
    scene.addObject(box);
    return scene;
}

// Middle, corners, count and a last value of 255. The middle of 30 ... 49 is 39.5 and is cut to
// 39, that of 20 ... 39 gives 29, and 20 x 20 pixels make 400.
const QByteArray RedBox("T 39 29 30 20 49 39 400 255\r");

// The whole answer to a command that succeeds with nothing to tell: the acknowledgement and the
// prompt.
QByteArray done()
{
    return "ACK\r:";
}

QByteArray answer(const QByteArray& line)
{
    return "ACK\r" + line + "\r:";
}

// A card error still follows an ACK, since the command itself was understood. NCK is for commands
// refused by their form or their values.
QByteArray report(int code)
{
    return "ACK\r" + errorLine(code) + "\r:";
}

// The numbers of a packet line such as "T 1 2 3\r".
QList<int> numbers(const QByteArray& line)
{
    QList<int> values;
    const QList<QByteArray> words = line.trimmed().split(' ');
    // Starts at 1 to pass over the packet's letter.
    for (qsizetype i = 1; i < words.size(); ++i)
        values.append(words[i].toInt());
    return values;
}

} // namespace

// The tests talk to a camera through a Bench. send() hands over input and returns what came back,
// which suits commands that end with a prompt. An endless stream is started with receive() and
// read with pull(n), whose first piece is the ACK; a zero byte then stops it, so that the next
// command is answered from the prompt.
class TestSimCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void frames_data();
    void frames();
    void bitmap();
    void trackingStream();
    void streamModes_data();
    void streamModes();
    void streamStopsOnInput();
    void boundsAndWindow();
    void trackWindow();
    void rejected_data();
    void rejected();
    void servosAndAutomaticPan();
    void pins();
    void button();
    void led();
    void disk();
    void diskWithoutCard();
    void dumps();
};

// Crosses four firmware numbers with four size codes, 16 rows. The column header has a blank after
// the colon from 102 on and none before.
void TestSimCommands::frames_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<QByteArray>("header");
    for (int firmware : {100, 101, 102, 103}) {
        const QByteArray header = firmware <= 101 ? "DAT:" : "DAT: ";
        for (int code : {0, 1, 2, 3}) {
            const QByteArray name = QByteArray::number(firmware) + " at " + QByteArray::number(code);
            // The vertical code runs against the horizontal one, 0 with 3 up to 3 with 0, so
            // mixing up the two axes shows in each row.
            QTest::newRow(name.constData()) << firmware << code << 3 - code << header;
        }
    }
}

// Works out the place of each byte from the sizes. Splitting at '\r' would not do, because pixel
// bytes can have that value too.
void TestSimCommands::frames()
{
    QFETCH(int, firmware);
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(QByteArray, header);
    CameraOptions options;
    options.firmware = firmware;
    Bench bench(options);
    bench.camera.scene() = boxScene();
    // Taken straight from the camera as the reference. The scene does not move, so the frame sent
    // afterwards must show the same pixels.
    const Picture picture = bench.camera.capture();
    const QByteArray out = bench.send("SF " + QByteArray::number(h) + ' ' + QByteArray::number(v) + "\r");

    // Each step of the code halves the size: 640, 320, 160, 80 across and 480 down to 60.
    const int width = 640 >> h;
    const int height = 480 >> v;
    // A frame goes out column by column: header, two bytes a pixel, '\r'. With h = 0, v = 3 and
    // the five-byte header that is 5 + 120 + 1 = 126, and the whole answer has 4 + 640 * 126 + 1 =
    // 80645 bytes.
    const qsizetype column = header.size() + 2 * height + 1;
    QCOMPARE(out.size(), 4 + width * column + 1);
    QVERIFY(out.startsWith("ACK\r"));
    QVERIFY(out.endsWith(':'));
    for (int x = 0; x < width; ++x) {
        const QByteArray c = out.mid(4 + x * column, column);
        QVERIFY(c.startsWith(header));
        QVERIFY(c.endsWith('\r'));
        // Pixels low byte first, top to bottom.
        for (int y : {0, height / 2, height - 1}) {
            // The casts to uchar keep a byte above 0x7f from being sign-extended and spoiling the
            // other half of the pixel.
            const quint16 p = quint16(uchar(c[header.size() + 2 * y]) | (uchar(c[header.size() + 2 * y + 1]) << 8));
            QCOMPARE(p, toRgb565(picture.pixel(x, y, h, v)));
        }
    }
}

// The bitmap has 80 columns and 60 rows, one bit for two by two tracking pixels, in 10 bytes a
// row. The box at 30 ... 49, 20 ... 39 thus becomes columns 15 ... 24 and rows 10 ... 19.
void TestSimCommands::bitmap()
{
    Bench bench;
    bench.camera.scene() = boxScene();
    // SB takes no bounds of its own and uses those the camera holds, so they are set first.
    bench.send("ST 150 255 0 80 0 100\r");
    const QByteArray out = bench.send("SB\r");
    QCOMPARE(out.size(), 4 + 600 + 2);
    QVERIFY(out.startsWith("ACK\r") && out.endsWith("\r:"));
    const QByteArray bits = out.mid(4, 600);
    QCOMPARE(bits.count('\0'), 600 - 10 * 3); // ten rows of ten pixels over three bytes
    // The leftmost column is the highest bit. Column 15 is 15 / 8 = 1, rest 7, the lowest bit of
    // byte 1; column 24 starts byte 3 and so gives 0x80.
    QCOMPARE(uchar(bits[10 * 10 + 1]), uchar(0x01)); // row 10: column 15 is bit 0 of byte 1
    QCOMPARE(uchar(bits[10 * 10 + 2]), uchar(0xff)); // columns 16 ... 23
    QCOMPARE(uchar(bits[10 * 10 + 3]), uchar(0x80)); // column 24
}

void TestSimCommands::trackingStream()
{
    Bench bench;
    bench.camera.scene() = boxScene();
    // The bounds take in the box's 200, 40, 60 and leave out the grey.
    bench.camera.receive("TC 150 255 0 80 0 100\r", true);
    const QList<QByteArray> pieces = bench.pull(4);
    QCOMPARE(pieces, (QList<QByteArray>{"ACK\r", RedBox, RedBox, RedBox}));
    // A packet a frame.
    QCOMPARE(bench.camera.msUntilOutput(), Camera::FrameIntervalMs);
    // TC with bounds keeps them.
    bench.send(QByteArray(1, '\0'));
    QCOMPARE(bench.send("GT\r"), answer("150 255 0 80 0 100"));
    // And TC without bounds tracks with those it holds.
    bench.camera.receive("TC\r", true);
    QCOMPARE(bench.pull(2), (QList<QByteArray>{"ACK\r", RedBox}));

    // Fast streams: the next packet whenever the line is free, with no time passing.
    sim::CameraOptions fast;
    // The same stream without the wait for the next frame. The bench's clock must stand still over
    // three packets, and the next one must be due at once.
    fast.fastStreams = true;
    Bench quick(fast);
    quick.camera.scene() = boxScene();
    quick.camera.receive("TC 150 255 0 80 0 100\r", true);
    const qint64 started = quick.now;
    QCOMPARE(quick.pull(4), (QList<QByteArray>{"ACK\r", RedBox, RedBox, RedBox}));
    QCOMPARE(quick.now, started);
    QCOMPARE(quick.camera.msUntilOutput(), 0);
}

// Each row sets the modes, starts a stream and names the packets by their first letters. Line mode
// puts an F after each T or S, switching mode takes T and S in turn beginning with the command's
// own kind, and poll mode ends after one packet, together with its F if line mode is on.
void TestSimCommands::streamModes_data()
{
    QTest::addColumn<QByteArray>("modes");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("kinds"); // the first letters of the packets in order
    QTest::addColumn<bool>("ends");        // poll mode: the stream ends with the prompt

    QTest::newRow("colour tracking") << QByteArray() << QByteArray("TC") << QByteArray("TTTT") << false;
    QTest::newRow("line mode") << QByteArray("LM 1\r") << QByteArray("TC") << QByteArray("TFTF") << false;
    QTest::newRow("switching mode") << QByteArray("SM 1\r") << QByteArray("TC") << QByteArray("TSTS") << false;
    QTest::newRow("switching, starting with the mean") << QByteArray("SM 1\r") << QByteArray("GM")
                                                       << QByteArray("STST") << false;
    QTest::newRow("switching and line") << QByteArray("SM 1\rLM 1\r") << QByteArray("TC")
                                        << QByteArray("TFSFTF") << false;
    // Switching goes between T and S packets; a histogram stream stays as it is.
    QTest::newRow("histograms do not switch") << QByteArray("SM 1\r") << QByteArray("GH 0 2")
                                              << QByteArray("HHH") << false;
    QTest::newRow("poll") << QByteArray("PM 1\r") << QByteArray("TC") << QByteArray("T:") << true;
    QTest::newRow("poll and line") << QByteArray("PM 1\rLM 1\r") << QByteArray("GM") << QByteArray("SF:") << true;
    QTest::newRow("poll mean") << QByteArray("PM 1\r") << QByteArray("GM") << QByteArray("S:") << true;
}

// Steps through the output packet by packet, noting each first letter and checking the packet's
// form on the way.
void TestSimCommands::streamModes()
{
    QFETCH(QByteArray, modes);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, kinds);
    QFETCH(bool, ends);
    Bench bench;
    bench.camera.scene() = boxScene();
    // May be empty or hold several commands; their answers are not looked at.
    bench.send(modes);
    bench.camera.receive(command + "\r", true);
    QByteArray out;
    if (ends)
        out = bench.drain();
    else
        out = bench.pull(1 + kinds.size()).join();
    QVERIFY(out.startsWith("ACK\r"));
    QByteArray seen;
    qsizetype i = 4;
    while (i < out.size() && seen.size() < kinds.size()) {
        seen += out[i];
        // The prompt has been added to "seen" already, as the expected letters include it. Leaving
        // here keeps i on it for the check at the end.
        if (out[i] == ':')
            break;
        if (out[i] == 'F') {
            QCOMPARE(out.mid(i, 2), QByteArray("F "));
            QCOMPARE(out[i + 602], '\r');
            // "F ", 600 bytes of bits and '\r' make 603. The packet is passed over by its length,
            // because a '\r' may also occur among the bits.
            i += 603;
            continue;
        }
        const qsizetype end = out.indexOf('\r', i);
        const QByteArray line = out.mid(i, end - i);
        // GH 0 2 asks for 2 to the power 2 bins, hence four numbers. A T packet has 8 and an S
        // packet 12.
        if (out[i] == 'H')
            QCOMPARE(numbers(line).size(), 4);
        else
            QCOMPARE(numbers(line).size(), out[i] == 'T' ? 8 : 12);
        // Checked on the raw line, since numbers() trims and would hide a blank at the end.
        QVERIFY2(!line.endsWith(' '), line.constData());
        i = end + 1;
    }
    QCOMPARE(seen, kinds);
    // In poll mode the prompt must be the very last byte: nothing may follow the one packet.
    if (ends)
        QCOMPARE(i, out.size() - 1);
    QCOMPARE(bench.camera.isStreaming(), !ends);
}

// Ends a stream by input and goes straight on with another command in the same bytes.
void TestSimCommands::streamStopsOnInput()
{
    Bench bench;
    bench.camera.scene() = boxScene();
    bench.camera.receive("GM\r", true);
    QCOMPARE(bench.pull(2).size(), 2);
    QVERIFY(bench.camera.isStreaming());
    // The length is given because a plain string would end at its first zero. Three zeros and a
    // '\r' bring one prompt, not four, and GV after them is answered as usual.
    QCOMPARE(bench.send(QByteArray("\0\0\0\rGV\r", 7)), QByteArray(":ACK\rTarsic4 v1.02\r:"));
    QVERIFY(!bench.camera.isStreaming());
}

// Bounds and window are read back as they were set, and ST or SW without numbers returns to the
// full range and the full 160 x 120 image.
void TestSimCommands::boundsAndWindow()
{
    Bench bench;
    QCOMPARE(bench.send("GT\r"), answer("0 255 0 255 0 255"));
    QCOMPARE(bench.send("GW\r"), answer("0 0 159 119"));
    QCOMPARE(bench.send("ST 10 20 30 40 50 60\r"), done());
    QCOMPARE(bench.send("SW 1 2 100 110\r"), done());
    QCOMPARE(bench.send("GT\r"), answer("10 20 30 40 50 60"));
    QCOMPARE(bench.send("GW\r"), answer("1 2 100 110"));
    QCOMPARE(bench.send("ST\r"), done());
    QCOMPARE(bench.send("SW\r"), done());
    QCOMPARE(bench.send("GT\r"), answer("0 255 0 255 0 255"));
    QCOMPARE(bench.send("GW\r"), answer("0 0 159 119"));
    // Tracking keeps to the window: the box is cut at x = 40.
    bench.camera.scene() = boxScene();
    bench.send("SW 40 0 159 119\r");
    bench.camera.receive("TC 150 255 0 80 0 100\r", true);
    // Of the box, columns 40 ... 49 are left: 10 x 20 = 200 pixels, with the middle at 44.5, cut
    // to 44.
    QCOMPARE(bench.pull(2).last(), QByteArray("T 44 29 40 20 49 39 200 255\r"));
}

// TW takes the mean colour inside the window and tracks with that colour plus and minus the given
// ranges. The window is laid exactly over the box, so the mean is 200, 40, 60, and a range of 20
// gives 180 ... 220, 20 ... 60 and 40 ... 80.
void TestSimCommands::trackWindow()
{
    Bench bench;
    bench.camera.scene() = boxScene();
    bench.send("SW 30 20 49 39\r");
    bench.camera.receive("TW 20 20 20\r", true);
    QCOMPARE(bench.pull(2).last(), RedBox);
    bench.send(QByteArray(1, '\0'));
    QCOMPARE(bench.send("GT\r"), answer("180 220 20 60 40 80"));
}

// Commands with a value out of range, numbers in the wrong order or too few words.
void TestSimCommands::rejected_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("bounds min above max") << QByteArray("ST 200 100 0 255 0 255");
    QTest::newRow("bounds above 255") << QByteArray("ST 0 256 0 255 0 255");
    QTest::newRow("five bounds") << QByteArray("ST 0 255 0 255 0");
    // The image is 160 wide and counted from 0, so 159 is its last column.
    QTest::newRow("window beyond the image") << QByteArray("SW 0 0 160 119");
    QTest::newRow("window upside down") << QByteArray("SW 0 100 159 50");
    QTest::newRow("track with bad bounds") << QByteArray("TC 0 255 0 255 9 8");
    QTest::newRow("window range 256") << QByteArray("TW 256 0 0");
    QTest::newRow("histogram channel 3") << QByteArray("GH 3 2");
    QTest::newRow("histogram of 128 bins") << QByteArray("GH 0 7");
    QTest::newRow("frame code 4") << QByteArray("SF 4 0");
    QTest::newRow("frame without codes") << QByteArray("SF");
    QTest::newRow("dump code -1") << QByteArray("DF -1 0");
    QTest::newRow("servo 2") << QByteArray("SS 2 1 1500");
    QTest::newRow("pulse too short") << QByteArray("SS 0 1 749");
    QTest::newRow("pulse too long") << QByteArray("SS 0 1 2251");
    QTest::newRow("gain 1001") << QByteArray("PP 1001 0");
    QTest::newRow("LED below -1") << QByteArray("L1 -2");
    QTest::newRow("LED too fast") << QByteArray("L1 10000001");
    QTest::newRow("pin level 2") << QByteArray("PO 1 2");
    QTest::newRow("noise filter 256") << QByteArray("NF 256");
    QTest::newRow("poll mode 2") << QByteArray("PM 2");
    // Attributes take six places, one for each flag or its underscore.
    QTest::newRow("attributes of five") << QByteArray("CA \"README.TXT\" \"____A\"");
    QTest::newRow("CD without path") << QByteArray("CD");
    QTest::newRow("MV with one path") << QByteArray("MV \"A\"");
}

// The answer is a bare NCK with the prompt, and the camera must be left as it was: a TC with bad
// bounds may neither start a stream nor store any of them.
void TestSimCommands::rejected()
{
    QFETCH(QByteArray, command);
    Bench bench;
    QCOMPARE(bench.send(command + "\r"), QByteArray("NCK\r:"));
    QVERIFY(!bench.camera.isStreaming());
    QCOMPARE(bench.camera.tracking().bounds, Bounds());
}

void TestSimCommands::servosAndAutomaticPan()
{
    Bench bench;
    QCOMPARE(bench.send("GS 0\r"), answer("1500"));
    QCOMPARE(bench.send("SS 1 1 2000\r"), done());
    QCOMPARE(bench.send("GS 1\r"), answer("2000"));
    // Back to 1500, since the pulse expected for tilt at the end is counted from there.
    bench.send("SS 1 1 1500\r");

    // The box sits right of and below the middle; automatic pan and tilt bring it there.
    bench.camera.scene() = boxScene(480, 320);
    bench.send("AP 1 0\rAT 1 0\r");
    bench.camera.receive("TC 150 255 0 80 0 100\r", true);
    // The ACK and 60 packets, which gives the servos time to settle.
    QList<QByteArray> pieces = bench.pull(61);
    const QList<int> first = numbers(pieces[1]);
    const QList<int> last = numbers(pieces.last());
    QCOMPARE(first[0], 119); // (480 - 40 ... 480 + 40) / 4
    // The middle of the tracking image is 80, 60. The servos may stop a little short of it, so two
    // pixels either way are accepted.
    QVERIFY2(std::abs(last[0] - 80) <= 2 && std::abs(last[1] - 60) <= 2, pieces.last().constData());
    bench.send(QByteArray(1, '\0'));
    // 160 and 80 sensor pixels at 0.4 a microsecond.
    QVERIFY(std::abs(bench.camera.servos().servo(Servos::Pan).pulse - 1900) <= 12);
    // The box starts 320 - 240 = 80 sensor pixels below the middle; 80 / 0.4 = 200, added to 1500.
    // The same sum for pan is 160 / 0.4 = 400.
    QVERIFY(std::abs(bench.camera.servos().servo(Servos::Tilt).pulse - 1700) <= 12);

    // Reversed, the servo turns the wrong way and the box runs off to the side.
    bench.send("SS 0 1 1500\rSS 1 1 1500\rAP 1 1\rAT 0 0\r");
    bench.camera.receive("TC\r", true);
    pieces = bench.pull(4);
    // Compares the first two packets: the middle of the box must move right, away from the centre.
    QVERIFY(numbers(pieces[2])[0] > numbers(pieces[1])[0]);
    bench.send(QByteArray(1, '\0'));
    QVERIFY(bench.camera.servos().servo(Servos::Pan).pulse < 1500);
    // Tilt was switched off, so its servo stays where it was put although the box is still too
    // low.
    QCOMPARE(bench.send("GS 1\r"), answer("1500"));
}

void TestSimCommands::pins()
{
    Bench bench;
    // Inputs are pulled high.
    QCOMPARE(bench.send("PI\r"), answer("1"));
    // Both pins in one number: pin 0 counts 1 and pin 1 counts 2, so two high pins give 3.
    QCOMPARE(bench.send("GI\r"), answer("3"));
    // The first number makes the pin an output, the second is its level. With pin 0 low, GI falls
    // from 3 to 2.
    QCOMPARE(bench.send("PO 1 0\r"), done());
    QCOMPARE(bench.send("PI\r"), answer("0"));
    QCOMPARE(bench.send("GI\r"), answer("2"));
    QCOMPARE(bench.send("TO 1 1\r"), done());
    QCOMPARE(bench.send("TI\r"), answer("1"));
    QCOMPARE(bench.send("SO 3 0\r"), done());
    QCOMPARE(bench.send("GI\r"), answer("0"));
    // Sets the level on the wire from outside. It matters once the pin is an input again, and then
    // it wins over the level of 1 given with TO.
    bench.camera.pins().pin(1).external = false;
    QCOMPARE(bench.send("TO 0 1\r"), done()); // an input again: reads the wire
    QCOMPARE(bench.send("TI\r"), answer("0"));
}

// GB tells whether the button is down now and GD how long the press has lasted, while GP and GR
// report a press or a release since the last look and are cleared by reading.
void TestSimCommands::button()
{
    Bench bench;
    QCOMPARE(bench.send("GB\rGD\rGP\rGR\r"), answer("0") + answer("0") + answer("0") + answer("0"));
    bench.camera.button().press(bench.now, 500);
    bench.now += 200;
    QCOMPARE(bench.send("GB\r"), answer("1"));
    QCOMPARE(bench.send("GD\r"), answer("200"));
    QCOMPARE(bench.send("GP\r"), answer("1"));
    QCOMPARE(bench.send("GP\r"), answer("0")); // read once
    QCOMPARE(bench.send("GR\r"), answer("0"));
    bench.now += 400;
    QCOMPARE(bench.send("GB\r"), answer("0"));
    // 600 ms have gone by since the press, but the count stopped at the release after 500.
    QCOMPARE(bench.send("GD\r"), answer("500"));
    QCOMPARE(bench.send("GR\r"), answer("1"));
    QCOMPARE(bench.send("GR\r"), answer("0"));
    // Two quick presses between two looks: both seen as one piece of news each way.
    bench.camera.button().press(bench.now, 50);
    bench.camera.button().press(bench.now, 50);
    bench.now += 200;
    // GD gives 50, the length of a single press, not the sum of the two.
    QCOMPARE(bench.send("GP\rGR\rGD\r"), answer("1") + answer("1") + answer("50"));
}

void TestSimCommands::led()
{
    Bench bench;
    QVERIFY(bench.camera.led().isLit(bench.now)); // on after power-up
    bench.send("L0\r");
    QVERIFY(!bench.camera.led().isLit(bench.now));
    bench.send("L1 1\r"); // once a second: half a second on
    QVERIFY(bench.camera.led().isLit(0));
    // Half a second on is followed by half a second off, and 600 lies in the dark part. Fixed
    // times are used here in place of the bench's clock.
    QVERIFY(!bench.camera.led().isLit(600));
    bench.camera.scene() = boxScene();
    // With -1 the LED follows the tracking: dark until a packet has found something.
    bench.send("L1 -1\rST 150 255 0 80 0 100\r");
    QVERIFY(!bench.camera.led().isLit(bench.now));
    bench.camera.receive("TC\r", true);
    bench.pull(2);
    QVERIFY(bench.camera.led().isLit(bench.now));
    bench.send(QByteArray(1, '\0'));
    // Bounds that let through nothing but black, which the scene does not have, so the LED must go
    // out again.
    bench.camera.receive("TC 0 0 0 0 0 0\r", true);
    bench.pull(2);
    QVERIFY(!bench.camera.led().isLit(bench.now));
}

// One card is used from start to end, so the later numbers depend on the files made before.
void TestSimCommands::disk()
{
    Bench bench;
    QCOMPARE(bench.send("LS\r"), "ACK\r\"README.TXT  \" _____A 133\r"
                                     "\"VERSION.TXT \" R____A 38\r"
                                     "\"LOG         \" ____D_\r:");
    QCOMPARE(bench.send("CD \"LOG\"\r"), done());
    QCOMPARE(bench.send("LS\r"), QByteArray("ACK\r\".           \" ____D_\r\"..          \" ____D_\r"
                                            "\"LOG00001.TXT\" _____A 44\r:"));
    QCOMPARE(bench.send("PL \"NOTE.TXT\" \"a line, with blanks\"\r"), done());
    // The size comes first on its own line: 19 characters and CR LF make 21. The file's bytes
    // follow unchanged and the prompt comes directly after them.
    QCOMPARE(bench.send("PR \"NOTE.TXT\"\r"), QByteArray("ACK\r21\ra line, with blanks\r\n:"));
    // LOG is the current folder too, but its contents are reported first.
    QCOMPARE(bench.send("RM \"/LOG\"\r"), report(CardNotEmpty));
    QCOMPARE(bench.send("CD \"/NOPE\"\r"), report(CardNotFound));
    QCOMPARE(bench.send("MK \"..\"\r"), report(CardExists));
    QCOMPARE(bench.send("CA \"NOTE.TXT\" \"R____A\"\r"), done());
    QCOMPARE(bench.send("MV \"NOTE.TXT\" \"OTHER.TXT\"\r"), report(CardReadOnly));
    // Data sectors, bytes a sector, sectors a cluster and clusters: 61872 * 32 = 1979904.
    QCOMPARE(bench.send("DI\r"), answer("\"TARSIC4    \" \"FAT16   \" 3C8A51E2h 2A1F0C47h 1979904 512 32 61872"));
    // Five clusters are in use, for the folder and four files including NOTE.TXT: 5 * 32 = 160,
    // and 1979904 - 160 = 1979744.
    QCOMPARE(bench.send("DS\r"), answer("1979744 160"));
    QCOMPARE(bench.send("UM\r"), done());
    // One '\r' after the ACK and one for each of the entries ".", "..", LOG00001.TXT and NOTE.TXT.
    // The prompt has none.
    QCOMPARE(bench.send("LS \"/LOG\"\r").count('\r'), 5);
    QCOMPARE(bench.send("FM\r"), done());
    QCOMPARE(bench.send("LS\r"), done());
}

// DB and DF are in the list because they write their pictures to the card. The commands are well
// formed, so the answer is an ACK with the error and not NCK.
void TestSimCommands::diskWithoutCard()
{
    CameraOptions options;
    options.card.present = false;
    Bench bench(options);
    for (const char* command : {"LS\r", "CD \"/\"\r", "PR \"A\"\r", "DI\r", "DS\r", "FM\r", "UM\r", "DB\r", "DF 3 3\r"})
        QCOMPARE(bench.send(command), report(CardNotPresent));
}

void TestSimCommands::dumps()
{
    Bench bench;
    bench.camera.scene() = boxScene();
    QCOMPARE(bench.send("DF 3 3\r"), done());
    QCOMPARE(bench.send("DB\r"), done());
    // The second frame dump gets number 001. The bitmap dumped in between is counted under its own
    // name and does not use up a frame number.
    QCOMPARE(bench.send("DF 0 0\r"), done());
    QByteArray frame, bitmap, big;
    QCOMPARE(bench.camera.card().read("FRAME000.BMP", &frame), 0);
    QCOMPARE(bench.camera.card().read("BITMAP00.BMP", &bitmap), 0);
    QCOMPARE(bench.camera.card().read("FRAME001.BMP", &big), 0);
    QVERIFY(frame.startsWith("BM"));
    // 14 + 40 bytes of BMP headers, then three bytes a pixel. Rows must fill a multiple of four
    // bytes, which 80 * 3 = 240 and 640 * 3 = 1920 already do.
    QCOMPARE(frame.size(), 54 + 80 * 60 * 3);
    QCOMPARE(big.size(), 54 + 640 * 480 * 3);
    // Two palette entries of four bytes bring the headers to 62. A row of 80 bits is 10 bytes,
    // filled up to 12.
    QCOMPARE(bitmap.size(), 62 + 12 * 60);
    // The frame's top-left pixel is the last row's first in the file, blue first.
    const Rgb grey = fromRgb565(toRgb565({100, 100, 100}));
    // BMP rows run from the bottom up, so 59 rows of 240 bytes come before the top one.
    const qsizetype topLeft = 54 + 59 * 80 * 3;
    // Compared with the grey after its way through RGB565 and back, because a captured pixel loses
    // its low bits there and need not be exactly 100.
    QCOMPARE(uchar(frame[topLeft]), uchar(grey.b));
    QCOMPARE(uchar(frame[topLeft + 1]), uchar(grey.g));
}

QTEST_GUILESS_MAIN(TestSimCommands)
#include "tst_simcommands.moc"
