// The Disk tab against the simulated camera's card: listing, folders, copying files to the
// computer, entry operations with their error reports, disk information, format and
// unmount, and entry names from the camera that would reach outside the temporary directory.
#include "oddfiles.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The body of the box shown when an operation is refused because another call is still running.
// busyRefusalRestoresControls() compares it word for word behind four different titles, so a
// change of the wording in the window has to be made here too.
const QString Busy = QStringLiteral("Please wait until the graphical user interface is not busy");

} // namespace

// A typical test brings up its window with connectAndList() or connectToScript(), works the
// controls of the tab, and then compares what three places say: the dialogs collected in
// `answers`, the rows of the list, and the card itself. A click returns only when its operation is
// over, so answers to dialogs are queued before the click, and whatever must happen during the
// operation hangs on a timer started earlier.
class DiskTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listingAndSelection();
    void enterAndLeaveFolder();
    // Qt Test calls a slot ending in _data once, to build a table, and then runs the slot of the
    // same name without the ending once for each row, with init() and cleanup() around every run.
    void openFile_data();
    void openFile();
    void noProgramForTheCopy_data();
    void noProgramForTheCopy();
    void saveAs_data();
    void saveAs();
    void saveAsCancelled();
    void saveAsUnwritable_data();
    void saveAsUnwritable();
    void saveAsToAFullDisk();
    void saveAsCutShort_data();
    void saveAsCutShort();
    void tooLargeFileIsNotTransferred();
    void fileChangedSinceListing_data();
    void fileChangedSinceListing();
    void longestListing();
    void deleteEntry_data();
    void deleteEntry();
    void renameAndMove_data();
    void renameAndMove();
    void attributes_data();
    void attributes();
    void newFileAndFolder_data();
    void newFileAndFolder();
    void pastedLinesStayOneLine_data();
    void pastedLinesStayOneLine();
    void busyRefusalRestoresControls();
    void diskInformationAndSpace_data();
    void diskInformationAndSpace();
    void tabShownQuietly();
    void emptyListFitsItsHeaders();
    void formatAndUnmount_data();
    void formatAndUnmount();
    void erasingAsksFirst_data();
    void erasingAsksFirst();
    void sortOrder();
    void controlFailuresLeaveDisplays();
    void localCopyNames_data();
    void localCopyNames();
    void hostileNamesFromTheCamera();
    void markupInNamesShownAsText();
    void namesWithQuotesAreRefusedWithTheReason_data();
    void namesWithQuotesAreRefusedWithTheReason();
    void charactersTheCardCannotStore_data();
    void charactersTheCardCannotStore();
    void plantedLinkIsNotFollowed();
    void lineLostDuringListing();

private:
    // "name|size|attributes" of every row, in the list's order.
    QStringList rows() const;
    QTreeWidgetItem* row(const QString& name) const;
    void select(const QString& name);
    void connectAndList();
    QStringList cardNames(const QByteArray& path = {});
    // Save As on the current entry, the dialog answered with `path` (a null path cancels).
    void saveAs(const QString& path);
    // An empty folder to save into, apart from the temporary directory with the opened copies.
    QString savingFolder() const
    {
        // The folder lies under the settings folder and not under `temporary`: copyFolder() counts
        // the folders in there, and several tests check that nothing at all was put there.
        // mkpath() also succeeds for a folder that exists, so a test may call this more than once.
        const QString folder = settingsFolder->filePath(QStringLiteral("saved"));
        return QDir().mkpath(folder) ? folder : QString();
    }
    // The names in a folder.
    static QStringList namesIn(const QString& folder)
    {
        // Hidden entries are listed too, so a partial file left behind under a dotted name would
        // make the comparison fail.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QByteArray contentsOf(const QString& path)
    {
        // A file that cannot be opened gives a marker text instead of an empty array; otherwise a
        // missing copy would pass for an empty one.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
    }
    // A window connected to a camera made of a script.
    void connectToScript(const std::function<void(ScriptedPeer&)>& script);

    // The window's private folder of copies inside the test's temporary directory; empty
    // while there is none.
    QString copyFolder() const
    {
        // The folder's name is not known beforehand, so it is found as the single folder inside
        // `temporary`. With none, or with two or more, the result is empty; a test that makes
        // another folder in the temporary directory has to ask for this path first.
        const QDir dir(temporary->path());
        const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return folders.size() == 1 ? dir.filePath(folders.first()) : QString();
    }

    // Stands in for the system's temporary directory during one test: init() points TMPDIR at it
    // and cleanup() deletes it with all it holds.
    std::unique_ptr<QTemporaryDir> temporary;
    // The value of TMPDIR from before the test. A null array means that the variable was not set,
    // which cleanup() tells apart from a set value.
    QByteArray savedTmpDir;
    // Receives the file URLs that would otherwise go to the desktop, so no program starts during
    // the tests. It is registered by address in init() and taken off in cleanup(), and as a member
    // it keeps its list from one test to the next unless that is emptied.
    UrlRecorder recorder;
};

// Runs once, before the first init(). Expected texts such as 1,048,577 and those built with a
// default QLocale() rely on this locale, so on a machine with other settings they would differ
// without it.
void DiskTest::initTestCase()
{
    // Sizes and sector counts show group separators, as on most desktops.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void DiskTest::init()
{
    // The fixture comes first, then the redirected TMPDIR: it has to be in place before a test
    // opens a file, or the window's folder of copies would land in the real temporary directory,
    // where copyFolder() does not look.
    initFixture();
    // Copies from the card go into a temporary directory of this test's own.
    temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(temporary->isValid());
    savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary->path()));
    // The recorder outlives single tests, so the URLs of the test before are dropped here.
    recorder.urls.clear();
    // From here on QDesktopServices::openUrl() with a file URL calls the recorder's open() slot
    // instead of the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
}

void DiskTest::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The window goes while `temporary` still exists and TMPDIR still points to it, since closing
    // the window removes its own folder of copies from there.
    cleanupFixture();
    // A variable that was not set is removed again; putting back the null value would leave it set
    // but empty.
    if (savedTmpDir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpDir);
    temporary.reset();
}

// The size is the text as shown, with group separators, and stays empty for folders, as in
// LOG||____D_. Rows are read from the view itself, so the result follows the sorting in force;
// sortOrder() builds on that.
QStringList DiskTest::rows() const
{
    QStringList list;
    QTreeWidget* view = ui()->diskView;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = view->topLevelItem(i);
        list.append(item->text(0) + '|' + item->text(1) + '|' + item->text(2));
    }
    return list;
}

QTreeWidgetItem* DiskTest::row(const QString& name) const
{
    // The match is exact and on the name column only. value(0) yields null for an empty result,
    // which the tests use to check that an entry is gone. Look an entry up again after a new
    // listing instead of keeping the pointer.
    const QList<QTreeWidgetItem*> found = ui()->diskView->findItems(name, Qt::MatchExactly, 0);
    return found.value(0);
}

void DiskTest::select(const QString& name)
{
    QTreeWidgetItem* item = row(name);
    // The check returns from this helper only, so the calling test runs on; the message names the
    // entry that was not found.
    QVERIFY2(item, qPrintable(name));
    // Making the row current is what fills the name boxes and the attribute boxes, so tests that
    // type a name must do it after this call.
    ui()->diskView->setCurrentItem(item);
}

// Leaves the window connected, with the root folder listed in three rows: LOG, README.TXT and
// VERSION.TXT. Many tests below count on those three. The empty description shows that neither
// connecting nor listing left a box in `answers`.
void DiskTest::connectAndList()
{
    connectToSimulator();
    ui()->LSPushButton->click();
    QCOMPARE(answers->describe(), QString());
}

// Asks the simulated card directly, past the window, so a test can tell a change on the card from
// one that only the list shows. An entry comes out as its name, a space and its attributes, such
// as README.TXT _____A.
QStringList DiskTest::cardNames(const QByteArray& path)
{
    return simulator->withCamera([&](sim::Camera& c) {
        QList<sim::Card::Entry> entries;
        c.card().list(path, &entries);
        QStringList names;
        for (const sim::Card::Entry& e : entries)
            names.append(QString::fromLatin1(e.name + ' ' + e.attributes));
        return names;
    });
}

void DiskTest::saveAs(const QString& path)
{
    // The answer is queued before the click, because the click does not return until the file
    // dialog has been answered. A file has to be the current entry: for a folder the button is
    // disabled and the check below fails.
    answers->chooseFile(path);
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("saveAsPushButton"))->isEnabled());
    window->findChild<QPushButton*>(QStringLiteral("saveAsPushButton"))->click();
}

void DiskTest::connectToScript(const std::function<void(ScriptedPeer&)>& script)
{
    silentPeer = std::make_unique<PtyPeer>();
    QVERIFY(silentPeer->start());
    // The script is installed before Begin, so it is there for whatever the window sends first.
    // Tests may call withScript() again later, to change a reply or to empty the record of
    // commands.
    silentPeer->withScript(script);
    makeWindow({{silentPeer->devicePath(), silentPeer->devicePath()}});
    // Answers the port selection that Begin brings up with the first and only port. Clearing
    // `answers` at the end drops that dialog, so that a test sees its own boxes only.
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    answers->clear();
}

