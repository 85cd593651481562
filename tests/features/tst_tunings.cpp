// Saved colour tunings: saving, replacing and deleting by name; a round trip through the
// JSON file; importing merges by name; a malformed or unreadable file says what is wrong,
// names the file and changes nothing.
#include "oddfiles.h"
#include "testsupport.h"
#include "colour/tunings.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The bounds run minimum then maximum for red, green and blue. The tests also use this tuning's
// name as the key for finding, replacing and removing it.
Tuning ball()
{
    return {QStringLiteral("Red ball"), {192, 255, 0, 63, 0, 71}, {30, 20, 10}, 2};
}

Tuning box()
{
    // The name holds a letter outside ASCII and quotation marks, so the round trip also shows that
    // the JSON text escapes and encodes names without loss.
    return {QStringLiteral("Grüne Kiste \"2\""), {0, 95, 160, 255, 0, 127}, {0, 255, 7}, 0};
}

// One tuning as the file holds it, with one field replaced.
QByteArray fileWith(const QByteArray& field, const QByteArray& value)
{
    // A valid tuning to start from. An empty field leaves it as it is, which gives the row that
    // must import.
    QByteArray tuning = R"({"name": "A", "red": [0, 10], "green": [20, 30], "blue": [40, 50], "ranges": [1, 2, 3],
                           "noiseFilter": 4})";
    if (!field.isEmpty()) {
        const int at = tuning.indexOf("\"" + field + "\"");
        // The colour and ranges values are arrays, so their text ends at the first bracket after
        // the key; any other field is taken to end at the object's closing brace.
        const int end = tuning.indexOf(field == "red" || field == "green" || field == "blue" || field == "ranges" ? "]" : "}", at);
        // A closing bracket belongs to the old value and goes with it, while a closing brace
        // belongs to the tuning and stays. For red with [0, 256], the text "red": [0, 10] becomes
        // "red": [0, 256] and the comma after it is untouched.
        tuning.replace(at, end - at + (tuning.at(end) == ']' ? 1 : 0), "\"" + field + "\": " + value);
    }
    return R"({"format": "tarsic4-tunings", "version": 1, "tunings": [)" + tuning + "]}";
}

} // namespace

// Each test makes its own stores, so the tests share just the temporary folder and the counter
// that names files in it. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class TestTunings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row.
    void init() { failOnAnyWarning(); }
    void saveReplaceDelete();
    void roundTripThroughFile();
    void importMergesByName();
    void malformedFile_data();
    void malformedFile();
    void unreadableFiles();
    void noFileToRead_data();
    void noFileToRead();

private:
    // Puts the contents in a new file, t1.json, then t2.json and so on, and returns its path, or
    // an empty string if it could not be opened or written in full. The QFile closes on return,
    // which flushes its buffer before the caller reads the file.
    QString write(const QByteArray& contents)
    {
        const QString path = dir.filePath(QStringLiteral("t%1.json").arg(++written));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return QString();
        return path;
    }
    // The folder and what is in it are deleted when the test object is destroyed.
    QTemporaryDir dir;
    int written = 0;
};

void TestTunings::saveReplaceDelete()
{
    TuningStore store;
    QSignalSpy changed(&store, &TuningStore::changed);
    QVERIFY(store.save(ball()));
    QVERIFY(store.save(box()));
    // Only spaces: nothing is left of the name once trimmed, so the tuning is refused.
    QVERIFY(!store.save(Tuning{QStringLiteral("  "), {}, {}, 0}));
    QCOMPARE(store.names(), QStringList({ball().name, box().name}));

    // The same name replaces the tuning in its place; names are trimmed.
    Tuning other = ball();
    other.name = QStringLiteral(" Red ball ");
    other.noiseFilter = 9;
    QVERIFY(store.save(other));
    QCOMPARE(store.names(), QStringList({ball().name, box().name}));
    // The names compared just above show that the tuning is there, so the result of find can be
    // dereferenced.
    QCOMPARE(store.find(ball().name)->noiseFilter, 9);

    QVERIFY(store.remove(ball().name));
    QVERIFY(!store.remove(ball().name));
    QCOMPARE(store.names(), QStringList({box().name}));
    // Two saves, one replacement and one removal make four signals; the refused blank name and the
    // second removal add none.
    QCOMPARE(changed.count(), 4);
}

