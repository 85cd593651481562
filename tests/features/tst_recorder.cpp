// The recording of packets on its own: the columns for each kind of stream, the time column,
// rows reaching the file while it records, a stream with other packets continuing in a file
// of its own, failed writes that name their cause and leave whole rows, and places that are
// no file to record to.
#include "tracking/recorder.h"

#include "oddfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const Tarsic4_tracking_data_t Tracking{80, 60, 70, 50, 90, 70, 200, 180};
const Tarsic4_statistics_data_t Statistics{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

QList<QByteArray> linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"<cannot read " + path.toLocal8Bit() + ">"};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A row without its time.
QByteArray withoutTime(const QByteArray& row)
{
    return row.mid(row.indexOf(',') + 1);
}

QByteArray commas(int count)
{
    return QByteArray(count, ',');
}

} // namespace

class RecorderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void columnsOfEachStream_data();
    void columnsOfEachStream();
    void timesRiseInMilliseconds();
    void rowsReachTheFileWhileRecording();
    void otherPacketsContinueInAFileOfTheirOwn();
    void failedWrites_data();
    void failedWrites();
    void fullDiskLeavesWholeRows();
    void fileThatCannotBeOpened_data();
    void fileThatCannotBeOpened();

private:
    QTemporaryDir dir;
};

void RecorderTest::columnsOfEachStream_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<bool>("statistics");
    QTest::addColumn<int>("bins");
    QTest::addColumn<bool>("bitmap");
    QTest::addColumn<QByteArray>("header"); // after "time,"
    QTest::addColumn<QByteArray>("rows");   // the rows a T, an S, an H and an F packet make, without the time

    const QByteArray t = "mx,my,x1,y1,x2,y2,pixels,confidence";
    const QByteArray s = "RMean,GMean,BMean,RMedian,GMedian,BMedian,RMode,GMode,BMode,RStDev,GStDev,BStDev";
    const QByteArray tRow = "80,60,70,50,90,70,200,180";
    const QByteArray sRow = "1,2,3,4,5,6,7,8,9,10,11,12";
    QByteArray pixels, fRow;
    for (int i = 0; i < 600; ++i) {
        pixels += (i ? ",pixels" : "pixels") + QByteArray::number(i);
        fRow += (i ? "," : "") + QByteArray::number(i % 256);
    }
    QTest::newRow("colour tracking") << true << false << 0 << false << t << tRow;
    QTest::newRow("mean") << false << true << 0 << false << s << sRow;
    QTest::newRow("histogram, 4 bins") << false << false << 4 << false << QByteArray("bins0,bins1,bins2,bins3")
                                       << QByteArray("0,10,20,30");
    QTest::newRow("switching mode: a type column, the other kind's fields empty")
        << true << true << 0 << false << "type," + t + ',' + s
        << "T," + tRow + commas(12) + "\nS" + commas(8) + ',' + sRow;
    QTest::newRow("line mode: the bitmap's bytes after the tracking packet's")
        << true << false << 0 << true << "type," + t + ',' + pixels
        << "T," + tRow + commas(600) + "\nF" + commas(8) + ',' + fRow;
}

void RecorderTest::columnsOfEachStream()
{
    QFETCH(bool, tracking);
    QFETCH(bool, statistics);
    QFETCH(int, bins);
    QFETCH(bool, bitmap);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, rows);
    const QString path = dir.filePath(QStringLiteral("columns.csv"));
    Recorder recorder;
    QString error;
    QVERIFY2(recorder.start(path, &error), qPrintable(error));
    recorder.beginStream({tracking, statistics, bins, bitmap});
    Tarsic4_image_data_t image;
    for (int i = 0; i < 600; ++i)
        image.pixels[i] = uint8_t(i);
    const uint8_t histogram[4] = {0, 10, 20, 30};
    if (tracking)
        recorder.addTracking(Tracking);
    if (statistics)
        recorder.addStatistics(Statistics);
    if (bins)
        recorder.addHistogram(histogram, bins);
    if (bitmap)
        recorder.addBitmap(image);
    recorder.stop();
    QVERIFY(!recorder.isRecording());

    const QList<QByteArray> lines = linesOf(path);
    QCOMPARE(lines.value(0), "time," + header);
    QList<QByteArray> shown;
    for (const QByteArray& line : lines.mid(1)) {
        shown.append(withoutTime(line));
        // As many fields as the header names.
        QCOMPARE(line.count(','), lines.value(0).count(','));
    }
    QCOMPARE(shown.join('\n'), rows);
    QCOMPARE(recorder.rows(), shown.size());
}

void RecorderTest::timesRiseInMilliseconds()
{
    const QString path = dir.filePath(QStringLiteral("times.csv"));
    Recorder recorder;
    QVERIFY(recorder.start(path, nullptr));
    recorder.beginStream({true, false, 0, false});
    for (int i = 0; i < 5; ++i) {
        recorder.addTracking(Tracking);
        QTest::qWait(20);
    }
    recorder.stop();
    const QList<QByteArray> lines = linesOf(path);
    QCOMPARE(lines.size(), 6);
    const QRegularExpression format(QStringLiteral("^\\d+\\.\\d{3}$"));
    double last = -1;
    for (const QByteArray& line : lines.mid(1)) {
        const QString time = QString::fromLatin1(line.left(line.indexOf(',')));
        QVERIFY2(format.match(time).hasMatch(), qPrintable(time));
        QVERIFY(time.toDouble() > last);
        last = time.toDouble();
    }
    QVERIFY(last >= 0.08);
}

