// The card: names, listings, operations and their error reports, and a card kept in a
// folder of the host.
#include "simcard.h"
#include "simcardfolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace sim;

namespace {

// Opened without the Text flag, so the bytes come back as they are on the host and a test can tell
// "\n" from "\r\n". A file that cannot be opened gives "<missing>", which a comparison can tell
// from an empty file.
QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole file. The data reaches the host when f is destroyed at the end, so the card
// can read it as soon as this returns. QVERIFY needs a function returning void and leaves this
// helper alone: after a failure here the calling test still runs on.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Flattens a listing to "NAME attributes" in the order the card gives it, so a test can compare it
// with a plain list. Sizes are left out. An empty path lists the current folder.
QByteArrayList names(Card& card, const QByteArray& path = {})
{
    QList<Card::Entry> entries;
    // The error code is dropped for a marker, so a failed listing differs from the empty list that
    // a formatted card gives.
    if (card.list(path, &entries) != 0)
        return {"<error>"};
    QByteArrayList out;
    for (const Card::Entry& e : entries)
        out << e.name + ' ' + e.attributes;
    return out;
}

// One step of a script on a fresh card: the operation, its words, the code it must give.
struct Step {
    // Must be one of the keys in run()'s table.
    QByteArray op;
    // The path the operation works on.
    QByteArray a;
    // The second word: a target path for MV, the attributes for CA, the text for PL. Rows for
    // other operations leave it out, and it is then empty.
    QByteArray b;
};

// Lets a data row name an operation as text: looks the word up, calls the card and gives back its
// code, 0 for success.
int run(Card& card, const Step& s)
{
    using Operation = std::function<int(Card&, const Step&)>;
    // Built on the first call and shared by later ones. That works because the lambdas capture
    // nothing and get the card and the step as arguments.
    static const QHash<QByteArray, Operation> operations = {
        {"CD", [](Card& c, const Step& s) { return c.changeDirectory(s.a); }},
        {"MK", [](Card& c, const Step& s) { return c.makeDirectory(s.a); }},
        {"RM", [](Card& c, const Step& s) { return c.remove(s.a); }},
        {"MV", [](Card& c, const Step& s) { return c.move(s.a, s.b); }},
        {"CA", [](Card& c, const Step& s) { return c.changeAttributes(s.a, s.b); }},
        {"PL", [](Card& c, const Step& s) { return c.appendLine(s.a, s.b); }},
        {"PR", [](Card& c, const Step& s) {
             // The operation needs somewhere to put its result, but a step is judged by its code,
             // so the data is thrown away. LS does the same with its entries.
             QByteArray data;
             return c.read(s.a, &data);
         }},
        {"LS", [](Card& c, const Step& s) {
             QList<Card::Entry> entries;
             return c.list(s.a, &entries);
         }},
    };
    // value() gives an empty function for an unknown word, and calling that throws
    // std::bad_function_call. A new operation therefore needs its table entry before a row can use
    // it.
    return operations.value(s.op)(card, s);
}

} // namespace

// Steps travel through the test table as QVariants, so addColumn() and QFETCH need the type and
// its list known to the meta-type system. The macro has to stand outside the unnamed namespace and
// ahead of the first use.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(QList<Step>)

class TestSimCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, and drops the setting when
    // the function ends, which is why it is not set once for the whole run. The pattern matches
    // any text, so a single warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // for each row. The two names must stay in step.
    void shortNames_data();
    void shortNames();
    void listingLines();
    void freshCard();
    void errors_data();
    void errors();
    void workingWithFiles();
    void spaceAndInformation();
    void formatAndUnmount();
    void noCard();
    void folderIsLoaded();
    void folderGetsTheChanges();
    void folderEscapes();
    void folderFormatLeavesForeignFiles();
    void folderMissing();
};