void DiskTest::listingAndSelection()
{
    connectAndList();
    // The size of README.TXT is taken from the card and formatted as the list does it, so its text
    // can change without touching this test. The 38 bytes of VERSION.TXT are fixed in the expected
    // row.
    const QString readme = QLocale().toString(simulator->withCamera([](sim::Camera& c) {
        QByteArray data;
        c.card().read("/README.TXT", &data);
        return data.size();
    }));
    QCOMPARE(rows(), (QStringList{"LOG||____D_", "README.TXT|" + readme + "|_____A", "VERSION.TXT|38|R____A"}));
    QVERIFY(!row("LOG")->icon(0).isNull());

    // Selecting a file offers its name in two boxes, for renaming and for appending a line. The
    // check boxes follow the attributes R____A: read-only and archive ticked, hidden not.
    select("VERSION.TXT");
    QCOMPARE(ui()->entryNameEdit->text(), QStringLiteral("VERSION.TXT"));
    QCOMPARE(ui()->newFileNameEdit->text(), QStringLiteral("VERSION.TXT"));
    QVERIFY(ui()->selectedItemBox->isEnabled());
    QVERIFY(ui()->readOnlyCheckBox->isChecked());
    QVERIFY(ui()->archiveCheckBox->isEnabled());
    QVERIFY(ui()->archiveCheckBox->isChecked());
    QVERIFY(!ui()->hiddenCheckBox->isChecked());

    // A folder's name goes to the box for new folders instead, the box for files is emptied, and
    // the archive attribute cannot be changed for it.
    select("LOG");
    QCOMPARE(ui()->newFolderNameEdit->text(), QStringLiteral("LOG"));
    QCOMPARE(ui()->newFileNameEdit->text(), QString());
    QVERIFY(!ui()->archiveCheckBox->isEnabled());
    QVERIFY(!ui()->readOnlyCheckBox->isChecked());

    // A new listing leaves no stale selection behind.
    ui()->LSPushButton->click();
    // With nothing current, the controls that act on an entry are disabled and its name is gone,
    // so no operation can reach an entry picked from the earlier list.
    QCOMPARE(ui()->diskView->currentItem(), nullptr);
    QVERIFY(!ui()->selectedItemBox->isEnabled());
    QCOMPARE(ui()->entryNameEdit->text(), QString());
    QCOMPARE(answers->describe(), QString());

    // A failed listing keeps the old one.
    simulator->withCamera([](sim::Camera& c) { c.card().setPresent(false); });
    // The card is taken out between two listings. The box gives the camera's reason, the smaller
    // text below it says what to do, and the three rows stay.
    ui()->LSPushButton->click();
    QCOMPARE(answers->describe(), QStringLiteral("List Directory Error: The card's folder was not listed. The camera's "
                                                 "reason: A micro SD card was not detected."));
    QCOMPARE(answers->seen().constLast().informative,
             QStringLiteral("Put a micro SD card into the camera, then press Refresh."));
    QCOMPARE(rows().size(), 3);
}

void DiskTest::enterAndLeaveFolder()
{
    connectAndList();
    // Emitting the signal stands for a double click or the Enter key on the row, without depending
    // on mouse positions or on the desktop's way of activating items.
    emit ui()->diskView->itemActivated(row("LOG"), 0);
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(simulator->withCamera([](sim::Camera& c) { return c.card().currentPath(); }), QByteArray("/LOG"));
    // Inside a folder the card also lists the two dot entries, which the root does not have: three
    // rows here, and three others again after going back through the ".." row.
    QCOMPARE(rows(), (QStringList{"..||____D_", ".||____D_", "LOG00001.TXT|44|_____A"}));

    // The "Open" button does the same for the current entry.
    select("..");
    ui()->CDPRPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(simulator->withCamera([](sim::Camera& c) { return c.card().currentPath(); }), QByteArray("/"));
    QCOMPARE(rows().size(), 3);
    QVERIFY(row("README.TXT"));

    // A folder the card no longer has: the error, and the list as it was.
    simulator->withCamera([](sim::Camera& c) {
        // The file goes first because the card refuses to delete a folder that still holds
        // something. The window is not told, so its list still shows LOG when it is activated.
        c.card().remove("/LOG/LOG00001.TXT");
        c.card().remove("/LOG");
    });
    emit ui()->diskView->itemActivated(row("LOG"), 0);
    QCOMPARE(answers->describe(), QStringLiteral("Change Directory Error: The folder LOG was not opened. The camera's "
                                                 "reason: The file or directory was not found."));
    QVERIFY(row("LOG"));
}

void DiskTest::openFile_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("text") << QByteArray("NOTES.TXT") << QByteArray("first line");
    // The empty name is a sign for openFile() to use a stem and an ending of its own; the contents
    // are empty as well, so a file of no bytes is copied.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QByteArray big;
    // The letters A to Z repeat until there are 1,048,576 bytes. As 26 does not divide the usual
    // block sizes, a lost, doubled or swapped block would change the contents.
    for (int i = 0; big.size() < 1048576; ++i)
        big.append(char('A' + i % 26));
    // Exactly at the limit: still copied.
    QTest::newRow("1 MiB") << QByteArray("BIG.BIN") << big;
}

void DiskTest::openFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, contents);
    connectToSimulator();
    const QByteArray made = simulator->withCamera([&](sim::Camera& c) {
        QByteArray used;
        const QList<QByteArray> parts = name.isEmpty() ? QList<QByteArray>{"EMPTY", "TXT"} : name.split('.');
        // The card makes up the final name from a stem of at most five characters, the number 1
        // and the ending, and hands it back in `used`. The test therefore goes on with `made` and
        // not with the name from the table.
        c.card().writeNumbered(parts[0].left(5), 1, parts[1], contents, &used);
        return used;
    });
    QVERIFY(!made.isEmpty());
    ui()->LSPushButton->click();
    select(QString::fromLatin1(made));
    QCOMPARE(row(QString::fromLatin1(made))->text(1), QLocale().toString(contents.size()));
    // The copy goes into a folder of this run's own, private to the user.
    ui()->CDPRPushButton->click();
    QCOMPARE(answers->describe(), QString());
    const QString folder = copyFolder();
    QVERIFY(!folder.isEmpty());
    // Neither the group nor others may read the folder: the permissions are masked with these two
    // bits and nothing may remain.
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QString local = QDir(folder).filePath(QString::fromLatin1(made));
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(local)});
    // Opening it again replaces a copy changed meanwhile.
    {
        // The planted copy has 52 bytes and the "first line" file only 10, so writing over it
        // without cutting it would leave an old tail behind. The block closes the file before the
        // window opens it again.
        QFile old(local);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and longer copy of this file, changed since");
    }
    ui()->CDPRPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(recorder.urls.size(), 2);
    {
        // The block closes the copy before the window, and with it the folder, goes away.
        QFile copy(local);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll() == contents);
    }
    // The folder goes with the window.
    window.reset();
    // The path was kept in a variable, because copyFolder() would just return an empty text now.
    QVERIFY(!QFileInfo::exists(folder));
}

void DiskTest::noProgramForTheCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ending");
    QTest::newRow("with an ending") << "README.TXT" << "no program is set to open .TXT files.";
    QTest::newRow("without") << "NOTES" << "no program is set to open it.";
}

void DiskTest::noProgramForTheCopy()
{
    QFETCH(QString, name);
    QFETCH(QString, ending);
    connectToSimulator();
    // A name without an ending is needed for the second row of the table, and the card has no such
    // file at first.
    simulator->withCamera([](sim::Camera& c) { c.card().appendLine("NOTES", "a note"); });
    ui()->LSPushButton->click();
    QList<QUrl> offered;
    // Takes the place of the desktop for this window: it notes the URL and reports, by returning
    // false, that nothing could open it. That gives the failure on any machine, whatever programs
    // are installed there.
    window->localCopies.setOpener([&](const QUrl& url) {
        offered.append(url);
        return false;
    });
    emit ui()->diskView->itemActivated(row(name), 0);
    // The copy worked: the box says where it is, so that the user can open it some other way.
    const QString local = QDir(copyFolder()).filePath(name);
    QCOMPARE(offered, QList<QUrl>{QUrl::fromLocalFile(local)});
    // The expected text holds the full local path in the style of the system. The last part
    // depends on the name: .TXT is mentioned when there is an ending, otherwise the box just says
    // "open it".
    QCOMPARE(answers->describe(), "File Transfer Error: " + name + " was copied to " +
                                      QDir::toNativeSeparators(local) + ", but " + ending);
    QCOMPARE(contentsOf(local), simulator->withCamera([&](sim::Camera& c) {
        QByteArray data;
        c.card().read(name.toLatin1(), &data);
        return data;
    }));
}

