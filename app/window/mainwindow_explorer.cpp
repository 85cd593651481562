// The Disk tab's file explorer: listing the card's current directory, changing into a
// folder, copying a file to the computer to open it there or save it, the selected entry
// and its context menu.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "common/errorbox.h"
#include "disk/cardfailure.h"
#include "disk/diskentryitem.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QFileIconProvider>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <algorithm>
#include <vector>

namespace {

// At most this many entries of one directory are shown.
constexpr size_t MaxListedEntries = 65536;
// Files larger than this are not copied to the computer.
constexpr uint MaxCopiedFileSize = 1048576;

// Also false when there is no entry behind the item, so a false answer alone does not prove a
// file; callers test for a null item themselves.
bool isDirectoryRow(const QTreeWidgetItem* item)
{
    const DiskEntryItem* entry = DiskEntryItem::of(item);
    return entry && entry->isDirectory();
}

} // namespace

void MainWindow::setUpExplorer()
{
    // Both itemActivated and removeEntry are overloaded; qOverload<>() picks the forms without
    // arguments, which look up the current entry when the action fires.
    connect(ui->actionOpenEntry, &QAction::triggered, this, qOverload<>(&MainWindow::itemActivated));
    connect(ui->actionSaveEntryAs, &QAction::triggered, this, &MainWindow::saveFileAs);
    connect(ui->actionDeleteEntry, &QAction::triggered, this, qOverload<>(&MainWindow::removeEntry));
    // Save As sits beside Open, and like it only while a file is selected.
    connect(ui->saveAsPushButton, &QPushButton::clicked, ui->actionSaveEntryAs, &QAction::trigger);
    // This has to be connected before the currentItemChanged call below: enabledChanged is sent
    // only on a change, and the button would miss the first one.
    connect(ui->actionSaveEntryAs, &QAction::enabledChanged, ui->saveAsPushButton, &QWidget::setEnabled);

    // The menu works on the entry under the pointer, which it selects first.
    ui->diskView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->diskView, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QTreeWidgetItem* item = ui->diskView->itemAt(position);
        if (!item)
            return;
        // The three actions work on the current entry, so it must be set before the menu opens.
        ui->diskView->setCurrentItem(item);
        QMenu menu(ui->diskView);
        menu.addActions({ui->actionOpenEntry, ui->actionSaveEntryAs, ui->actionDeleteEntry});
        // The requested position is in the viewport's coordinates, not those of the whole widget
        // with its header. exec() returns when the menu closes, so the menu can live on the stack.
        menu.exec(ui->diskView->viewport()->mapToGlobal(position));
    });
    // Nothing is selected yet; this call blanks the rename box and disables the entry controls
    // from the start.
    currentItemChanged(nullptr, nullptr);

    // Said under the list while it shows part of the folder only; gone with the list.
    ui->listingCutLabel->hide();
    connect(ui->diskView->model(), &QAbstractItemModel::modelReset, ui->listingCutLabel, &QWidget::hide);
}

void MainWindow::listDirectory()
{
    if (!lockGraphicalUserInterface(tr("List Directory Error")))
        return;
    // The result is not needed, because the interface must be released whether or not the folder
    // was read.
    listCardFolder(true);
    unlockGraphicalUserInterface();
}