// The rules are those of 8.3 names: up to eight characters, then optionally a dot and up to three
// more, with small letters turned into capitals.
void TestSimCard::shortNames_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("name"); // empty: not a valid name
    QTest::newRow("upper case") << QByteArray("readme.txt") << QByteArray("README.TXT");
    QTest::newRow("no extension") << QByteArray("Log") << QByteArray("LOG");
    QTest::newRow("full length") << QByteArray("abcdefgh.ijk") << QByteArray("ABCDEFGH.IJK");
    QTest::newRow("odd characters") << QByteArray("$~!(a).{}") << QByteArray("$~!(A).{}");
    // Nine characters, one more than the base may have.
    QTest::newRow("base too long") << QByteArray("ABCDEFGHI") << QByteArray();
    QTest::newRow("extension too long") << QByteArray("NAME.TEXT") << QByteArray();
    QTest::newRow("two dots") << QByteArray("A.B.C") << QByteArray();
    QTest::newRow("leading dot") << QByteArray(".HIDDEN") << QByteArray();
    QTest::newRow("trailing dot") << QByteArray("A.") << QByteArray();
    QTest::newRow("blank") << QByteArray("A B") << QByteArray();
    QTest::newRow("quote") << QByteArray("A\"B") << QByteArray();
    QTest::newRow("star") << QByteArray("A*") << QByteArray();
    // The UTF-8 bytes of a single letter outside ASCII; by length alone the name would fit.
    QTest::newRow("not ASCII") << QByteArray("\xc3\xbc.TXT") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSimCard::shortNames()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, name);
    const std::optional<QByteArray> got = Card::shortName(text);
    // A refused name comes back as nullopt and is turned into the empty array that the table uses
    // for "not valid".
    QCOMPARE(got.value_or(QByteArray()), name);
}

void TestSimCard::listingLines()
{
    QCOMPARE(Card::paddedName("README.TXT"), QByteArray("README.TXT  "));
    QCOMPARE(Card::paddedName("ABCDEFGH.IJK"), QByteArray("ABCDEFGH.IJK"));
    QCOMPARE(Card::paddedName(".."), QByteArray("..          "));
    QCOMPARE(Card::listingLine({"A.TXT", "R____A", 1234}), QByteArray("\"A.TXT       \" R____A 1234"));
    // A folder's line ends after its attributes; the size of 0 is not printed.
    QCOMPARE(Card::listingLine({"LOG", "____D_", 0}), QByteArray("\"LOG         \" ____D_"));
}

// Fixes the contents that later tests count on. The root has no "." and ".." entries, while the
// LOG folder does.
void TestSimCard::freshCard()
{
    Card card;
    QCOMPARE(names(card), (QByteArrayList{"README.TXT _____A", "VERSION.TXT R____A", "LOG ____D_"}));
    QCOMPARE(names(card, "LOG"), (QByteArrayList{". ____D_", ".. ____D_", "LOG00001.TXT _____A"}));
    QByteArray text;
    QCOMPARE(card.read("readme.txt", &text), 0);
    QVERIFY(text.startsWith("Tarsic4 micro SD card\r\n"));
    QCOMPARE(card.currentPath(), QByteArray("/"));
}