void DiskTest::saveAs_data()
{
    QTest::addColumn<QByteArray>("contents");
    // A null text: the card's own README.TXT.
    QTest::newRow("text file") << QByteArray();
    QByteArray bytes;
    // All 256 values, three times over: 768 bytes. Among them are the carriage return and the
    // colon, which also end lines and replies on the wire, so the contents must be taken by their
    // length and not up to such a byte.
    for (int round = 0; round < 3; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
    QTest::newRow("every byte value") << bytes;
}

void DiskTest::saveAs()
{
    QFETCH(QByteArray, contents);
    connectToSimulator();
    QString name = QStringLiteral("README.TXT");
    // Null and empty differ here: only a null array means README.TXT. Other contents are first
    // written to the card under a name the card chooses.
    if (!contents.isNull()) {
        name = QString::fromLatin1(simulator->withCamera([&](sim::Camera& c) {
            QByteArray used;
            c.card().writeNumbered("BYTES", 1, "BIN", contents, &used);
            return used;
        }));
    } else {
        simulator->withCamera([&](sim::Camera& c) { c.card().read("/README.TXT", &contents); });
        // Makes sure that the file really has two-byte line ends; without them the comparison
        // below could not show that they are copied unchanged.
        QVERIFY(contents.contains("\r\n"));
    }
    ui()->LSPushButton->click();
    select(name);
    const QString folder = savingFolder();
    // The chosen name differs from the suggested one, so the test sees that the dialog's answer
    // decides where the file goes.
    const QString path = QDir(folder).filePath(QStringLiteral("copy of ") + name);
    saveAs(path);
    QCOMPARE(answers->describe(), QStringLiteral("Save As: All files (*)"));
    // The dialog suggests the card file's name, in the home folder at first.
    const ModalAnswerer::Seen& dialog = answers->seen().first();
    QCOMPARE(dialog.items, QStringList{QDir(QDir::homePath()).filePath(name)});
    QCOMPARE(contentsOf(path), contents);
    // The saved file is alone in the folder: nothing used on the way to writing it stays beside
    // it.
    QCOMPARE(namesIn(folder), QStringList{QFileInfo(path).fileName()});
    // Nothing went to the folder of opened copies, and nothing was opened.
    QVERIFY(recorder.urls.isEmpty());
    QVERIFY(copyFolder().isEmpty());

    // The next Save As starts where this one went.
    answers->clear();
    // A null path cancels this second dialog; it is opened only to read the folder it starts in.
    saveAs(QString());
    QCOMPARE(answers->seen().value(0).current, QFileInfo(folder).absoluteFilePath());
}

void DiskTest::saveAsCancelled()
{
    connectAndList();
    const QString target = savingFolder();
    // Stored before the dialog opens, so that the dialog has a remembered folder to start in and
    // not the home folder.
    AppSettings().setSaveFolder(target);
    select("README.TXT");
    // Were the file asked for, the camera would refuse and the fault would be used up.
    simulator->injectFault(sim::Fault::Rejected, "PR");
    saveAs(QString());
    QCOMPARE(answers->describe(), QStringLiteral("Save As: All files (*)"));
    QCOMPARE(answers->seen().first().current, QFileInfo(target).absoluteFilePath());
    // A fault waits until its command arrives. That it is still there shows that the camera was
    // never asked for the file; several tests below use the same proof.
    QVERIFY(!simulator->withCamera([](sim::Camera& c) { return c.faults().isEmpty(); }));
    QCOMPARE(namesIn(target), QStringList());
    // The trailing space belongs to the text of the state display, here and wherever else it is
    // compared.
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));

    // Folders have nothing to save.
    select("LOG");
    // Both ways to Save As, the button and the action, are off for a folder.
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("saveAsPushButton"))->isEnabled());
    QVERIFY(!ui()->actionSaveEntryAs->isEnabled());
}

void DiskTest::saveAsUnwritable_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("a file where the folder should be") << "file";
}

void DiskTest::saveAsUnwritable()
{
    QFETCH(QString, how);
    const QString target = savingFolder();
    const QString folder = QDir(target).filePath(QStringLiteral("FOLDER"));
    // Two ways to make the target impossible: a plain file named FOLDER, below which no path can
    // exist, or a folder that can be entered and read but not written to.
    if (how == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir(target).mkdir(QStringLiteral("FOLDER")));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        // Some users, such as root, may write in spite of the permissions. The probe finds that
        // out, and the test is then skipped, since the failure it waits for cannot happen.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("folder permissions do not bind this user");
        }
    }
    connectAndList();
    select("README.TXT");
    // Told before the transfer: the camera is not asked for the file.
    simulator->injectFault(sim::Fault::Rejected, "PR");
    const QString path = QDir(folder).filePath(QStringLiteral("README.TXT"));
    saveAs(path);
    QCOMPARE(answers->titles(), (QStringList{"Save As", "Save File Error"}));
    // The words between the fixed start and the fixed end are the system's own reason and vary, so
    // only both ends are compared.
    const QString box = answers->seen().value(1).text;
    const QString start = "README.TXT could not be saved as " + QDir::toNativeSeparators(path) + ": ";
    QVERIFY2(box.startsWith(start) && box.size() > start.size() + 4 &&
                 box.endsWith(". Choose a folder you can write to and that has free space."),
             qPrintable(box));
    QVERIFY(!simulator->withCamera([](sim::Camera& c) { return c.faults().isEmpty(); }));
    if (how == QLatin1String("file"))
        QCOMPARE(namesIn(target), QStringList{"FOLDER"});
    else
        QCOMPARE(namesIn(folder), QStringList());
    // Gives the write permission back, so that the folder can be deleted with the rest after the
    // test.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The listed size is taken on the disk before the camera is asked: a full disk is told at
// once, not after the transfer, and what was there stays.
void DiskTest::saveAsToAFullDisk()
{
    connectToSimulator();
    // appendLine() adds a carriage return and a line feed, so the file is listed with 30,002
    // bytes, about three times what the limit below allows.
    simulator->withCamera([](sim::Camera& c) { c.card().appendLine("LONG.TXT", QByteArray(30000, 'x')); });
    ui()->LSPushButton->click();
    select("LONG.TXT");
    // Were the file asked for, the camera would refuse and the fault would be used up.
    simulator->injectFault(sim::Fault::Rejected, "PR");
    const QString target = savingFolder();
    const QString path = QDir(target).filePath(QStringLiteral("LONG.TXT"));
    {
        // The file already there makes the dialog ask whether to replace it, which is the second
        // "Save As" among the titles, and it shows whether a failed save touches what was there.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("keep me");
    }
    answers->answerNextQuestion(QMessageBox::Yes);
    {
        // The limit lives in this block only, around the save. The expected reason is the system's
        // own text for EFBIG, taken from systemMessage() because its wording differs between
        // systems.
        const FileSizeLimit limit(10000);
        QVERIFY(limit.isValid());
        saveAs(path);
    }
    QCOMPARE(answers->titles(), (QStringList{"Save As", "Save As", "Save File Error"}));
    QCOMPARE(answers->seen().value(2).text, "LONG.TXT could not be saved as " + QDir::toNativeSeparators(path) + ": " +
                                                systemMessage(EFBIG) +
                                                ". Choose a folder you can write to and that has free space.");
    QVERIFY(!simulator->withCamera([](sim::Camera& c) { return c.faults().isEmpty(); }));
    QCOMPARE(contentsOf(path), QByteArray("keep me"));
    // The name list shows that the attempt to reserve the space left no second file behind.
    QCOMPARE(namesIn(target), QStringList{"LONG.TXT"});
}

void DiskTest::saveAsCutShort_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("stopped mid-transfer") << true;
    QTest::newRow("refused by the camera") << false;
}

void DiskTest::saveAsCutShort()
{
    QFETCH(bool, stopped);
    connectToSimulator(102, true);
    simulator->withCamera([](sim::Camera& c) { c.card().appendLine("LONG.TXT", QByteArray(30000, 'x')); });
    ui()->LSPushButton->click();
    select("LONG.TXT");
    if (stopped) {
        // The camera holds the file back after its first bytes, so that the stop comes while
        // the transfer runs however slowly this machine gets there.
        sim::FaultSpec stall{sim::Fault::Stall, "PR"};
        // Of 30,002 bytes, 2,000 come through and then the line is quiet for three seconds. In
        // that time the progress is above zero and the transfer still runs, which is what the
        // timer below waits for.
        stall.stallAfter = 2000;
        stall.stallMs = 3000;
        simulator->injectFault(stall);
    } else {
        simulator->injectFault(sim::Fault::Rejected, "PR");
    }
    const QString target = savingFolder();
    const QString path = QDir(target).filePath(QStringLiteral("LONG.TXT"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("keep me");
    }
    QTimer looker;
    bool stopPressed = false;
    // saveAs() does not return while the transfer runs, so Stop has to be pressed from a timer
    // that fires meanwhile. It waits for some progress, so that the stop comes in the middle and
    // not before the start, and the flag lets it press only once.
    connect(&looker, &QTimer::timeout, this, [&] {
        if (stopped && !stopPressed && window->GUIFuture.isRunning() && window->GUIFuture.progressValue() > 0) {
            stopPressed = true;
            ui()->actionStop->trigger();
        }
    });
    looker.start(5);
    // The dialog's own question about replacing the file there.
    answers->answerNextQuestion(QMessageBox::Yes);
    saveAs(path);
    looker.stop();
    // Checks the test itself: had the transfer ended before the timer saw it, the rest would prove
    // nothing about stopping.
    QCOMPARE(stopPressed, stopped);
    // A stop says so in the status bar; a refusal in a box. The file there is untouched.
    QStringList boxes{"Save As", "Save As"};
    if (!stopped)
        boxes.append("Save File Error");
    QCOMPARE(answers->titles(), boxes);
    // After a stop and after a refusal the earlier file has its old contents, so the new ones must
    // not replace it before they are complete.
    QCOMPARE(contentsOf(path), QByteArray("keep me"));
    QCOMPARE(namesIn(target), QStringList{"LONG.TXT"});
}

void DiskTest::tooLargeFileIsNotTransferred()
{
    connectToSimulator();
    // 1,048,575 letters and the two bytes of the line end make 1,048,577, one byte over the limit
    // of 1,048,576. The "1 MiB" row of openFile_data() lies exactly on the limit and is copied.
    simulator->withCamera([](sim::Camera& c) { c.card().appendLine("BIG.TXT", QByteArray(1048575, 'x')); });
    ui()->LSPushButton->click();
    QCOMPARE(row("BIG.TXT")->text(1), QStringLiteral("1,048,577"));
    // Were the file asked for, the camera would refuse and the fault would be used up.
    simulator->injectFault(sim::Fault::Rejected, "PR");
    emit ui()->diskView->itemActivated(row("BIG.TXT"), 0);
    QCOMPARE(answers->describe(),
             QStringLiteral("File Transfer Error: BIG.TXT is not opened: it is 1,048,577 bytes, and files larger "
                            "than 1,048,576 bytes are not copied from the card."));
    QVERIFY(!simulator->withCamera([](sim::Camera& c) { return c.faults().isEmpty(); }));
    QVERIFY(recorder.urls.isEmpty());
    // Not even the window's folder of copies exists: it is not made before there is something to
    // copy.
    QVERIFY(QDir(temporary->path()).isEmpty());
}

void DiskTest::fileChangedSinceListing_data()
{
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<QString>("failure");
    QTest::newRow("shorter: the bytes it has now") << QByteArray("short") << "";
    // Copying only what was listed would hand the desktop a file cut short.
    QTest::newRow("longer") << QByteArray(200, 'y') << "File Transfer Error: README.TXT is not opened: it has grown on the card since it was listed";
}

void DiskTest::fileChangedSinceListing()
{
    QFETCH(QByteArray, now);
    QFETCH(QString, failure);
    connectAndList();
    // The file is replaced behind the window's back, so the list still has the old size when the
    // row is activated. With the line end, the new file has 7 or 202 bytes.
    simulator->withCamera([&](sim::Camera& c) {
        c.card().remove("README.TXT");
        c.card().appendLine("README.TXT", now);
    });
    emit ui()->diskView->itemActivated(row("README.TXT"), 0);
    // Only the start of the box is compared. For an empty `failure` this line would accept any
    // text, so the next one checks that a box came exactly when one was expected.
    QCOMPARE(answers->describe().left(failure.size()), failure);
    QCOMPARE(answers->describe().isEmpty(), failure.isEmpty());
    QFile copy(QDir(copyFolder()).filePath(QStringLiteral("README.TXT")));
    if (failure.isEmpty()) {
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), now + "\r\n");
    } else {
        QVERIFY(!copy.exists());
        QVERIFY(recorder.urls.isEmpty());
    }
}