// Reads the current directory into a buffer and rebuilds the list from it. It does not take the
// interface itself, as listDirectory does that around it. When the read fails it returns false
// before touching the list, so the old rows stay.
bool MainWindow::listCardFolder(bool asked)
{
    // Too large for the stack.
    std::vector<Tarsic4_directory_entry_t> entries(MaxListedEntries);
    // The lambda copies this pointer, so the vector must be neither resized nor destroyed before
    // runCardRead returns.
    Tarsic4_directory_entry_t* buffer = entries.data();
    if (!runCardRead(asked, tr("List Directory Error"), tr("The card's folder was not listed."),
                     [buffer] { return listDirectoryWrapper(buffer, MaxListedEntries, 0u); }))
        return false;
    const int listed = GUIResult;
    const QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    const QIcon fileIcon = icons.icon(QFileIconProvider::File);
    QList<QTreeWidgetItem*> rows;
    // The count reported can exceed the buffer: with 70000 entries, 65536 rows are made and the
    // label below names both numbers. The cast relies on a count that is not negative, since -1
    // would become a huge size_t and also yield 65536.
    const size_t count = std::min(size_t(listed), MaxListedEntries);
    rows.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const Tarsic4_directory_entry_t& entry = entries[i];
        const QString attributes = QString::fromLatin1(entry.attributes).trimmed();
        const bool directory = attributes.contains(QLatin1Char('D'));
        // Latin-1 maps each byte to one character, so the detour through QString trims the name's
        // ends and leaves its other bytes as they were.
        auto* row = new DiskEntryItem(QString::fromLatin1(entry.name).trimmed().toLatin1(), directory,
                                      qint64(entry.size), attributes);
        row->setIcon(0, directory ? folderIcon : fileIcon);
        rows.append(row);
    }
    // Clearing deletes the old rows, and any pointer to them is dead from here on. The view then
    // owns the new ones.
    ui->diskView->clear();
    ui->diskView->addTopLevelItems(rows);
    ui->diskView->sortItems(0, Qt::AscendingOrder);
    if (size_t(listed) > MaxListedEntries) {
        const QLocale locale;
        ui->listingCutLabel->setText(tr("This folder holds %1 entries: the list shows the first %2, in the card's "
                                        "order, and no more. Move entries into other folders to reach the rest.")
                                         .arg(locale.toString(listed), locale.toString(qulonglong(MaxListedEntries))));
        // Must come after clear(), whose model reset hides this label.
        ui->listingCutLabel->show();
    }
    diskColumnsToFit = false;
    for (int column = 0; column < 3; ++column)
        ui->diskView->resizeColumnToContents(column);
    // Clearing the list does not report that its current entry went away.
    currentItemChanged(ui->diskView->currentItem(), nullptr);
    return true;
}

void MainWindow::itemActivated(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    // A folder is entered and anything else is copied and opened. The column that was activated
    // makes no difference.
    if (isDirectoryRow(item))
        changeDirectory(item);
    else
        filePrint(item);
}

void MainWindow::itemActivated()
{
    itemActivated(ui->diskView->currentItem(), 0);
}

void MainWindow::changeDirectory(QTreeWidgetItem* item)
{
    if (!canNameEntry(item, tr("Change Directory Error")))
        return;
    const DiskEntryItem* entry = DiskEntryItem::of(item);
    const QByteArray path = entry->cameraName();
    const QString outcome = tr("The folder %1 was not opened.").arg(entry->name());
    const std::optional<int> result = runAction(tr("Change Directory Error"), CardFailure::wording(outcome),
                                                Polling::Keep, changeDirectoryWrapper, path.constData());
    // After success the rows shown belong to the folder just left, so they are read anew.
    if (succeeded(result))
        listDirectory();
}

// Returns the name unchanged if it can serve as a plain file name on the computer, otherwise an
// empty string, which copyCardFile turns into a refusal. "LOG.TXT" passes; ".." and "A/B.TXT" do
// not.
QString MainWindow::localCopyName(const QString& entryName)
{
    // Card entries have 8.3 names; anything else is refused rather than guessed at.
    if (entryName.isEmpty() || entryName == QLatin1String(".") || entryName == QLatin1String(".."))
        return QString();
    for (const QChar c : entryName) {
        // A separator would lead into another folder, and on Windows a colon can name a drive or a
        // stream within a file. The codes below 0x20 and 0x7f are control characters.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return QString();
    }
    return entryName;
}

void MainWindow::filePrint(QTreeWidgetItem* item)
{
    copyCardFile(item, CardFileUse::Open);
}

void MainWindow::saveFileAs()
{
    QTreeWidgetItem* item = ui->diskView->currentItem();
    // A folder has no contents to copy, so it is turned away here as well as by the disabled
    // action.
    if (item && !isDirectoryRow(item))
        copyCardFile(item, CardFileUse::Save);
}