// Each row starts from a fresh card, runs the steps in "before", which must succeed, and then
// expects "step" to fail with "code". The code depends on where a path goes wrong: a missing last
// name gives CardNotFound, a missing folder on the way CardBadPath, and a file on the way
// CardNotADirectory.
void TestSimCard::errors_data()
{
    QTest::addColumn<QList<Step>>("before");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("code");

    const QList<Step> none;
    QTest::newRow("CD missing") << none << Step{"CD", "NOPE"} << int(CardNotFound);
    QTest::newRow("CD into a file") << none << Step{"CD", "README.TXT"} << int(CardNotADirectory);
    QTest::newRow("through a file") << none << Step{"PR", "README.TXT/X"} << int(CardNotADirectory);
    QTest::newRow("through a missing folder") << none << Step{"MK", "NOPE/SUB"} << int(CardBadPath);
    // A name with a blank is invalid. On the way through a path that counts as a bad path; as the
    // last name of something to be made, as in the next row, it is CardBadName.
    QTest::newRow("through a bad name") << none << Step{"PR", "A B/X"} << int(CardBadPath);
    QTest::newRow("bad target name") << none << Step{"MK", "TOOLONGNAME"} << int(CardBadName);
    QTest::newRow("empty name") << none << Step{"MK", ""} << int(CardBadName);
    // Small letters are folded first, so "log" meets the existing LOG.
    QTest::newRow("MK existing") << none << Step{"MK", "log"} << int(CardExists);
    QTest::newRow("MK existing file") << none << Step{"MK", "README.TXT"} << int(CardExists);
    QTest::newRow("MK root") << none << Step{"MK", "/"} << int(CardExists);
    QTest::newRow("RM missing") << none << Step{"RM", "NOPE.TXT"} << int(CardNotFound);
    QTest::newRow("RM not empty") << none << Step{"RM", "LOG"} << int(CardNotEmpty);
    QTest::newRow("RM read-only") << none << Step{"RM", "VERSION.TXT"} << int(CardReadOnly);
    QTest::newRow("RM root") << none << Step{"RM", "/"} << int(CardAccessDenied);
    // LOG holds a file, yet the answer is not CardNotEmpty: "." is refused as a name to remove.
    QTest::newRow("RM dot") << QList<Step>{{"CD", "LOG"}} << Step{"RM", "."} << int(CardAccessDenied);
    // E is empty, so being the current folder is the one thing that keeps it. The absolute path
    // shows that the folder itself is compared, not the way it was written.
    QTest::newRow("RM the current folder") << QList<Step>{{"MK", "E"}, {"CD", "E"}} << Step{"RM", "/E"}
                                           << int(CardAccessDenied);
    QTest::newRow("PL read-only") << none << Step{"PL", "VERSION.TXT", "x"} << int(CardReadOnly);
    QTest::newRow("PL to a folder") << none << Step{"PL", "LOG", "x"} << int(CardNotAFile);
    QTest::newRow("PR a folder") << none << Step{"PR", "LOG"} << int(CardNotAFile);
    QTest::newRow("PR missing") << none << Step{"PR", "NOPE.TXT"} << int(CardNotFound);
    QTest::newRow("MV missing") << none << Step{"MV", "NOPE.TXT", "X.TXT"} << int(CardNotFound);
    QTest::newRow("MV read-only") << none << Step{"MV", "VERSION.TXT", "X.TXT"} << int(CardReadOnly);
    // An existing folder as the target is not taken as "move it in there"; the name is simply in
    // use.
    QTest::newRow("MV onto another") << none << Step{"MV", "README.TXT", "LOG"} << int(CardExists);
    // LOG/SUB lies inside LOG, so the move would hang the folder below itself.
    QTest::newRow("MV into itself") << none << Step{"MV", "LOG", "LOG/SUB"} << int(CardAccessDenied);
    QTest::newRow("MV to a bad name") << none << Step{"MV", "README.TXT", "READ ME"} << int(CardBadName);
    // The D in the fifth place would turn a file into a folder; CA refuses that with CardReadOnly.
    QTest::newRow("CA making a folder") << none << Step{"CA", "README.TXT", "____DA"} << int(CardReadOnly);
    QTest::newRow("CA on the root") << none << Step{"CA", "/", "____D_"} << int(CardAccessDenied);
    QTest::newRow("CA missing") << none << Step{"CA", "NOPE", "______"} << int(CardNotFound);
    QTest::newRow("LS a file") << none << Step{"LS", "README.TXT"} << int(CardNotADirectory);
    QTest::newRow("LS missing") << none << Step{"LS", "NOPE"} << int(CardNotFound);
}