void DiskTest::longestListing()
{
    // One entry more than the list holds.
    QByteArray listing = "ACK\r";
    // The loop includes 65536 and so makes 65,537 entries, F0000000.TXT to F0065536.TXT, each with
    // its number as its size.
    for (int i = 0; i <= 65536; ++i)
        listing += "\"F" + QByteArray::number(i).rightJustified(7, '0') + ".TXT\" _____A " + QByteArray::number(i) +
                   "\r";
    connectToScript([&](ScriptedPeer& s) { s.reply("LS", listing + ":", 1); });
    window->listDirectory();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(ui()->diskView->topLevelItemCount(), 65536);
    QCOMPARE(ui()->diskView->topLevelItem(65535)->text(0), QStringLiteral("F0065535.TXT"));
    // The one entry beyond the limit is the last in the card's order, and it is the one left out.
    QVERIFY(!row("F0065536.TXT"));
    // Said in the tab, not left for the user to find out.
    QVERIFY(!ui()->listingCutLabel->isHidden());
    QCOMPARE(ui()->listingCutLabel->text(),
             QStringLiteral("This folder holds 65,537 entries: the list shows the first 65,536, in the card's order, "
                            "and no more. Move entries into other folders to reach the rest."));
    // A whole listing says nothing.
    silentPeer->withScript([](ScriptedPeer& s) { s.reply("LS", "ACK\r\"A.TXT       \" _____A 1\r:"); });
    window->listDirectory();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(ui()->diskView->topLevelItemCount(), 1);
    QVERIFY(ui()->listingCutLabel->isHidden());
}

void DiskTest::deleteEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failure"); // "" when it goes
    QTest::addColumn<QString>("advice");
    QTest::addColumn<bool>("gone");
    QTest::newRow("file") << "README.TXT" << "" << "This cannot be undone." << true;
    // Both refusals come from the card: VERSION.TXT has the read-only attribute, and LOG holds
    // LOG00001.TXT. The last text is the advice below the message, which differs with the cause.
    QTest::newRow("read-only file") << "VERSION.TXT"
                                    << "Remove Entry Error: VERSION.TXT was not deleted. The camera's reason: Cannot "
                                       "modify the file or directory."
                                    << "It is read-only: untick Read Only, then try again." << false;
    QTest::newRow("folder with a file in it")
        << "LOG" << "Remove Entry Error: The folder LOG was not deleted. The camera's reason: The directory is not empty."
        << "Delete what the folder holds first, then delete the folder." << false;
}

void DiskTest::deleteEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, failure);
    QFETCH(QString, advice);
    QFETCH(bool, gone);
    connectAndList();
    select(name);
    answers->answerNextQuestion(QMessageBox::Yes);
    ui()->RMPushButton->click();
    // The boxes come one to a line, the question first. Only its title is compared here; what
    // remains is the error, or nothing when the entry was deleted.
    QStringList seen = answers->describe().split('\n');
    QCOMPARE(seen.takeFirst().section(':', 0, 0), QStringLiteral("Delete"));
    QCOMPARE(seen.join('\n'), failure);
    // What to do about it, below (the question's own when there was no failure).
    QCOMPARE(answers->seen().size(), failure.isEmpty() ? 1 : 2);
    QCOMPARE(answers->seen().constLast().informative, advice);
    // The card and the list are checked separately: after a success the entry is missing from both
    // and two rows remain, after a failure it is still in both.
    QCOMPARE(cardNames().join(' ').contains(name), !gone);
    QCOMPARE(row(name) == nullptr, gone);
    QCOMPARE(rows().size(), gone ? 2 : 3);
}

void DiskTest::renameAndMove_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("root");     // names in the list afterwards
    QTest::addColumn<QStringList>("logNames"); // what the card's LOG folder holds afterwards
    const QStringList log{". ____D_", ".. ____D_", "LOG00001.TXT _____A"};
    // The camera's commands carry names in double quotes, so a quote within a name would end it
    // early. It is replaced before sending: NEW"1.TXT arrives as NEW_1.TXT.
    QTest::newRow("rename, a quote becomes an underscore")
        << "NEW\"1.TXT" << "" << QStringList{"LOG", "NEW_1.TXT", "VERSION.TXT"} << log;
    // A path as the new name moves the entry. It disappears from the listed folder and turns up at
    // the end of the LOG folder with its attributes unchanged.
    QTest::newRow("move into a folder") << "LOG/README.TXT" << "" << QStringList{"LOG", "VERSION.TXT"}
                                        << log + QStringList{"README.TXT _____A"};
    QTest::newRow("name taken") << "VERSION.TXT"
                                << "Rename Entry Error: README.TXT was not renamed to VERSION.TXT. The camera's reason: "
                                   "The file or directory already exists."
                                << QStringList{"LOG", "README.TXT", "VERSION.TXT"} << log;
}

void DiskTest::renameAndMove()
{
    QFETCH(QString, typed);
    QFETCH(QString, failure);
    QFETCH(QStringList, root);
    QFETCH(QStringList, logNames);
    connectAndList();
    select("README.TXT");
    ui()->entryNameEdit->setText(typed);
    ui()->MVPushButton->click();
    QCOMPARE(answers->describe(), failure);
    QStringList names;
    // Of a row such as README.TXT|size|attributes only the part before the first bar is taken.
    for (const QString& r : rows())
        names.append(r.section('|', 0, 0));
    QCOMPARE(names, root);
    QCOMPARE(cardNames("/LOG"), logNames);
    // After a failure the entry's own name is back; after a rename the New File box no longer
    // offers the name that is gone.
    if (!failure.isEmpty())
        QCOMPARE(ui()->entryNameEdit->text(), QStringLiteral("README.TXT"));
    // select() had put README.TXT into this box as well. After a success it is emptied, because
    // appending to the old name would create that file anew.
    QCOMPARE(ui()->newFileNameEdit->text(), failure.isEmpty() ? QString() : QStringLiteral("README.TXT"));
}

void DiskTest::attributes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("attributes"); // the row and the card afterwards
    // A click toggles one attribute and has to carry the others along: R____A becomes R_____, and
    // the folder's ____D_ becomes _H__D_ without losing its D.
    QTest::newRow("archive off a read-only file") << "VERSION.TXT" << "archiveCheckBox" << false << "R_____";
    QTest::newRow("hidden on a folder keeps D") << "LOG" << "hiddenCheckBox" << false << "_H__D_";
    QTest::newRow("read-only, refused") << "README.TXT" << "readOnlyCheckBox" << true << "_____A";
}

void DiskTest::attributes()
{
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(bool, fails);
    QFETCH(QString, attributes);
    connectAndList();
    select(name);
    // The fault makes the camera answer the change with the error -20, which the box tells as
    // "Cannot access the file or directory." README.TXT is the only row that fails, so its name
    // stands in the expected text.
    if (fails)
        simulator->injectFault(sim::Fault::ErrorReport, "CA", -20);
    window->findChild<QCheckBox*>(box)->click();
    QCOMPARE(answers->describe(),
             fails ? QStringLiteral("Change Attributes Error: The attributes of README.TXT were not changed. The "
                                    "camera's reason: Cannot access the file or directory.")
                   : QString());
    // The row changes in place, without a new listing.
    QCOMPARE(ui()->diskView->currentItem(), row(name));
    QCOMPARE(row(name)->text(2), attributes);
    QVERIFY(cardNames().contains(name + ' ' + attributes));
    // The three boxes are compared with the attributes that hold now; after the refusal this means
    // that the box just clicked has jumped back.
    QCOMPARE(ui()->readOnlyCheckBox->isChecked(), attributes.contains('R'));
    QCOMPARE(ui()->hiddenCheckBox->isChecked(), attributes.contains('H'));
    QCOMPARE(ui()->archiveCheckBox->isChecked(), attributes.contains('A'));
}