void RecorderTest::rowsReachTheFileWhileRecording()
{
    const QString path = dir.filePath(QStringLiteral("flush.csv"));
    {
        Recorder recorder;
        QVERIFY(recorder.start(path, nullptr));
        recorder.beginStream({true, false, 0, false});
        recorder.addTracking(Tracking);
        // Within a second, with nothing else happening.
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(path).size(), 2, 5000);
        recorder.addTracking(Tracking);
        QVERIFY(recorder.flush());
        QCOMPARE(linesOf(path).size(), 3);
        // Recording across streams: a second stream of the same kind goes on in the same file.
        recorder.beginStream({true, false, 0, false});
        recorder.addTracking(Tracking);
    }
    // Destroying the recorder (the window closing) keeps the last row.
    QCOMPARE(linesOf(path).size(), 4);
}

void RecorderTest::otherPacketsContinueInAFileOfTheirOwn()
{
    const QString path = dir.filePath(QStringLiteral("parts.csv"));
    Recorder recorder;
    QVERIFY(recorder.start(path, nullptr));
    recorder.beginStream({true, false, 0, false});
    recorder.addTracking(Tracking);
    QTest::qWait(10);
    // A tracking stream with statistics is not covered by the columns: a file beside it.
    recorder.beginStream({true, true, 0, false});
    QCOMPARE(recorder.fileName(), dir.filePath(QStringLiteral("parts-2.csv")));
    recorder.addStatistics(Statistics);
    // A stream covered by the second file's columns stays there.
    recorder.beginStream({false, true, 0, false});
    recorder.addStatistics(Statistics);
    recorder.stop();
    const QList<QByteArray> first = linesOf(path);
    const QList<QByteArray> second = linesOf(dir.filePath(QStringLiteral("parts-2.csv")));
    QCOMPARE(first.size(), 2);
    QCOMPARE(second.size(), 3);
    QVERIFY(second.at(0).startsWith("time,type,mx,"));
    QVERIFY(second.at(1).contains(",S,"));
    // One clock for the whole recording.
    QVERIFY(second.at(1).split(',').at(0).toDouble() > first.at(1).split(',').at(0).toDouble());
    QCOMPARE(recorder.rows(), 3);
}

void RecorderTest::failedWrites_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("disk full") << "full"
                               << "Could not write to the recording file /dev/full: " + systemMessage(ENOSPC) + '.';
    QTest::newRow("file removed") << "removed" << "has been removed or replaced";
}

void RecorderTest::failedWrites()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    const QString path = how == QLatin1String("full") ? QStringLiteral("/dev/full") : dir.filePath("gone.csv");
    if (!QFile::exists(QStringLiteral("/dev/full")) && how == QLatin1String("full"))
        QSKIP("no /dev/full here");
    Recorder recorder;
    QSignalSpy failures(&recorder, &Recorder::failed);
    QVERIFY(recorder.start(path, nullptr));
    recorder.beginStream({true, false, 0, false});
    recorder.addTracking(Tracking);
    if (how == QLatin1String("removed"))
        QVERIFY(QFile::remove(path));
    QVERIFY(!recorder.flush());
    QCOMPARE(failures.size(), 1);
    const QString text = failures.at(0).at(0).toString();
    QVERIFY2(text.contains(message), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("The recording has stopped")));
    QVERIFY(!recorder.isRecording());
    // Later packets are not recorded and fail no more.
    recorder.addTracking(Tracking);
    recorder.stop();
    QCOMPARE(failures.size(), 1);
    QVERIFY(!QFile::exists(dir.filePath("gone.csv")));
}

// The disk fills in the middle of a row: the file ends on the last whole row, and the count
// of rows says what the file holds.
void RecorderTest::fullDiskLeavesWholeRows()
{
    const QString path = dir.filePath(QStringLiteral("filling.csv"));
    Recorder recorder;
    QSignalSpy failures(&recorder, &Recorder::failed);
    QVERIFY(recorder.start(path, nullptr));
    recorder.beginStream({true, false, 0, false});
    for (int i = 0; i < 200; ++i)
        recorder.addTracking(Tracking);
    {
        // Room for the header and a few rows, the last of them cut.
        const FileSizeLimit limit(1000);
        QVERIFY(limit.isValid());
        QVERIFY(!recorder.flush());
    }
    QCOMPARE(failures.size(), 1);
    const QString text = failures.at(0).at(0).toString();
    QVERIFY2(text.startsWith("Could not write to the recording file " + path + ": " + systemMessage(EFBIG) + '.'),
             qPrintable(text));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY2(data.size() > 500 && data.size() <= 1000, qPrintable(QString::number(data.size())));
    QVERIFY(data.endsWith('\n'));
    const QList<QByteArray> lines = linesOf(path);
    for (const QByteArray& line : lines)
        QCOMPARE(line.count(','), 8);
    QCOMPARE(recorder.rows(), lines.size() - 1);
}

void RecorderTest::fileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    QTest::newRow("no such folder") << "no such folder/x.csv" << systemMessage(ENOENT);
    // Opening it must not wait for a reader.
    QTest::newRow("named pipe") << "pipe" << "it is a named pipe, not a file";
    QTest::newRow("folder") << "folder" << systemMessage(EISDIR);
}

void RecorderTest::fileThatCannotBeOpened()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    const QString path = dir.filePath(name);
    if (name == QLatin1String("pipe") && !QFile::exists(path))
        QVERIFY(makeNamedPipe(path));
    if (name == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkpath(name));
    Recorder recorder;
    QString error;
    QVERIFY(!recorder.start(path, &error));
    QCOMPARE(error, "Could not open " + path + " for the recording: " + why + '.');
    QVERIFY(!recorder.isRecording());
    recorder.addTracking(Tracking);
    QCOMPARE(recorder.rows(), 0);
}

QTEST_MAIN(RecorderTest)
#include "tst_recorder.moc"