void TestSimCard::errors()
{
    QFETCH(QList<Step>, before);
    QFETCH(Step, step);
    QFETCH(int, code);
    Card card;
    for (const Step& s : before)
        QCOMPARE(run(card, s), 0);
    // Taken by the absolute path, because the steps before may have changed the current folder, as
    // the row "RM dot" does.
    const QByteArrayList listed = names(card, "/");
    QCOMPARE(run(card, step), code);
    QCOMPARE(names(card, "/"), listed); // a failed command changes nothing
}

// One card is carried through the whole test, so each block builds on the folder and files the one
// before left behind.
void TestSimCard::workingWithFiles()
{
    Card card;
    QCOMPARE(card.makeDirectory("new"), 0);
    QCOMPARE(card.changeDirectory("NEW"), 0);
    QCOMPARE(card.currentPath(), QByteArray("/NEW"));
    QCOMPARE(names(card), (QByteArrayList{". ____D_", ".. ____D_"}));
    // The first line creates the file. The second, written with another case, goes to the same
    // file, so the text read back has both, each closed with CR LF.
    QCOMPARE(card.appendLine("a.txt", "hello"), 0);
    QCOMPARE(card.appendLine("A.TXT", "again"), 0);
    QByteArray text;
    QCOMPARE(card.read("/new/a.txt", &text), 0);
    QCOMPARE(text, QByteArray("hello\r\nagain\r\n"));

    // The target is relative to the current folder /NEW, so ".." puts the file in the root, under
    // a new name in the same step.
    QCOMPARE(card.move("A.TXT", "../B.TXT"), 0);
    QCOMPARE(names(card), (QByteArrayList{". ____D_", ".. ____D_"}));
    QCOMPARE(card.changeDirectory(".."), 0);
    QCOMPARE(card.changeDirectory(".."), 0); // the root's parent is the root
    QVERIFY(names(card).contains("B.TXT _____A"));

    QCOMPARE(card.changeAttributes("B.TXT", "RH___A"), 0);
    QVERIFY(names(card).contains("B.TXT RH___A"));
    QCOMPARE(card.appendLine("B.TXT", "x"), int(CardReadOnly));
    // Takes away R, H and A together. With R gone the append works again, and the A seen
    // afterwards can only come from that append.
    QCOMPARE(card.changeAttributes("B.TXT", "______"), 0);
    QCOMPARE(card.appendLine("B.TXT", "x"), 0);
    QVERIFY(names(card).contains("B.TXT _____A")); // a changed file is to be archived

    // Both names fold to the same entry. Were it treated as a move onto another file, the answer
    // would be CardExists.
    QCOMPARE(card.move("b.txt", "B.TXT"), 0); // the same entry
    QCOMPARE(card.move("NEW", "LOG/OLD"), 0);
    // A backslash separates folders as a slash does.
    QCOMPARE(names(card, "\\LOG"), (QByteArrayList{". ____D_", ".. ____D_", "LOG00001.TXT _____A", "OLD ____D_"}));
    QCOMPARE(card.remove("LOG/OLD"), 0);
    QCOMPARE(card.remove("B.TXT"), 0);
    QCOMPARE(names(card), (QByteArrayList{"README.TXT _____A", "VERSION.TXT R____A", "LOG ____D_"}));

    QByteArray dumped;
    // Three digits after FRAME fill the eight characters of the base. Numbers start at 0, and a
    // second write takes the next one instead of replacing FRAME000.BMP.
    QCOMPARE(card.writeNumbered("FRAME", 3, "BMP", "x", &dumped), 0);
    QCOMPARE(dumped, QByteArray("FRAME000.BMP"));
    QCOMPARE(card.writeNumbered("FRAME", 3, "BMP", "y", &dumped), 0);
    QCOMPARE(dumped, QByteArray("FRAME001.BMP"));
}