void DiskTest::newFileAndFolder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("listed"); // the new row, "" when none
    // The size follows from the text typed in newFileAndFolder(): say _hello_ has 11 characters,
    // and the line end adds two, which makes 13.
    QTest::newRow("new file") << "PLPushButton" << "NOTES.TXT" << "" << "NOTES.TXT|13|_____A";
    QTest::newRow("append to a read-only file") << "PLPushButton" << "VERSION.TXT"
                                                << "New File Error: The line was not written to VERSION.TXT. The "
                                                   "camera's reason: Cannot modify the file or directory."
                                                << "";
    QTest::newRow("file name too long") << "PLPushButton" << "TOOLONGNAME.TXT"
                                        << "New File Error: The line was not written to TOOLONGNAME.TXT. The camera's "
                                           "reason: Could not evaluate the name of the target file or directory."
                                        << "";
    QTest::newRow("new folder") << "MKPushButton" << "PICS" << "" << "PICS||____D_";
    QTest::newRow("folder exists") << "MKPushButton" << "LOG"
                                   << "New Folder Error: The folder LOG was not made. The camera's reason: The file "
                                      "or directory already exists."
                                   << "";
    // The window does not check for an empty name itself; it sends it and shows the camera's
    // answer, with the empty name in quotes so that the sentence stays readable.
    QTest::newRow("empty folder name is the camera's to judge")
        << "MKPushButton" << ""
        << "New Folder Error: The folder \"\" was not made. The camera's reason: Could not evaluate the name of the "
           "target file or directory."
        << "";
}

void DiskTest::newFileAndFolder()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, failure);
    QFETCH(QString, listed);
    connectAndList();
    // The same name goes into the boxes for files and for folders, so the button pressed decides
    // alone which operation runs.
    ui()->newFileNameEdit->setText(name);
    ui()->newTextToAppendEdit->setText(QStringLiteral("say \"hello\""));
    ui()->newFolderNameEdit->setText(name);
    window->findChild<QPushButton*>(button)->click();
    QCOMPARE(answers->describe(), failure);
    QCOMPARE(rows().size(), listed.isEmpty() ? 3 : 4);
    if (!listed.isEmpty())
        QVERIFY2(rows().contains(listed), qPrintable(rows().join(", ")));
    if (listed.startsWith(QLatin1String("NOTES"))) {
        const QByteArray data = simulator->withCamera([](sim::Camera& c) {
            QByteArray bytes;
            c.card().read("NOTES.TXT", &bytes);
            return bytes;
        });
        // Both quotes of the typed text arrive as underscores, while the box on the screen keeps
        // them, as checked below.
        QCOMPARE(data, QByteArray("say _hello_\r\n"));
    }
    // What the user typed stays.
    QCOMPARE(ui()->newTextToAppendEdit->text(), QStringLiteral("say \"hello\""));
    QCOMPARE(ui()->newFolderNameEdit->text(), name);
}

void DiskTest::pastedLinesStayOneLine_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("notes"); // what NOTES.TXT holds afterwards
    // A carriage return ends a command on the wire. Sent as it is, this text would be cut after
    // "hello", and the rest would be heard as a command to delete README.TXT.
    const QString pasted = QStringLiteral("hello\rRM README.TXT\r");
    QTest::newRow("text of a new file") << "PLPushButton" << "newTextToAppendEdit" << pasted
                                        << QByteArray("hello_RM README.TXT_\r\n");
    // Here a quote would close the name and the tab would part it from what follows, another way
    // for one typed name to become more than one argument.
    QTest::newRow("name of a new file") << "PLPushButton" << "newFileNameEdit" << "N.TXT\"\tRM \"README.TXT"
                                        << QByteArray();
    QTest::newRow("name of a new folder") << "MKPushButton" << "newFolderNameEdit" << "D\nRM README.TXT"
                                          << QByteArray();
    QTest::newRow("new name of an entry") << "MVPushButton" << "entryNameEdit" << pasted << QByteArray();
}

void DiskTest::pastedLinesStayOneLine()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, pasted);
    QFETCH(QByteArray, notes);
    connectAndList();
    // The rename row acts on the selected entry. With VERSION.TXT selected, README.TXT can vanish
    // only if the pasted text is carried out as a command.
    select("VERSION.TXT");
    ui()->newFileNameEdit->setText(QStringLiteral("NOTES.TXT"));
    ui()->newTextToAppendEdit->setText(QStringLiteral("hello"));
    window->findChild<QLineEdit*>(edit)->setText(pasted);
    window->findChild<QPushButton*>(button)->click();
    // The camera hears one command: what was pasted is one argument, never a command of its own.
    QVERIFY2(cardNames().contains("README.TXT _____A"), qPrintable(answers->describe()));
    const QByteArray data = simulator->withCamera([](sim::Camera& c) {
        QByteArray bytes;
        c.card().read("NOTES.TXT", &bytes);
        return bytes;
    });
    // Each control character has become an underscore, so the whole text is one line of NOTES.TXT.
    // In the other rows no file of that name is made and the array stays empty.
    QCOMPARE(data, notes);
}

void DiskTest::busyRefusalRestoresControls()
{
    connectAndList();
    select("README.TXT");
    // The camera loses the sleep command, so the call runs until its deadline.
    simulator->injectFault(sim::Fault::NoAnswer, "SL");
    // Fires while the sleep command below waits for its answer, which is the only time when the
    // interface is busy. With the window as its context, the timer cannot fire once the window is
    // gone.
    QTimer::singleShot(100, window.get(), [this] {
        ui()->entryNameEdit->setText(QStringLiteral("OTHER.TXT"));
        ui()->MVPushButton->click();
        ui()->hiddenCheckBox->click();
        ui()->LSPushButton->click();
        // Refused before its dialog shows.
        ui()->actionSaveEntryAs->trigger();
    });
    // Does not return until the deadline has passed; the four refusals happen meanwhile, so their
    // boxes come before the sleep command's own error.
    ui()->actionSleep_Lightly->trigger();
    QCOMPARE(answers->describe(), QStringList({"Rename Entry Error: " + Busy, "Change Attributes Error: " + Busy,
                                               "List Directory Error: " + Busy, "Save File Error: " + Busy,
                                               "Sleep Lightly Error: The Tarsic4 is not responding"})
                                      .join('\n'));
    // The refused rename puts the entry's name back over OTHER.TXT, and the refused change of
    // attributes takes its tick away again, so the controls do not show something the card does
    // not have.
    QCOMPARE(ui()->entryNameEdit->text(), QStringLiteral("README.TXT"));
    QVERIFY(!ui()->hiddenCheckBox->isChecked());
    QCOMPARE(row("README.TXT")->text(2), QStringLiteral("_____A"));
    QVERIFY(cardNames().contains("README.TXT _____A"));
}

void DiskTest::diskInformationAndSpace_data()
{
    QTest::addColumn<bool>("byRefresh"); // else by showing the tab
    QTest::newRow("Refresh") << true;
    QTest::newRow("the tab shown") << false;
}

// One Refresh reads the listing, the information and the space; showing the tab on a
// connected camera does the same by itself.
void DiskTest::diskInformationAndSpace()
{
    QFETCH(bool, byRefresh);
    connectToSimulator();
    // The information and both counts are read in one visit to the camera, before the window asks,
    // and serve as the expected values.
    const auto [info, freeSectors, usedSectors] = simulator->withCamera([](sim::Camera& c) {
        sim::Card::Information i;
        c.card().information(&i);
        quint32 f = 0, u = 0;
        c.card().space(&f, &u);
        return std::make_tuple(i, f, u);
    });
    if (byRefresh) {
        ui()->LSPushButton->click();
    } else {
        ui()->tabWidget->setCurrentWidget(ui()->Disk);
        // Showing the tab starts the reading but does not wait for it, unlike the click on
        // Refresh. The rows come first and the information and the space after them, so the test
        // also waits for the interface to be free.
        QTRY_COMPARE(rows().size(), 3);
        QTRY_COMPARE(guiState(), QStringLiteral("Ready "));
    }
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(rows().size(), 3);
    const QLocale locale;
    // Sectors have 512 bytes: 1,000,000 of them would read 512.0 MB (512,000,000 bytes). The
    // parameter has 64 bits because in 32 bits the product would overflow from 8,388,608 sectors
    // on.
    const auto bytes = [&locale](quint64 sectors) {
        return locale.formattedDataSize(qint64(sectors * 512), 1, QLocale::DataSizeSIFormat) + " (" +
               locale.toString(sectors * 512) + " bytes)";
    };
    const QList<QPair<QLabel*, QString>> expected = {
        {ui()->volumeLabelValue, QString::fromLatin1(info.label)},
        {ui()->fileSystemTypeValue, QString::fromLatin1(info.type)},
        {ui()->diskSignatureValue, "0x" + QString::number(info.signature, 16).toUpper()},
        {ui()->volumeIdentificationValue, "0x2A1F0C47"},
        {ui()->countOfDataSectorsValue, locale.toString(info.dataSectors)},
        {ui()->sectorsPerClusterValue, "32"},
        {ui()->bytesPerSectorValue, "512"},
        {ui()->countOfClustersValue, "61,872"},
        {ui()->freeSectorCountValue, locale.toString(freeSectors)},
        {ui()->usedSectorCountValue, locale.toString(usedSectors)},
        {ui()->freeSpaceValue, bytes(freeSectors)},
        {ui()->usedSpaceValue, bytes(usedSectors)},
    };
    // The object name is put in front of both texts, so that a failure says which of the labels is
    // wrong.
    for (const auto& [label, text] : expected)
        QCOMPARE(label->objectName() + ' ' + label->text(), label->objectName() + ' ' + text);
    QVERIFY(ui()->freeSectorCountValue->text().contains(','));
    QVERIFY(ui()->freeSpaceValue->text().contains(QLatin1String(" MB (")) ||
            ui()->freeSpaceValue->text().contains(QLatin1String(" GB (")));
}