void TestTunings::roundTripThroughFile()
{
    TuningStore store;
    store.save(ball());
    store.save(box());
    const QString path = dir.filePath(QStringLiteral("shared.json"));
    QString error;
    QVERIFY2(store.exportFile(path, &error), qPrintable(error));

    TuningStore other;
    QVERIFY2(other.importFile(path, &error), qPrintable(error));
    QCOMPARE(other.tunings(), store.tunings());
    // The settings keep the same text.
    TuningStore fromSettings;
    QVERIFY(fromSettings.fromJson(store.toJson(), &error));
    QCOMPARE(fromSettings.tunings(), store.tunings());
}

void TestTunings::importMergesByName()
{
    TuningStore incoming;
    Tuning changedBall = ball();
    // Differs from the stored ball, whose redMin is 192, so the value found after the import tells
    // which of the two was kept.
    changedBall.bounds.redMin = 200;
    incoming.save(changedBall);
    incoming.save(box());
    const QString path = write(incoming.toJson());

    TuningStore store;
    Tuning mine = ball();
    mine.name = QStringLiteral("Mine");
    store.save(ball());
    store.save(mine);
    QString error;
    QVERIFY2(store.importFile(path, &error), qPrintable(error));
    // The ball keeps its first place though its values came from the file, the tuning that the
    // file lacks stays, and the new one goes at the end.
    QCOMPARE(store.names(), QStringList({ball().name, mine.name, box().name}));
    QCOMPARE(store.find(ball().name)->bounds.redMin, 200);
}

void TestTunings::malformedFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("says");

    // An empty "says" marks the row that must import. It also shows that the unaltered text is
    // valid, so that the rows replacing a colour, the ranges or the noise filter fail for that
    // value alone.
    QTest::newRow("well formed") << fileWith("", "") << QString();
    QTest::newRow("not JSON") << QByteArray("{\"format\": ") << QStringLiteral("it is not JSON");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("it is not JSON");
    QTest::newRow("other JSON") << QByteArray("[1, 2]") << QStringLiteral("no file of colour tunings");
    QTest::newRow("other format") << QByteArray(R"({"format": "x", "version": 1, "tunings": []})")
                                  << QStringLiteral("no file of colour tunings");
    QTest::newRow("newer version") << QByteArray(R"({"format": "tarsic4-tunings", "version": 2, "tunings": []})")
                                   << QStringLiteral("version");
    QTest::newRow("no list") << QByteArray(R"({"format": "tarsic4-tunings", "version": 1, "tunings": {}})")
                             << QStringLiteral("no list of \"tunings\"");
    QTest::newRow("tuning not an object")
        << QByteArray(R"({"format": "tarsic4-tunings", "version": 1, "tunings": [3]})")
        << QStringLiteral("tuning 1 is not an object");
    // The name is replaced up to the closing brace, so this tuning holds nothing but a blank name,
    // and the message shows that the name is reported ahead of the absent fields.
    QTest::newRow("no name") << fileWith("name", "\" \"") << QStringLiteral("tuning 1 has no name");
    // Both tunings are valid alone. A name repeated within one file is refused, whereas a name
    // that the store already has is replaced on import.
    QTest::newRow("name twice")
        << QByteArray(R"({"format": "tarsic4-tunings", "version": 1, "tunings": [)"
                      R"({"name": "A", "red": [0, 1], "green": [0, 1], "blue": [0, 1], "ranges": [1, 2, 3], "noiseFilter": 0},)"
                      R"({"name": "A", "red": [0, 1], "green": [0, 1], "blue": [0, 1], "ranges": [1, 2, 3], "noiseFilter": 0}]})")
        << QStringLiteral("\"A\" is there twice");
    QTest::newRow("red above 255") << fileWith("red", "[0, 256]") << QStringLiteral("\"red\" must be");
    QTest::newRow("green negative") << fileWith("green", "[-1, 20]") << QStringLiteral("\"green\" must be");
    // Both numbers lie within 0 to 255; only their order is wrong.
    QTest::newRow("blue minimum above maximum") << fileWith("blue", "[60, 50]") << QStringLiteral("\"blue\" must be");
    QTest::newRow("blue not numbers") << fileWith("blue", "[\"0\", \"50\"]") << QStringLiteral("\"blue\" must be");
    QTest::newRow("red one number") << fileWith("red", "[5]") << QStringLiteral("\"red\" must be");
    QTest::newRow("ranges two numbers") << fileWith("ranges", "[1, 2]") << QStringLiteral("\"ranges\" must be");
    QTest::newRow("noise filter fractional") << fileWith("noiseFilter", "1.5") << QStringLiteral("\"noiseFilter\"");
    // The key is still there, with null as its value.
    QTest::newRow("noise filter missing") << fileWith("noiseFilter", "null") << QStringLiteral("\"noiseFilter\"");
}