// Space is counted in whole clusters, so a small file costs as much as one that fills its cluster.
void TestSimCard::spaceAndInformation()
{
    Card card;
    quint32 freeBefore = 0, usedBefore = 0;
    QCOMPARE(card.space(&freeBefore, &usedBefore), 0);
    QCOMPARE(freeBefore + usedBefore, Card::Clusters * Card::SectorsPerCluster);
    QCOMPARE(usedBefore, 4 * Card::SectorsPerCluster); // three files, one folder
    // With the CR LF the line is 20002 bytes. A cluster has 32 sectors of 512 bytes, or 16384, so
    // one is too small and two are taken.
    QCOMPARE(card.appendLine("BIG.TXT", QByteArray(20000, 'x')), 0); // two clusters
    quint32 freeAfter = 0, usedAfter = 0;
    QCOMPARE(card.space(&freeAfter, &usedAfter), 0);
    QCOMPARE(usedAfter - usedBefore, 2 * Card::SectorsPerCluster);

    Card::Information info;
    QCOMPARE(card.information(&info), 0);
    // Label and type keep the fixed widths of the FAT boot sector, 11 and 8 characters, filled up
    // with blanks.
    QCOMPARE(info.label, QByteArray("TARSIC4    "));
    QCOMPARE(info.type, QByteArray("FAT16   "));
    QCOMPARE(info.bytesPerSector, 512u);
    QCOMPARE(info.dataSectors, info.clusters * info.sectorsPerCluster);
}

// Unmounting keeps the contents, while formatting empties the card and gives the volume a new id.
void TestSimCard::formatAndUnmount()
{
    Card card;
    Card::Information before;
    card.information(&before);
    QCOMPARE(card.changeDirectory("LOG"), 0);
    QCOMPARE(card.unmount(), 0);
    // Mounted again on the next command, in the root.
    QCOMPARE(names(card).size(), 3);
    QCOMPARE(card.format(), 0);
    QCOMPARE(names(card), QByteArrayList());
    Card::Information after;
    card.information(&after);
    QVERIFY(after.volumeId != before.volumeId);
    quint32 freeSectors = 0, usedSectors = 0;
    card.space(&freeSectors, &usedSectors);
    // An empty root uses no data sectors, so nothing is left to count.
    QCOMPARE(usedSectors, 0u);
}

// Without a card the operations tried here all answer CardNotPresent, even a change to the root.
// Once a card is put in, the next command works without a separate mount.
void TestSimCard::noCard()
{
    CardOptions options;
    options.present = false;
    Card card(options);
    QList<Card::Entry> entries;
    QCOMPARE(card.list({}, &entries), int(CardNotPresent));
    QCOMPARE(card.changeDirectory("/"), int(CardNotPresent));
    QCOMPARE(card.format(), int(CardNotPresent));
    QCOMPARE(card.unmount(), int(CardNotPresent));
    quint32 f = 0, u = 0;
    QCOMPARE(card.space(&f, &u), int(CardNotPresent));
    card.setPresent(true);
    QCOMPARE(card.list({}, &entries), 0);
}