// Showing the tab reads the card only when the interface is free, and tells a failure in the
// status bar rather than in a box.
void DiskTest::tabShownQuietly()
{
    connectToSimulator();
    simulator->withCamera([](sim::Camera& c) { c.card().setPresent(false); });
    ui()->tabWidget->setCurrentWidget(ui()->Disk);
    QTRY_VERIFY(window->statusBar()->currentMessage().contains(QLatin1String("A micro SD card was not detected")));
    QCOMPARE(answers->describe(), QString());
    // A label that was never filled shows 0, so the failed reading has put nothing there.
    QCOMPARE(ui()->volumeLabelValue->text(), QStringLiteral("0"));

    // While a stream holds the interface, nothing is sent and nothing is said.
    simulator->withCamera([](sim::Camera& c) { c.card().setPresent(true); });
    // Starting the tracking stream from its own tab makes the interface busy; going back to Disk
    // then asks for a reading that has to be left out.
    ui()->tabWidget->setCurrentWidget(ui()->Tracking);
    ui()->TCStartPushButton->click();
    ui()->tabWidget->setCurrentWidget(ui()->Disk);
    // Nothing is expected to happen, so there is no event to wait for. The pause gives a command
    // sent by mistake the time to bring up a box or fill the list.
    QTest::qWait(200);
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(rows().size(), 0);
    window->idleCamera();
    QCOMPARE(answers->describe(), QString());
    // Selecting the tab that is already in front would not count as showing it, so the test goes
    // to another tab and comes back. The reading left out before takes place now.
    ui()->tabWidget->setCurrentWidget(ui()->Viewing);
    ui()->tabWidget->setCurrentWidget(ui()->Disk);
    QTRY_COMPARE(rows().size(), 3);
    QTRY_VERIFY(ui()->volumeLabelValue->text() != QLatin1String("0"));
}

void DiskTest::emptyListFitsItsHeaders()
{
    // Without a camera the list is empty; shown, its columns are as wide as their headers.
    makeWindow({});
    ui()->tabWidget->setCurrentWidget(ui()->Disk);
    QHeaderView* header = ui()->diskView->header();
    // Only the name and size columns are checked. The size hint of a section is the width its
    // header text needs, so with no rows it is the right width.
    for (int column = 0; column < 2; ++column)
        QCOMPARE(header->sectionSize(column), header->sectionSizeHint(column));
}

void DiskTest::formatAndUnmount_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QStringList>("afterRefresh");
    const QStringList fresh{"LOG", "README.TXT", "VERSION.TXT"};
    QTest::newRow("format") << "FMPushButton" << true << QStringList{};
    // Unmounting keeps the files: the next Refresh mounts the card again and finds all three,
    // while after formatting the folder is empty.
    QTest::newRow("unmount, then the card mounts again") << "UMPushButton" << true << fresh;
}

void DiskTest::formatAndUnmount()
{
    QFETCH(QString, button);
    QFETCH(bool, cleared);
    QFETCH(QStringList, afterRefresh);
    connectAndList();
    select("README.TXT");
    ui()->newTextToAppendEdit->setText(QStringLiteral("text"));
    const QString volumeLabel = ui()->volumeLabelValue->text();
    answers->clear();
    // The answer is queued for both buttons, but only formatting uses it. The comparison below
    // would show a question before unmounting as an unexpected box.
    answers->answerNextQuestion(QMessageBox::Yes);
    window->findChild<QPushButton*>(button)->click();
    // Only formatting asks first.
    QCOMPARE(answers->describe(),
             button == QLatin1String("FMPushButton") ? QStringLiteral("Format Disk: Format the micro SD card?") : QString());
    if (cleared) {
        // Both groups also hold captions. Only labels whose object name ends in "Value" show
        // something read from the card and go back to 0.
        for (QLabel* label : ui()->DIGroupBox->findChildren<QLabel*>() + ui()->DSGroupBox->findChildren<QLabel*>()) {
            if (label->objectName().endsWith(QLatin1String("Value")))
                QCOMPARE(label->objectName() + ' ' + label->text(), label->objectName() + " 0");
        }
        QCOMPARE(ui()->diskView->topLevelItemCount(), 0);
        QVERIFY(!ui()->selectedItemBox->isEnabled());
        QCOMPARE(ui()->entryNameEdit->text(), QString());
        QCOMPARE(ui()->newFileNameEdit->text(), QString());
        QCOMPARE(ui()->newTextToAppendEdit->text(), QString());
        QVERIFY(!ui()->archiveCheckBox->isChecked());
    } else {
        QCOMPARE(ui()->volumeLabelValue->text(), volumeLabel);
        QCOMPARE(rows().size(), 3);
        QVERIFY(ui()->selectedItemBox->isEnabled());
    }
    answers->clear();
    ui()->LSPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QStringList names;
    for (const QString& r : rows())
        names.append(r.section('|', 0, 0));
    QCOMPARE(names, afterRefresh);
}

void DiskTest::erasingAsksFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry"); // selected first
    QTest::addColumn<QString>("question");
    // The part before the bar is the title and the text of the question, compared in full. The
    // part after it has only to occur in the smaller text below; left empty, it accepts any text
    // there.
    QTest::newRow("format") << "FMPushButton" << ""
                            << "Format Disk: Format the micro SD card?|Everything on the card is erased";
    QTest::newRow("delete a file") << "RMPushButton" << "README.TXT" << "Delete: Delete README.TXT from the card?|";
    QTest::newRow("delete a folder") << "RMPushButton" << "LOG"
                                     << "Delete: Delete the folder LOG from the card?|";
}

void DiskTest::erasingAsksFirst()
{
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(QString, question);
    connectAndList();
    if (!entry.isEmpty())
        select(entry);
    const QStringList before = cardNames();
    // No is the default, and answering it changes nothing.
    answers->answerNextQuestion(QMessageBox::No);
    window->findChild<QPushButton*>(button)->click();
    QCOMPARE(answers->seen().size(), 1);
    const ModalAnswerer::Seen& asked = answers->seen().first();
    QCOMPARE(asked.title + ": " + asked.text, question.section('|', 0, 0));
    QVERIFY(asked.informative.contains(question.section('|', 1)));
    // Exactly these two buttons, with No as the default: pressing Enter without reading does not
    // erase anything.
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QCOMPARE(cardNames(), before);
    QCOMPARE(rows().size(), 3);
}

void DiskTest::sortOrder()
{
    // Sizes that sort wrongly as text, names in mixed case, folders among them.
    connectToScript([](ScriptedPeer& s) {
        // Sorted as text, 1,048,576 would come before 100, and with upper case first, C.TXT would
        // come before b.txt. The entries are sent in no useful order, so the order shown is the
        // list's own work.
        s.reply("LS", "ACK\r"
                      "\"b.txt       \" _____A 1024\r"
                      "\"..          \" ____D_ 0\r"
                      "\"A.TXT       \" _____A 1048576\r"
                      "\"zdir        \" ____D_ 0\r"
                      "\"C.TXT       \" _____A 100\r"
                      "\"Bdir        \" ____D_ 0\r"
                      ":");
    });
    window->listDirectory();
    QCOMPARE(answers->describe(), QString());
    const auto names = [this] {
        QStringList list;
        for (const QString& r : rows())
            list.append(r.section('|', 0, 0));
        return list.join(' ');
    };
    // Without a click on a header the list is sorted by name: ".." first, then the folders, then
    // the files, with upper and lower case treated alike.
    QCOMPARE(names(), QStringLiteral(".. Bdir zdir A.TXT b.txt C.TXT"));
    QTreeWidget* view = ui()->diskView;
    view->sortItems(1, Qt::AscendingOrder);
    // By size the files go 100, 1,024, 1,048,576. Folders have no size to compare and stay in the
    // order of their names.
    QCOMPARE(names(), QStringLiteral(".. Bdir zdir C.TXT b.txt A.TXT"));
    // Downwards, ".." and the folders stay on top.
    view->sortItems(1, Qt::DescendingOrder);
    // A plain reversal would send ".." and the folders to the bottom. Only the order inside the
    // two groups turns round: zdir before Bdir, and the largest file first.
    QCOMPARE(names(), QStringLiteral(".. zdir Bdir A.TXT b.txt C.TXT"));
    view->sortItems(0, Qt::DescendingOrder);
    QCOMPARE(names(), QStringLiteral(".. zdir Bdir C.TXT b.txt A.TXT"));
}