void TestTunings::malformedFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, says);

    TuningStore store;
    store.save(ball());
    const QByteArray before = store.toJson();
    // Made after the first save, so that only signals from the import are counted.
    QSignalSpy changed(&store, &TuningStore::changed);
    const QString path = write(contents);
    // Without a file the import would fail for another reason than the row's.
    QVERIFY(!path.isEmpty());

    QString error;
    const bool imported = store.importFile(path, &error);
    if (says.isEmpty()) {
        QVERIFY2(imported, qPrintable(error));
        QCOMPARE(store.find(QStringLiteral("A"))->bounds, (ColourBounds::Bounds{0, 10, 20, 30, 40, 50}));
        QCOMPARE(store.find(QStringLiteral("A"))->ranges, (std::array<int, 3>{1, 2, 3}));
        QCOMPARE(store.find(QStringLiteral("A"))->noiseFilter, 4);
        return;
    }
    QVERIFY(!imported);
    QVERIFY2(error.contains(says), qPrintable(error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("Nothing was changed")), qPrintable(error));
    QCOMPARE(store.toJson(), before);
    QCOMPARE(changed.count(), 0);
    // The settings' copy is read by the same rules.
    QVERIFY(!store.fromJson(contents, &error));
    QCOMPARE(store.toJson(), before);
}

void TestTunings::unreadableFiles()
{
    TuningStore store;
    store.save(ball());
    const QByteArray before = store.toJson();
    QString error;
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    QVERIFY(!store.importFile(missing, &error));
    QVERIFY2(error.contains(missing), qPrintable(error));

    // Far too large for tunings: refused before it is read.
    const QString large = write(QByteArray(2 << 20, ' '));
    // 2 << 20 is 2,097,152 bytes, all spaces. That is not JSON either, so a message about the size
    // shows which check came first.
    QVERIFY(!store.importFile(large, &error));
    QVERIFY2(error.contains(QStringLiteral("larger than")), qPrintable(error));
    QCOMPARE(store.toJson(), before);

    // The folders in this path do not exist, and exporting does not create them.
    QVERIFY(!store.exportFile(dir.filePath(QStringLiteral("no/such/folder/t.json")), &error));
    QVERIFY2(error.contains(QStringLiteral("no/such/folder")), qPrintable(error));
}

// Tunings are shared as files, and a shared "file" may be anything: none of these holds the
// window or fills its memory.
void TestTunings::noFileToRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    // Opening a pipe to read can block until something opens it to write. One already in the
    // folder is kept.
    QVERIFY(QFile::exists(dir.filePath("pipe.json")) || makeNamedPipe(dir.filePath("pipe.json")));
    // Reading this device never reaches an end, and it reports no size that a limit could catch.
    QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.json"));
    // The name ends like a tunings file's, so the suffix cannot tell the folder apart.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.json")));
    QTest::newRow("named pipe") << "pipe.json" << "it is a named pipe, not a file";
    QTest::newRow("a link to /dev/zero") << "zero.json" << "it is a device, not a file";
    QTest::newRow("folder") << "folder.json" << "it is a folder, not a file";
}

void TestTunings::noFileToRead()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    TuningStore store;
    store.save(ball());
    QSignalSpy changed(&store, &TuningStore::changed);
    QString error;
    const QString path = dir.filePath(name);
    QVERIFY(!store.importFile(path, &error));
    // The whole message is compared, so the path, the reason and the closing sentence must all
    // match exactly.
    QCOMPARE(error, "Could not import tunings from " + path + ": " + why + ". Nothing was changed.");
    QCOMPARE(store.names(), QStringList{ball().name});
    QCOMPARE(changed.count(), 0);
}

// Supplies main, which runs the private slots as tests. The .moc file is included after it because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTunings)
#include "tst_tunings.moc"
