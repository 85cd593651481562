// The Disk tab's file explorer: listing the card's current directory, changing into a
// folder, copying a file to the computer and opening it there, and the selected entry.
#include "mainwindow.h"

#include "diskentryitem.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTreeWidgetItem>
#include <QUrl>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// At most this many entries of one directory are shown.
constexpr size_t MaxListedEntries = 65536;
// Files larger than this are not copied to the computer.
constexpr uint MaxCopiedFileSize = 1048576;

bool isDirectoryRow(const QTreeWidgetItem* item)
{
    return item->text(2).contains(QLatin1Char('D'));
}

// Opens the copy for writing without following a link planted under its name, and only
// when it is a plain file of this user's: the temporary directory is shared with others.
bool openCopyFile(QFile& file, const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a named pipe under the name cannot hold the window.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != ::geteuid() ||
        !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return file.resize(0);
#else
    if (QFileInfo(path).isSymLink())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
#endif
}

} // namespace

void MainWindow::listDirectory()
{
    // Too large for the stack.
    std::vector<Tarsic4_directory_entry_t> entries(MaxListedEntries);
    const std::optional<int> result = runAction(tr("List Directory Error"), Polling::Keep, listDirectoryWrapper,
                                                entries.data(), entries.size(), 0u);
    if (!succeeded(result))
        return;
    const QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    const QIcon fileIcon = icons.icon(QFileIconProvider::File);
    QList<QTreeWidgetItem*> rows;
    const size_t count = std::min(size_t(*result), MaxListedEntries);
    rows.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const Tarsic4_directory_entry_t& entry = entries[i];
        const QString attributes = QString::fromLatin1(entry.attributes).trimmed();
        const bool directory = attributes.contains(QLatin1Char('D'));
        auto* row = new DiskEntryItem(QString::fromLatin1(entry.name).trimmed(), directory, qint64(entry.size),
                                      attributes);
        row->setIcon(0, directory ? folderIcon : fileIcon);
        rows.append(row);
    }
    ui->diskView->clear();
    ui->diskView->addTopLevelItems(rows);
    ui->diskView->sortItems(0, Qt::AscendingOrder);
    for (int column = 0; column < 3; ++column)
        ui->diskView->resizeColumnToContents(column);
    // Clearing the list does not report that its current entry went away.
    currentItemChanged(ui->diskView->currentItem(), nullptr);
}

void MainWindow::itemActivated(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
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
    const QByteArray path = item->text(0).toLatin1();
    const std::optional<int> result =
        runAction(tr("Change Directory Error"), Polling::Keep, changeDirectoryWrapper, path.constData());
    if (succeeded(result))
        listDirectory();
}

QString MainWindow::localCopyName(const QString& entryName)
{
    // Card entries have 8.3 names; anything else is refused rather than guessed at.
    if (entryName.isEmpty() || entryName == QLatin1String(".") || entryName == QLatin1String(".."))
        return QString();
    for (const QChar c : entryName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return QString();
    }
    return entryName;
}

QString MainWindow::openLocalCopy(const QString& name, const QByteArray& data)
{
    const QString path = localCopies.pathOf(name);
    if (path.isEmpty())
        return tr("%1 could not be copied: no private folder could be made in %2. Check that the temporary "
                  "folder exists and has free space.")
            .arg(name, QDir::toNativeSeparators(QDir::tempPath()));
    const QString shown = QDir::toNativeSeparators(path);
    QFile file;
    if (openCopyFile(file, path) && file.write(data) == data.size() && file.flush()) {
        file.close();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            const QString suffix = QFileInfo(name).suffix();
            return suffix.isEmpty()
                       ? tr("%1 was copied to %2, but no program is set to open it.").arg(name, shown)
                       : tr("%1 was copied to %2, but no program is set to open .%3 files.").arg(name, shown, suffix);
        }
        return QString();
    }
    const QString reason = file.errorString();
    // A copy that was not written completely is not left behind.
    if (file.isOpen()) {
        file.close();
        if (!QFile::remove(path))
            return tr("%1 could not be written completely to %2 (%3), and the partial copy could not be removed.")
                .arg(name, shown, reason);
        return tr("%1 could not be written to %2 (%3). Check the free space of the temporary folder.")
            .arg(name, shown, reason);
    }
    return tr("%1 could not be copied: %2 cannot be created, or something other than a file of yours is there.")
        .arg(name, shown);
}

void MainWindow::filePrint(QTreeWidgetItem* item)
{
    const QString title = tr("File Transfer Error");
    if (!lockGraphicalUserInterface(title))
        return;
    bool sized = false;
    const uint size = QLocale().toUInt(item->text(1), &sized);
    const QString name = localCopyName(item->text(0));
    QString refused;
    if (name.isEmpty())
        refused = tr("\"%1\" is not opened: it is not a safe file name on this computer.").arg(item->text(0));
    else if (!sized || size > MaxCopiedFileSize)
        refused = tr("%1 is not opened: it is %2 bytes, and files larger than %3 bytes are not copied from the card.")
                      .arg(name, item->text(1), QLocale().toString(MaxCopiedFileSize));
    if (!refused.isEmpty()) {
        QMessageBox::critical(this, title, refused, QMessageBox::Ok);
        unlockGraphicalUserInterface();
        return;
    }
    const QByteArray cameraName = item->text(0).toLatin1();
    QByteArray buffer(qsizetype(size), '\0');
    if (runTask(title, filePrintWrapper, cameraName.constData(), reinterpret_cast<uint8_t*>(buffer.data()),
                size_t(size), 0u)) {
        // A file that grew since it was listed would be copied cut short.
        const QString failure =
            uint(GUIResult) > size
                ? tr("%1 is not opened: it has grown on the card since it was listed as %2 bytes. Press Refresh "
                     "and open it again.")
                      .arg(name, item->text(1))
                : openLocalCopy(name, buffer.left(GUIResult));
        if (!failure.isEmpty())
            QMessageBox::critical(this, title, failure, QMessageBox::Ok);
    }
    unlockGraphicalUserInterface();
}

void MainWindow::currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    showEntryAttributes(current);
    if (current) {
        const QString attributes = current->text(2);
        ui->entryNameEdit->setText(current->text(0));
        ui->archiveCheckBox->setEnabled(!attributes.contains(QLatin1Char('D')));
        if (isDirectoryRow(current)) {
            ui->newFolderNameEdit->setText(current->text(0));
            ui->newFileNameEdit->clear();
        } else {
            ui->newFileNameEdit->setText(current->text(0));
            ui->newFolderNameEdit->clear();
        }
    } else {
        ui->entryNameEdit->clear();
    }
    ui->selectedItemBox->setEnabled(current != nullptr);
}

void MainWindow::showEntryAttributes(const QTreeWidgetItem* item)
{
    const QString attributes = item ? item->text(2) : QString();
    ui->readOnlyCheckBox->setChecked(attributes.contains(QLatin1Char('R')));
    ui->hiddenCheckBox->setChecked(attributes.contains(QLatin1Char('H')));
    ui->systemCheckBox->setChecked(attributes.contains(QLatin1Char('S')));
    ui->archiveCheckBox->setChecked(attributes.contains(QLatin1Char('A')));
}