void DiskTest::controlFailuresLeaveDisplays()
{
    connectAndList();
    const QString label = ui()->volumeLabelValue->text();
    const QString freeSectors = ui()->freeSectorCountValue->text();
    const QString freeSpace = ui()->freeSpaceValue->text();
    // The Refresh in connectAndList() has filled the information. Were it still 0, the test could
    // not tell kept values from cleared ones.
    QVERIFY(label != QLatin1String("0"));
    simulator->withCamera([](sim::Camera& c) { c.card().setPresent(false); });
    answers->answerNextQuestion(QMessageBox::Yes);
    // The three controls are pressed in this order, and the boxes below are expected in the same
    // order. Yes lets the formatting go as far as the camera, which then refuses it.
    for (QPushButton* button : {ui()->LSPushButton, ui()->FMPushButton, ui()->UMPushButton})
        button->click();
    const QString missing = QStringLiteral(" The camera's reason: A micro SD card was not detected.");
    // The refresh stops at its first failure: one box, not one for each of its reads.
    QCOMPARE(answers->describe(),
             QStringList({"List Directory Error: The card's folder was not listed." + missing,
                          "Format Disk: Format the micro SD card?",
                          "Format Disk Error: The card was not formatted." + missing,
                          "Unmount Disk Error: The card was not unmounted." + missing})
                 .join('\n'));
    QCOMPARE(ui()->volumeLabelValue->text(), label);
    QCOMPARE(ui()->freeSectorCountValue->text(), freeSectors);
    QCOMPARE(ui()->freeSpaceValue->text(), freeSpace);
    QCOMPARE(rows().size(), 3);
}

void DiskTest::localCopyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("local");
    // An accepted name comes back unchanged; an empty result stands for a refusal. Two dots are
    // refused only when they are the whole name or part of a path, so A..B passes.
    QTest::newRow("8.3 name") << "README.TXT" << "README.TXT";
    QTest::newRow("no extension") << "LOG00001" << "LOG00001";
    QTest::newRow("dots inside") << "A..B" << "A..B";
    QTest::newRow("parent") << ".." << "";
    QTest::newRow("current") << "." << "";
    QTest::newRow("empty") << "" << "";
    // Slashes, backslashes and the colon are refused on every system, although each has a special
    // meaning on some systems only.
    QTest::newRow("climbing path") << "../../X.TXT" << "";
    QTest::newRow("absolute") << "/ETC/PASSWD" << "";
    QTest::newRow("subfolder") << "LOG/A.TXT" << "";
    QTest::newRow("backslash") << "..\\X.TXT" << "";
    QTest::newRow("drive") << "C:X.TXT" << "";
    QTest::newRow("control character") << "A\tB.TXT" << "";
}

void DiskTest::localCopyNames()
{
    QFETCH(QString, name);
    QFETCH(QString, local);
    QCOMPARE(MainWindow::localCopyName(name), local);
}

void DiskTest::hostileNamesFromTheCamera()
{
    // A camera that lists files whose names are paths, and sends any file it is asked for.
    connectToScript([](ScriptedPeer& s) {
        // Names come in a field of twelve characters, filled up with spaces. The ".." entry is
        // marked as a file here, so opening it would try to copy it and not change the folder.
        s.reply("LS", "ACK\r"
                      "\"../../EVIL.T\" _____A 4\r"
                      "\"/TMP/EVIL.TX\" _____A 4\r"
                      "\"..          \" _____A 4\r"
                      "\"SAFE.TXT    \" _____A 4\r"
                      ":");
        // The reply gives the length, 4, then the four bytes and the closing colon. As any file
        // asked for is sent, a refusal below can come only from the window.
        s.handle("PR", [](const QByteArray&) { return QByteArray("ACK\r4\rEVIL:"); });
        s.reply("DI", "ACK\r\"NO NAME    \" \"FAT32   \" ABCDh 0000F00Dh 1979904 512 32 61872 \r:");
    });
    window->listDirectory();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(rows().size(), 4);
    // Forgets the commands used to connect and list, so that the record below holds just what the
    // three refused names caused.
    silentPeer->withScript([](ScriptedPeer& s) { s.clearCommands(); });
    for (const QString name : {"../../EVIL.T", "/TMP/EVIL.TX", ".."}) {
        answers->clear();
        select(name);
        ui()->CDPRPushButton->click();
        QCOMPARE(answers->describe(), "File Transfer Error: \"" + name +
                                          "\" is not opened: it is not a safe file name on this computer.");
    }
    // The name is judged before anything is sent: no command reached the camera, nothing was
    // opened, and no folder for copies was made.
    QCOMPARE(silentPeer->withScript([](ScriptedPeer& s) { return s.commands(); }), QList<QByteArray>());
    QVERIFY(recorder.urls.isEmpty());
    QVERIFY(QDir(temporary->path()).isEmpty());

    // A plain name is copied as usual.
    answers->clear();
    select("SAFE.TXT");
    ui()->CDPRPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(copyFolder()).filePath("SAFE.TXT"))});

    // Hexadecimal values lose their leading zeros.
    window->diskInformation();
    QCOMPARE(answers->describe(), QString());
    // ABCDh is shown as 0xABCD and 0000F00Dh as 0xF00D. The volume label, on the other hand, keeps
    // the spaces that fill its field.
    QCOMPARE(ui()->diskSignatureValue->text(), QStringLiteral("0xABCD"));
    QCOMPARE(ui()->volumeIdentificationValue->text(), QStringLiteral("0xF00D"));
    QCOMPARE(ui()->volumeLabelValue->text(), QStringLiteral("NO NAME    "));
    QCOMPARE(ui()->countOfDataSectorsValue->text(), QStringLiteral("1,979,904"));
}

// Names from the card are shown as they are: markup in them is not read as markup, whether
// in the list, the question before deleting, a box or the disk information.
void DiskTest::markupInNamesShownAsText()
{
    // Exactly twelve characters, so that it fills the name field of the listing completely.
    const QString name = QStringLiteral("<b>x</b>.htm");
    connectToScript([](ScriptedPeer& s) {
        s.reply("LS", "ACK\r\"<b>x</b>.htm\" _____A 4\r\"<I>Y</I>    \" ____D_\r:");
        s.reply("DI", "ACK\r\"<b>VOL</b> \" \"<i>F</i>\" ABCDh 0000F00Dh 1979904 512 32 61872 \r:");
    });
    window->listDirectory();
    QCOMPARE(answers->describe(), QString());
    select(name);
    QCOMPARE(ui()->entryNameEdit->text(), name);
    // The question shows the name; No leaves the card alone.
    answers->answerNextQuestion(QMessageBox::No);
    ui()->RMPushButton->click();
    QCOMPARE(answers->describe(), "Delete: Delete " + name + " from the card?");
    answers->clear();
    // Not a safe name here: the box says so, with the name as it is.
    ui()->CDPRPushButton->click();
    // The slash in the closing tag is what makes localCopyName() refuse this name; the angle
    // brackets play no part in the list of refused names above.
    QCOMPARE(answers->describe(),
             "File Transfer Error: \"" + name + "\" is not opened: it is not a safe file name on this computer.");
    answers->clear();
    answers->answerNextQuestion(QMessageBox::No);
    select(QStringLiteral("<I>Y</I>"));
    ui()->RMPushButton->click();
    QCOMPARE(answers->describe(), QStringLiteral("Delete: Delete the folder <I>Y</I> from the card?"));

    window->diskInformation();
    for (QLabel* label : {ui()->volumeLabelValue, ui()->fileSystemTypeValue})
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(ui()->volumeLabelValue->text(), QStringLiteral("<b>VOL</b> "));
    QCOMPARE(ui()->fileSystemTypeValue->text(), QStringLiteral("<i>F</i>"));
}

void DiskTest::namesWithQuotesAreRefusedWithTheReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control"); // what is pressed or clicked
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("what"); // the character named
    const QString quote = QStringLiteral("a double quote");
    QTest::newRow("open") << "A\"B.TXT" << "CDPRPushButton" << "File Transfer Error" << quote;
    QTest::newRow("save as") << "A\"B.TXT" << "saveAsPushButton" << "Save File Error" << quote;
    QTest::newRow("delete") << "A\"B.TXT" << "RMPushButton" << "Remove Entry Error" << quote;
    QTest::newRow("rename") << "A\"B.TXT" << "MVPushButton" << "Rename Entry Error" << quote;
    QTest::newRow("attributes") << "A\"B.TXT" << "hiddenCheckBox" << "Change Attributes Error" << quote;
    QTest::newRow("enter a folder") << "D\"IR" << "CDPRPushButton" << "Change Directory Error" << quote;
    // The tab cannot be shown in the box in a readable way, so it is named by its code, while the
    // quote is named in words.
    QTest::newRow("a tab in the name") << "T\tB.TXT" << "RMPushButton" << "Remove Entry Error"
                                       << "the control character 0x09";
}

