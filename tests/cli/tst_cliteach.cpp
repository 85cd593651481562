// `tarsic4 teach`: colour bounds from boxes on a picture, run as a program without a camera.
#include "commandline.h"
#include "exitstatus.h"
#include "testsupport.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runClient(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    // No camera is asked: a port that does not exist must not matter.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARSIC4_PORT"), QStringLiteral("/nonexistent/port"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARSIC4_CLI), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// 80 x 60 of grey wall with a red ball (a square here) at 30, 20 and a green box at 60, 40;
// every pixel on the camera's RGB565 steps, as a frame from it would be.
constexpr QRgb Wall = 0xff848284;  // red 16, green 32, blue 16
constexpr QRgb Red = 0xffd6284a;   // red 26, green 10, blue 9
constexpr QRgb Green = 0xff21ae42; // red 4, green 43, blue 8
QImage knownPicture()
{
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Wall);
    for (int y = 20; y < 36; ++y)
        for (int x = 30; x < 46; ++x)
            image.setPixel(x, y, Red);
    for (int y = 40; y < 50; ++y)
        for (int x = 60; x < 70; ++x)
            image.setPixel(x, y, Green);
    return image;
}
} // namespace

class CliTeachTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { failOnAnyWarning(); }
    void boundsOfAKnownPicture_data();
    void boundsOfAKnownPicture();
    void nothingSeparates();
    void boundsGoOnToTrackColor();
    void refused_data();
    void refused();

private:
    QTemporaryDir folder;
    QString picture;
};

void CliTeachTest::initTestCase()
{
    QVERIFY(folder.isValid());
    picture = folder.filePath(QStringLiteral("scene.png"));
    QVERIFY(knownPicture().save(picture));
    QVERIFY(QFile::copy(picture, folder.filePath(QStringLiteral("scene.bmp"))));
    QFile text(folder.filePath(QStringLiteral("notes.png")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no picture\n") > 0);
}

void CliTeachTest::boundsOfAKnownPicture_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the picture's name
    QTest::addColumn<QByteArray>("line");
    // The ball's own steps: red 26 is 208 ... 215, green 10 is 40 ... 43, blue 9 is 72 ... 79.
    QTest::newRow("the ball, the rest of the picture as background")
        << QStringList{"--object", "32,22,8,8"}
        << QByteArray("{\"bounds\":[208,215,40,43,72,79],\"coverage\":100.000,\"spill\":0.000,\"separates\":true,"
                      "\"objectPixels\":64,\"backgroundPixels\":4224}\n");
    QTest::newRow("against a marked background")
        << QStringList{"--object", "32,22,8,8", "--exclude=0,0,20,60", "--spill", "0"}
        << QByteArray("{\"bounds\":[208,215,40,43,72,79],\"coverage\":100.000,\"spill\":0.000,\"separates\":true,"
                      "\"objectPixels\":64,\"backgroundPixels\":1200}\n");
    // Both objects in one box: red 4 ... 26, green 10 ... 43, blue 8 ... 9.
    QTest::newRow("two object boxes")
        << QStringList{"--object", "32,22,8,8", "--exclude", "0,0,20,60", "--object", "60,40,10,10"}
        << QByteArray("{\"bounds\":[32,215,40,175,64,79],\"coverage\":100.000,\"spill\":0.000,\"separates\":true,"
                      "\"objectPixels\":164,\"backgroundPixels\":1200}\n");
    // The second box is cut to the picture's last 2 x 2 pixels, of wall: the bounds leave them out.
    QTest::newRow("a box past the edge")
        << QStringList{"--object", "60,40,10,10", "--object", "78,58,10,10", "--exclude", "0,0,20,60"}
        << QByteArray("{\"bounds\":[32,39,172,175,64,71],\"coverage\":96.154,\"spill\":0.000,\"separates\":true,"
                      "\"objectPixels\":104,\"backgroundPixels\":1200}\n");
}

// The JSON line for a picture whose colours are known, from a file in two formats and from
// standard input.
void CliTeachTest::boundsOfAKnownPicture()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, line);
    for (const QString& name : {picture, folder.filePath(QStringLiteral("scene.bmp"))}) {
        const Run run = runClient(QStringList{"teach", name} + arguments);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, line);
        QCOMPARE(run.status, int(ExitSuccess));
    }
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Run piped = runClient(QStringList{"teach", "-"} + arguments, file.readAll());
    QCOMPARE(piped.out, line);
    QCOMPARE(piped.status, int(ExitSuccess));
}