// Copies one file from the card into memory, then opens or saves it. Problems found beforehand are
// gathered in refused, so that a single exit shows the box and releases the interface; every path
// after a successful lock must reach unlockGraphicalUserInterface.
void MainWindow::copyCardFile(QTreeWidgetItem* item, CardFileUse use)
{
    const bool opening = use == CardFileUse::Open;
    const QString title = opening ? tr("File Transfer Error") : tr("Save File Error");
    // The lock is tried only after the name has passed, so returning here never leaves the
    // interface held.
    if (!canNameEntry(item, title) || !lockGraphicalUserInterface(title))
        return;
    const DiskEntryItem* entry = DiskEntryItem::of(item);
    // This listed size decides both the refusal and the buffer's length. A file of 1048576 bytes
    // is still copied, one of 1048577 is not.
    const qint64 size = entry->size();
    const QString listed = QLocale().toString(size);
    const QString name = localCopyName(entry->name());
    QString refused;
    if (name.isEmpty())
        refused = (opening ? tr("\"%1\" is not opened: it is not a safe file name on this computer.")
                           : tr("\"%1\" is not saved: it is not a safe file name on this computer."))
                      .arg(entry->name());
    else if (size < 0 || size > MaxCopiedFileSize)
        refused = (opening ? tr("%1 is not opened: it is %2 bytes, and files larger than %3 bytes are not copied "
                                "from the card.")
                           : tr("%1 is not saved: it is %2 bytes, and files larger than %3 bytes are not copied "
                                "from the card."))
                      .arg(name, listed, QLocale().toString(MaxCopiedFileSize));
    // Where to save is settled before anything is sent: a cancel, or a place that cannot be
    // written, leaves the camera alone.
    std::optional<SavedCopy> saved;
    bool cancelled = false;
    if (refused.isEmpty() && !opening) {
        const QString target = askFile(true, tr("Save As"), name, tr("All files (*)"));
        // An empty path means the user cancelled, which ends the action without a box.
        cancelled = target.isEmpty();
        if (!cancelled)
            refused = saved.emplace(name, target).open(size);
    }
    if (cancelled || !refused.isEmpty()) {
        if (!refused.isEmpty())
            showErrorBox(this, title, refused);
        unlockGraphicalUserInterface();
        return;
    }
    // The card is given the entry's own bytes, while name serves for the computer's side and the
    // messages.
    const QByteArray cameraName = entry->cameraName();
    QByteArray buffer(qsizetype(size), '\0');
    const QString outcome = opening ? tr("%1 was not opened.").arg(name) : tr("%1 was not saved.").arg(name);
    if (runTask(title, CardFailure::wording(outcome), filePrintWrapper, cameraName.constData(),
                reinterpret_cast<uint8_t*>(buffer.data()), size_t(size), 0u)) {
        // A file that grew since it was listed would be copied cut short.
        QString failure;
        // GUIResult is the size the card reports now and can exceed the buffer. With 500 bytes
        // listed, 620 is refused, while 480 passes and left() drops the 20 unused zero bytes at
        // the end.
        if (GUIResult > size)
            failure = (opening ? tr("%1 is not opened: it has grown on the card since it was listed as %2 bytes. "
                                    "Press Refresh and open it again.")
                               : tr("%1 is not saved: it has grown on the card since it was listed as %2 bytes. "
                                    "Press Refresh and save it again."))
                          .arg(name, listed);
        else if (opening)
            failure = localCopies.open(name, buffer.left(GUIResult));
        else
            failure = saved->commit(buffer.left(GUIResult));
        if (!failure.isEmpty())
            showErrorBox(this, title, failure);
    }
    unlockGraphicalUserInterface();
}

// Fills the controls from the selected entry. It is also called directly, with a null item at
// start-up and after each listing, so it must cope with no selection.
void MainWindow::currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    showEntryAttributes(current);
    if (const DiskEntryItem* entry = DiskEntryItem::of(current)) {
        ui->entryNameEdit->setText(entry->name());
        ui->archiveCheckBox->setEnabled(!entry->isDirectory());
        if (entry->isDirectory()) {
            // The name goes into the box for its own kind and the other is emptied, so a folder's
            // name is not left as the file to write to.
            ui->newFolderNameEdit->setText(entry->name());
            ui->newFileNameEdit->clear();
        } else {
            ui->newFileNameEdit->setText(entry->name());
            ui->newFolderNameEdit->clear();
        }
    } else {
        // The New File and New Folder boxes are left alone here, so a name typed there outlasts a
        // new listing.
        ui->entryNameEdit->clear();
    }
    ui->selectedItemBox->setEnabled(current != nullptr);
    ui->actionOpenEntry->setEnabled(current != nullptr);
    ui->actionDeleteEntry->setEnabled(current != nullptr);
    // isDirectoryRow is false for no row too, so without the first test Save As would be enabled
    // with nothing selected.
    ui->actionSaveEntryAs->setEnabled(current && !isDirectoryRow(current));
}

// Sets the four boxes from the stored letters, wherever they stand: "R____A" ticks read-only and
// archive. A null item clears them all. changeAttributes relies on this to undo the user's ticks
// after a failure.
void MainWindow::showEntryAttributes(const QTreeWidgetItem* item)
{
    const DiskEntryItem* entry = DiskEntryItem::of(item);
    const QString attributes = entry ? entry->attributes() : QString();
    ui->readOnlyCheckBox->setChecked(attributes.contains(QLatin1Char('R')));
    ui->hiddenCheckBox->setChecked(attributes.contains(QLatin1Char('H')));
    ui->systemCheckBox->setChecked(attributes.contains(QLatin1Char('S')));
    ui->archiveCheckBox->setChecked(attributes.contains(QLatin1Char('A')));
}