// The camera's commands carry names in double quotes: a listed name holding one cannot be
// sent back. The box says so, rather than blaming the program, and the camera hears nothing.
void DiskTest::namesWithQuotesAreRefusedWithTheReason()
{
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(QString, title);
    QFETCH(QString, what);
    connectToScript([](ScriptedPeer& s) {
        s.reply("LS", "ACK\r\"A\"B.TXT     \" _____A 4\r\"D\"IR        \" ____D_\r\"T\tB.TXT     \" _____A 4\r:");
        // Any other command is answered with success. One sent by mistake would thus go through
        // quietly and be found in the record of commands, not end in a timeout.
        s.replyToOthers("ACK\r:");
    });
    window->listDirectory();
    QCOMPARE(answers->describe(), QString());
    silentPeer->withScript([](ScriptedPeer& s) { s.clearCommands(); });
    select(name);
    // Everything an operation could ask for is made ready, whichever control the row uses: a new
    // name, a file to save as, and a Yes. A refusal that came too late would then show as an extra
    // box.
    ui()->entryNameEdit->setText(QStringLiteral("NEW.TXT"));
    answers->chooseFile(QDir(savingFolder()).filePath(QStringLiteral("copy")));
    answers->answerNextQuestion(QMessageBox::Yes);
    window->findChild<QAbstractButton*>(control)->click();
    // The whole description is this one box, so neither the question before deleting nor the file
    // dialog came up first.
    QCOMPARE(answers->describe(),
             title + ": " + name + " cannot be reached from here: its name holds " + what +
                 ", and the camera's commands carry names in double quotes on one line, so the camera would hear "
                 "another name. Rename it on a computer with a card reader.");
    QCOMPARE(silentPeer->withScript([](ScriptedPeer& s) { return s.commands(); }), QList<QByteArray>());
    // The controls show the entry as listed again.
    QCOMPARE(ui()->entryNameEdit->text(), control == QLatin1String("MVPushButton") ? name : QStringLiteral("NEW.TXT"));
    QVERIFY(!ui()->hiddenCheckBox->isChecked());
    QCOMPARE(rows().size(), 3);
}

void DiskTest::charactersTheCardCannotStore_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box"); // "" when it goes to the card
    QTest::addColumn<QByteArray>("stored"); // the bytes of NOTES.TXT afterwards
    // One character of four bytes in UTF-8 and of two units in a QString. It has to be reported as
    // one, U+1F600, and not as two halves.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString cannot = QStringLiteral(", which the camera's card cannot store: it takes Latin-1 characters only (the "
                                          "letters, digits and signs of Western European languages). Nothing was sent "
                                          "to the camera.");
    QTest::newRow("an emoji in a new file's name")
        << "newFileNameEdit" << emoji + ".TXT"
        << "New File Error: The file name holds \"" + emoji + "\" (U+1F600)" + cannot << QByteArray();
    // The euro sign occurs twice in the text and once in the message, in the order of first
    // appearance: the euro sign, then the arrow.
    QTest::newRow("two kinds in the text to append, each named once")
        << "newTextToAppendEdit" << QString::fromUtf8("5 \xE2\x82\xAC or 6 \xE2\x82\xAC \xE2\x86\x92 ok")
        << QString::fromUtf8("New File Error: The text to append holds \"\xE2\x82\xAC\" (U+20AC), \"\xE2\x86\x92\" "
                             "(U+2192)") + cannot
        << QByteArray();
    // In Latin-1 each of the two signs is a single byte, 0xE9 and 0xB0. The literal is split
    // before the C, because C is a hexadecimal digit and would be read as part of the escape
    // before it.
    QTest::newRow("Latin-1 goes as its bytes")
        << "newTextToAppendEdit" << QString::fromUtf8("caf\xC3\xA9 \xC2\xB0" "C") << "" << QByteArray("caf\xE9 \xB0" "C\r\n");
    QTest::newRow("a new folder's name")
        << "newFolderNameEdit" << QString::fromUtf8("\xCE\xB1") << QString::fromUtf8("New Folder Error: The folder name holds \"\xCE\xB1\" (U+03B1)") + cannot
        << QByteArray();
    QTest::newRow("a new name")
        << "entryNameEdit" << emoji + ".TXT" << "Rename Entry Error: The new name holds \"" + emoji + "\" (U+1F600)" + cannot
        << QByteArray();
}

// Characters the card cannot carry are refused by name, not changed into "?".
void DiskTest::charactersTheCardCannotStore()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QByteArray, stored);
    connectAndList();
    select("README.TXT");
    // All boxes get texts the card can store, and then one of them is replaced. The refusal can
    // therefore come only from the box the row names.
    ui()->newFileNameEdit->setText(QStringLiteral("NOTES.TXT"));
    ui()->newTextToAppendEdit->setText(QStringLiteral("hello"));
    ui()->newFolderNameEdit->setText(QStringLiteral("PICS"));
    window->findChild<QLineEdit*>(edit)->setText(typed);
    const QStringList before = cardNames();
    // The name of a new file and the text to append share one button; the new folder and the new
    // name have their own.
    QPushButton* button = edit == QLatin1String("newFolderNameEdit") ? ui()->MKPushButton
                          : edit == QLatin1String("entryNameEdit")   ? ui()->MVPushButton
                                                                      : ui()->PLPushButton;
    button->click();
    QCOMPARE(answers->describe(), box);
    if (!box.isEmpty()) {
        QCOMPARE(cardNames(), before);
        // What was typed stays, to be put right.
        QCOMPARE(window->findChild<QLineEdit*>(edit)->text(), typed);
        // The stored bytes matter only for the row that goes to the card; the refused rows end
        // here.
        return;
    }
    QCOMPARE(simulator->withCamera([](sim::Camera& c) {
        QByteArray bytes;
        c.card().read("NOTES.TXT", &bytes);
        return bytes;
    }),
             stored);
}

void DiskTest::plantedLinkIsNotFollowed()
{
#ifndef Q_OS_UNIX
    QSKIP("links in the temporary directory are a concern of shared Unix systems");
#endif
    connectAndList();
    emit ui()->diskView->itemActivated(row("README.TXT"), 0);
    QCOMPARE(answers->describe(), QString());
    // The path is worked out before `elsewhere` is made: that folder also lands in the redirected
    // temporary directory, and copyFolder() would then find two folders and return an empty text.
    const QString local = QDir(copyFolder()).filePath(QStringLiteral("README.TXT"));
    // Something put a link under the name of the file to be copied.
    QTemporaryDir elsewhere;
    const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QVERIFY(QFile::remove(local));
    // The link takes the name of the next copy. Writing through it would overwrite the file it
    // points to, outside the window's folder.
    QVERIFY(QFile::link(victim, local));
    recorder.urls.clear();
    emit ui()->diskView->itemActivated(row("README.TXT"), 0);
    // The box names the cause and the path.
    QCOMPARE(answers->describe(),
             "File Transfer Error: README.TXT could not be copied: " + QDir::toNativeSeparators(local) +
                 " cannot be created, or something other than a file of yours is there.");
    QVERIFY(recorder.urls.isEmpty());
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file behind the link has its old contents, and the link itself is still there: the
    // window refuses, but does not delete what it did not make.
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    QVERIFY(QFileInfo(local).isSymLink());
}

// The camera goes away in the middle of a long listing: one box that names the port, the
// window disconnected, no half listing shown, and the card lists again once the camera is back.
void DiskTest::lineLostDuringListing()
{
    QTemporaryDir links;
    // The port gets a name of the test's choosing, so that the second simulator can appear under
    // the same path as the first, like a camera plugged in again.
    const QString port = links.filePath(QStringLiteral("camera"));
    // Paced, so that the listing takes seconds on the line.
    startSimulator(102, true, port);
    makeWindow({{QStringLiteral("Simulated camera"), port}});
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    answers->clear();
    simulator->withCamera([](sim::Camera& c) {
        c.card().makeDirectory("/MANY");
        for (int i = 0; i < 4000; ++i)
            c.card().appendLine("/MANY/F" + QByteArray::number(i).rightJustified(5, '0') + ".TXT", "x");
        // With the large folder as the card's current one, the next Refresh lists its 4,000 files.
        c.card().changeDirectory("/MANY");
    });

    int listedAtLoss = -1;
    QTimer looker;
    // The listing runs inside the click below, so the camera is stopped from a timer. It reads the
    // count of entries from the progress text and acts once, as soon as at least 100 have arrived.
    connect(&looker, &QTimer::timeout, this, [&] {
        static const QRegularExpression listing(QStringLiteral("^List Directory: (\\d+) entries"));
        const QRegularExpressionMatch match = listing.match(window->callProgress->text());
        if (listedAtLoss < 0 && match.hasMatch() && match.captured(1).toInt() >= 100) {
            listedAtLoss = match.captured(1).toInt();
            simulator->stop();
        }
    });
    looker.start(5);
    ui()->LSPushButton->click();
    looker.stop();
    // Makes sure that the loss came in the middle: at least 100 entries were in and fewer than
    // 4,000. A value of -1 means that the timer never saw a matching text.
    QVERIFY2(listedAtLoss >= 100 && listedAtLoss < 4000, qPrintable(QString::number(listedAtLoss)));

    verifyLostLineReported(port);
    // A failed check inside the helper returns only from the helper, so this test has to stop by
    // itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!ui()->LSPushButton->isEnabled());
    // The entries received before the loss are not shown; a part of a folder would look like the
    // whole of it.
    QCOMPARE(ui()->diskView->topLevelItemCount(), 0);

    // Plugged in again: Begin connects, and the card lists.
    answers->clear();
    // A new simulated camera with a card as at the start: its current folder is the root again, so
    // README.TXT is expected and not the many files.
    startSimulator(102, true, port);
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    QCOMPARE(answers->describe(), QStringLiteral("Select a Serial Port: Available Ports"));
    answers->clear();
    ui()->LSPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QVERIFY(row("README.TXT"));
}

// Provides main() with an application object and runs the tests. The class with Q_OBJECT is
// defined in a source file, so the generated code has to be included after it.
QTEST_MAIN(DiskTest)
#include "tst_disk.moc"