// The background holds the ball's colour: the bounds say they do not separate, name the
// box that collides and a message says what may help.
void CliTeachTest::nothingSeparates()
{
    const Run run = runClient({"teach", picture, "--object", "32,22,8,8", "--exclude", "0,0,20,60", "--exclude",
                               "28,18,20,20"});
    QCOMPARE(run.status, int(ExitSuccess));
    QCOMPARE(run.out, QByteArray("{\"bounds\":[],\"coverage\":0.000,\"spill\":0.000,\"separates\":false,"
                                 "\"objectPixels\":64,\"backgroundPixels\":1600,\"collides\":\"28,18,20,20\","
                                 "\"collidingShare\":64.000}\n"));
    QVERIFY2(run.err.startsWith("tarsic4: no bounds tell the object from the background"), run.err.constData());
    QVERIFY2(run.err.contains("The --exclude box 28,18,20,20 shares the object's colours most"), run.err.constData());
    QVERIFY2(run.err.contains("What may help: a darker or plainer background"), run.err.constData());
}

// The bounds as printed are the arguments stream track-color takes.
void CliTeachTest::boundsGoOnToTrackColor()
{
    const Run run = runClient({"teach", picture, "--object", "32,22,8,8"});
    QCOMPARE(run.status, int(ExitSuccess));
    const QByteArray list = run.out.mid(run.out.indexOf('[') + 1, run.out.indexOf(']') - run.out.indexOf('[') - 1);
    QStringList words{"stream", "track-color"};
    for (const QByteArray& number : list.split(','))
        words.append(QString::fromLatin1(number));
    const Request request = parseCommandLine(words);
    QCOMPARE(request.action, Request::Run);
    QList<qint64> given;
    for (const Argument& argument : request.arguments.mid(0, 6))
        given.append(argument.number);
    QCOMPARE(given, (QList<qint64>{208, 215, 40, 43, 72, 79}));
}

void CliTeachTest::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("/nonexistent/scene.png");
    QTest::newRow("no object box") << QStringList{"teach", "PICTURE"} << int(ExitUsage)
                                   << "teach: needs at least one --object box on the object";
    QTest::newRow("a box of three numbers")
        << QStringList{"teach", "PICTURE", "--object", "1,2,3"} << int(ExitUsage)
        << "teach: object must be a box as X,Y,W,H in pixels";
    QTest::newRow("a box of no width") << QStringList{"teach", "PICTURE", "--object", "1,2,0,4"} << int(ExitUsage)
                                       << "teach: object must be a box";
    QTest::newRow("a negative edge") << QStringList{"teach", "PICTURE", "--exclude", "-1,2,3,4", "--object", "1,1,1,1"}
                                     << int(ExitUsage) << "teach: exclude must be a box";
    QTest::newRow("a spill over 100") << QStringList{"teach", "PICTURE", "--object", "1,1,1,1", "--spill", "101"}
                                      << int(ExitUsage) << "teach: spill must be a percentage from 0 to 100";
    QTest::newRow("a spill that is no number")
        << QStringList{"teach", "PICTURE", "--object", "1,1,1,1", "--spill", "nan"} << int(ExitUsage)
        << "teach: spill must be a percentage";
    QTest::newRow("a box outside the picture")
        << QStringList{"teach", "PICTURE", "--object", "1,1,1,1", "--exclude", "80,0,5,5"} << int(ExitUsage)
        << "teach: the --exclude box 80,0,5,5 lies outside the image, which is 80 x 60 pixels";
    QTest::newRow("no such file") << QStringList{"teach", missing, "--object", "1,1,1,1"} << int(ExitCannotOpen)
                                  << "cannot read " + missing + ": No such file or directory";
    QTest::newRow("a file that is no picture") << QStringList{"teach", "NOTES", "--object", "1,1,1,1"}
                                               << int(ExitCannotOpen) << "cannot read an image from ";
    QTest::newRow("nothing on standard input") << QStringList{"teach", "-", "--object", "1,1,1,1"}
                                               << int(ExitCannotOpen) << "cannot read an image from standard input";
}

// Refused with a message and no output; nothing is printed for a picture that was not read.
void CliTeachTest::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("PICTURE"), picture);
    arguments.replaceInStrings(QStringLiteral("NOTES"), folder.filePath(QStringLiteral("notes.png")));
    const Run run = runClient(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("tarsic4: " + message.toUtf8()), run.err.constData());
}

QTEST_GUILESS_MAIN(CliTeachTest)
#include "tst_cliteach.moc"