// Checks which entries of a host folder become part of the card: those whose names fit 8.3 do, in
// capitals, while longer names and symbolic links are left out.
void TestSimCard::folderIsLoaded()
{
    QTemporaryDir dir;
    // Stands for the rest of the host, which the card must not show.
    QTemporaryDir outside;
    writeText(dir.filePath("readme.txt"), "from the host\n");
    writeText(dir.filePath("Long File Name.txt"), "not on the card");
    // Written before its mode becomes 0444, since it could not be opened for writing afterwards.
    // The missing write permission is what shows up as R in the listing.
    writeText(dir.filePath("RO.TXT"), "r");
    ::chmod(QFile::encodeName(dir.filePath("RO.TXT")).constData(), 0444);
    QVERIFY(QDir(dir.path()).mkpath("SUB/DEEPER"));
    writeText(dir.filePath("SUB/INNER.TXT"), "inner");
    writeText(outside.filePath("SECRET.TXT"), "secret");
    QVERIFY(QFile::link(outside.filePath("SECRET.TXT"), dir.filePath("LINK.TXT")));
    // A link to a folder beside the link to a file above, because the two could be let in by
    // different ways: one by a path through it, the other by its own name.
    QVERIFY(QFile::link(outside.path(), dir.filePath("OUT")));

    CardOptions options;
    options.folder = dir.path();
    Card card(options);
    QCOMPARE(card.openError(), QString());
    QByteArrayList root = names(card);
    // Sorted so that the test does not depend on the order in which the root was loaded.
    std::sort(root.begin(), root.end());
    QCOMPARE(root, (QByteArrayList{"README.TXT _____A", "RO.TXT R____A", "SUB ____D_"}));
    QCOMPARE(names(card, "sub"), (QByteArrayList{". ____D_", ".. ____D_", "DEEPER ____D_", "INNER.TXT _____A"}));
    QByteArray text;
    QCOMPARE(card.read("README.TXT", &text), 0);
    QCOMPARE(text, QByteArray("from the host\n"));
    // The links are treated as if they were not there: OUT is a missing folder on the way, so
    // CardBadPath, and LINK.TXT a missing last name, so CardNotFound.
    QCOMPARE(card.read("OUT/SECRET.TXT", &text), int(CardBadPath));
    QCOMPARE(card.read("LINK.TXT", &text), int(CardNotFound));
}

// A change made through the card must be on the host as soon as the call returns; the test looks
// at the host's files directly after each one.
void TestSimCard::folderGetsTheChanges()
{
    QTemporaryDir dir;
    writeText(dir.filePath("readme.txt"), "one\n");
    CardOptions options;
    options.folder = dir.path();
    Card card(options);

    QCOMPARE(card.appendLine("README.TXT", "two"), 0);
    // The file keeps the host's own spelling, readme.txt, and the old "\n" stays as it was; only
    // the added line ends in CR LF.
    QCOMPARE(fileText(dir.filePath("readme.txt")), QByteArray("one\ntwo\r\n"));
    QCOMPARE(card.makeDirectory("LOG"), 0);
    QCOMPARE(card.appendLine("log/today.txt", "entry"), 0);
    // What the card creates itself gets its name in capitals on the host.
    QCOMPARE(fileText(dir.filePath("LOG/TODAY.TXT")), QByteArray("entry\r\n"));
    QCOMPARE(card.move("LOG/TODAY.TXT", "OLD.TXT"), 0);
    QVERIFY(QFile::exists(dir.filePath("OLD.TXT")));
    QVERIFY(!QFile::exists(dir.filePath("LOG/TODAY.TXT")));
    QCOMPARE(card.move("readme.txt", "README.TXT"), 0); // only the case differs on the host
    // Works because the move above took the folder's last file away.
    QCOMPARE(card.remove("LOG"), 0);
    QVERIFY(!QFileInfo::exists(dir.filePath("LOG")));
    QByteArray dumped;
    QCOMPARE(card.writeNumbered("BITMAP", 2, "BMP", "BM", &dumped), 0);
    QCOMPARE(fileText(dir.filePath("BITMAP00.BMP")), QByteArray("BM"));

    // The host changed a file behind the card's back: the card reads what is there.
    writeText(dir.filePath("OLD.TXT"), "changed");
    QByteArray text;
    QCOMPARE(card.read("OLD.TXT", &text), 0);
    QCOMPARE(text, QByteArray("changed"));

    // Something the host holds under a name the card does not show keeps a folder from going.
    QCOMPARE(card.makeDirectory("KEEP"), 0);
    writeText(dir.filePath("KEEP/not shown.txt"), "x");
    // The card sees KEEP as empty, but the host folder is not. The removal is refused, so the
    // unseen file is not deleted.
    QCOMPARE(card.remove("KEEP"), int(CardNotEmpty));
}

