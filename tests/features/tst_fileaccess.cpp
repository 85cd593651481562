// Reading the files the user hands the window and writing those it asks for: only regular
// files are read, never more than their limit and one byte whatever they claim, without
// waiting on a pipe; files are written whole or not at all, with a full disk told by its
// cause, before the bytes when their number is known.
#include "common/filereader.h"
#include "common/filewriter.h"

#include "oddfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class FileAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void reading_data();
    void reading();
    void sizeClaimedIsNotBelieved();
    void writingWhole_data();
    void writingWhole();
    void fullDisk_data();
    void fullDisk();

private:
    QString place(const QString& name) const { return dir.filePath(name); }
    bool writeFile(const QString& name, const QByteArray& data) const
    {
        QFile file(place(name));
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
    }
    QByteArray contentsOf(const QString& name) const
    {
        QFile file(place(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
};

void FileAccessTest::reading_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("problem"); // "" when read
    const qint64 limit = 100;
    QVERIFY(writeFile(QStringLiteral("empty"), {}));
    QVERIFY(writeFile(QStringLiteral("limit"), QByteArray(limit, 'a')));
    QVERIFY(writeFile(QStringLiteral("over"), QByteArray(limit + 1, 'b')));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    QVERIFY(QFile::exists(place(QStringLiteral("pipe"))) || makeNamedPipe(place(QStringLiteral("pipe"))));
    QFile::link(QStringLiteral("/dev/zero"), place(QStringLiteral("zero")));
    QFile::link(place(QStringLiteral("limit")), place(QStringLiteral("link")));

    QTest::newRow("empty file") << "empty" << QByteArray() << "";
    QTest::newRow("at the limit") << "limit" << QByteArray(limit, 'a') << "";
    QTest::newRow("a link to a file") << "link" << QByteArray(limit, 'a') << "";
    QTest::newRow("one byte over") << "over" << QByteArray() << "it is larger than 100 bytes";
    QTest::newRow("missing") << "missing" << QByteArray() << systemMessage(ENOENT);
    QTest::newRow("folder") << "folder" << QByteArray() << "it is a folder, not a file";
    // Nobody writes to it: a blocking open would wait for ever.
    QTest::newRow("named pipe") << "pipe" << QByteArray() << "it is a named pipe, not a file";
    // It claims no size and never ends.
    QTest::newRow("a link to /dev/zero") << "zero" << QByteArray() << "it is a device, not a file";
}

void FileAccessTest::reading()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, problem);
    const FileContents read = FileReader::read(place(name), 100);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.ok(), problem.isEmpty());
    QCOMPARE(read.data, data);
}

// A file the system lists with no size has contents all the same; the read goes by what comes.
void FileAccessTest::sizeClaimedIsNotBelieved()
{
    const QString status = QStringLiteral("/proc/self/status");
    if (!QFile::exists(status) || QFileInfo(status).size() != 0)
        QSKIP("no /proc files that claim no size here");
    const FileContents whole = FileReader::read(status, 1 << 20);
    QVERIFY2(whole.ok(), qPrintable(whole.problem));
    QVERIFY(whole.data.startsWith("Name:"));
    QCOMPARE(FileReader::read(status, 10).problem, QStringLiteral("it is larger than 10 bytes"));
}

void FileAccessTest::writingWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    QTest::newRow("new file") << "new" << "";
    QTest::newRow("over a file") << "old" << "";
    // Renamed into its place, a file would take the pipe's place in the system.
    QTest::newRow("over a named pipe") << "pipe" << "it is a named pipe, not a file";
    QTest::newRow("over a folder") << "folder" << "it is a folder, not a file";
    QTest::newRow("into no folder") << "none/x" << systemMessage(ENOENT);
}

void FileAccessTest::writingWhole()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QVERIFY(writeFile(QStringLiteral("old"), "before"));
    QVERIFY(QFile::exists(place(QStringLiteral("pipe"))) || makeNamedPipe(place(QStringLiteral("pipe"))));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    const QByteArray data(5000, 'w');
    // Reserving more than comes leaves no trailing bytes.
    WholeFile file(place(name));
    QString failure = file.open(data.size() * 2);
    if (failure.isEmpty())
        failure = file.write(data);
    if (failure.isEmpty())
        failure = file.commit();
    if (name == QLatin1String("none/x")) {
        // The system's own words, whatever they are.
        QVERIFY(!failure.isEmpty());
        QVERIFY2(!failure.contains(QLatin1String("Unknown")), qPrintable(failure));
        qDebug() << failure;
        return;
    }
    QCOMPARE(failure, problem);
    if (problem.isEmpty())
        QCOMPARE(contentsOf(name), data);
    else
        QVERIFY(!QFileInfo(place(name)).isFile());
    QCOMPARE(contentsOf(QStringLiteral("old")), name == QLatin1String("old") ? data : QByteArray("before"));
    // Nothing left behind beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("old.")), QStringList());
    QVERIFY(writeFile(QStringLiteral("old"), "before"));
}

void FileAccessTest::fullDisk_data()
{
    QTest::addColumn<qint64>("known"); // the size given when opening; -1 for none
    QTest::newRow("size known: told when opening") << qint64(20000);
    QTest::newRow("size unknown: told when writing") << qint64(-1);
}

void FileAccessTest::fullDisk()
{
    QFETCH(qint64, known);
    QVERIFY(writeFile(QStringLiteral("kept"), "before"));
    WholeFile file(place(QStringLiteral("kept")));
    const FileSizeLimit limit(1000);
    QVERIFY(limit.isValid());
    const QString opened = file.open(known);
    QCOMPARE(opened, known > 0 ? systemMessage(EFBIG) : QString());
    QCOMPARE(file.write(QByteArray(20000, 'x')), systemMessage(EFBIG));
    QCOMPARE(file.commit(), systemMessage(EFBIG));
    QCOMPARE(contentsOf(QStringLiteral("kept")), QByteArray("before"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("kept")), QStringList{"kept"});
}

QTEST_MAIN(FileAccessTest)
#include "tst_fileaccess.moc"