// Checks from both sides that nothing outside the folder is read or written: first through the
// card's paths, then through CardFolder directly.
void TestSimCard::folderEscapes()
{
    // The card's folder lies one level down, so a file that slipped out through ".." would land
    // where the test can look for it.
    QTemporaryDir parent;
    const QString folder = parent.filePath("card");
    QVERIFY(QDir().mkpath(folder + "/SUB"));
    QTemporaryDir outside;
    CardOptions options;
    options.folder = folder;
    Card card(options);

    // ".." stops at the card's root, and an absolute path starts there.
    QCOMPARE(card.appendLine("../../UP.TXT", "x"), 0);
    QVERIFY(QFile::exists(folder + "/UP.TXT"));
    QVERIFY(!QFile::exists(parent.filePath("UP.TXT")));
    const QString abs = outside.filePath("ABS.TXT");
    // The leading slash means the card's root, and the folders of the host's path do not exist
    // there.
    QCOMPARE(card.appendLine(QFile::encodeName(abs), "x"), int(CardBadPath));
    QVERIFY(!QFile::exists(abs));

    // A folder swapped for a link to elsewhere after loading is not followed.
    QVERIFY(QDir(folder).rmdir("SUB"));
    QVERIFY(QFile::link(outside.path(), folder + "/SUB"));
    // The card still holds SUB from loading, so the path is found and the refusal comes from the
    // host side, as CardDiskIo and not CardBadPath.
    QCOMPARE(card.appendLine("SUB/EVIL.TXT", "x"), int(CardDiskIo));
    QVERIFY(!QFile::exists(outside.filePath("EVIL.TXT")));
    QByteArray text;
    // Puts a real file behind the link, so that the read further down would succeed if the link
    // were followed.
    writeText(outside.filePath("IN.TXT"), "secret");
    QCOMPARE(card.makeDirectory("SUB/NEW"), int(CardDiskIo));

    // The folder refuses names that could step out of it, whatever the card asks.
    CardFolder host(folder);
    QString error;
    QVERIFY(host.open(&error));
    // Each name in the list stands for one level. The three attempts are "..", a separator inside
    // one name, and a whole absolute path as a name.
    QCOMPARE(host.create({"..", "OUT.TXT"}, "x"), int(CardDiskIo));
    QCOMPARE(host.create({"../OUT.TXT"}, "x"), int(CardDiskIo));
    QCOMPARE(host.create({QFile::encodeName(outside.filePath("OUT.TXT"))}, "x"), int(CardDiskIo));
    QCOMPARE(host.read({"SUB", "IN.TXT"}, &text), int(CardDiskIo));
    QVERIFY(!QFile::exists(parent.filePath("OUT.TXT")));
    QVERIFY(!QFile::exists(outside.filePath("OUT.TXT")));
}

// Formatting removes what the card shows and leaves what it does not. The photo's name does not
// fit 8.3, so it stays, and its folder has to stay with it and is listed as empty.
void TestSimCard::folderFormatLeavesForeignFiles()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("PICS"));
    writeText(dir.filePath("PICS/A.BMP"), "a");
    writeText(dir.filePath("PICS/holiday photo.jpg"), "not the card's");
    writeText(dir.filePath("B.TXT"), "b");
    CardOptions options;
    options.folder = dir.path();
    Card card(options);
    QCOMPARE(card.format(), 0);
    QVERIFY(!QFile::exists(dir.filePath("B.TXT")));
    QVERIFY(!QFile::exists(dir.filePath("PICS/A.BMP")));
    QVERIFY(QFile::exists(dir.filePath("PICS/holiday photo.jpg")));
    QCOMPARE(names(card, "PICS"), (QByteArrayList{". ____D_", ".. ____D_"}));
}

// A missing folder does not stop the constructor; the reason is kept as text for openError(),
// which is empty after a good start, as in folderIsLoaded().
void TestSimCard::folderMissing()
{
    CardOptions options;
    options.folder = "/nonexistent-folder/card";
    Card card(options);
    QVERIFY(card.openError().contains("no such folder"));
}

// Runs with a QCoreApplication and needs no display. The moc output is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSimCard)
#include "tst_simcard.moc"
