// The Disk tab's entry operations: delete, rename or move, attributes, a new file with a
// line of text, a new folder.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "disk/diskentryitem.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QTreeWidgetItem>

namespace {

// What the user typed, as the camera takes it: its commands put each argument in double
// quotes on one line, so a quote would end the argument early and a control character (a
// pasted line break above all) the command. The fields are single lines; such characters
// become underscores.
QByteArray cameraText(const QString& text)
{
    QString quoted = text;
    for (QChar& c : quoted) {
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    return quoted.toLatin1();
}

} // namespace

void MainWindow::removeEntry()
{
    if (QTreeWidgetItem* item = ui->diskView->currentItem())
        removeEntry(item);
}

void MainWindow::removeEntry(QTreeWidgetItem* item)
{
    const DiskEntryItem* entry = DiskEntryItem::of(item);
    const QString question = entry->isDirectory() ? tr("Delete the folder %1 from the card?").arg(entry->name())
                                                  : tr("Delete %1 from the card?").arg(entry->name());
    if (!askBeforeErasing(tr("Delete"), question, tr("This cannot be undone.")))
        return;
    const QByteArray name = entry->cameraName();
    if (succeeded(runAction(tr("Remove Entry Error"), Polling::Keep, removeEntryWrapper, name.constData())))
        listDirectory();
}

void MainWindow::moveEntry()
{
    if (QTreeWidgetItem* item = ui->diskView->currentItem())
        moveEntry(item);
}

void MainWindow::moveEntry(QTreeWidgetItem* item)
{
    const DiskEntryItem* entry = DiskEntryItem::of(item);
    const QByteArray oldName = entry->cameraName();
    const QByteArray newName = cameraText(ui->entryNameEdit->text());
    if (succeeded(runAction(tr("Rename Entry Error"), Polling::Keep, moveEntryWrapper, oldName.constData(),
                            newName.constData())))
        listDirectory();
    else
        ui->entryNameEdit->setText(entry->name());
}

void MainWindow::changeAttributes()
{
    if (QTreeWidgetItem* item = ui->diskView->currentItem())
        changeAttributes(item);
}

void MainWindow::changeAttributes(QTreeWidgetItem* item)
{
    DiskEntryItem* entry = DiskEntryItem::of(item);
    const auto letter = [](bool set, char c) { return set ? c : '_'; };
    // Volume and directory are the card's to say; they are carried over from the listing.
    const char letters[] = {
        letter(ui->readOnlyCheckBox->isChecked(), 'R'),
        letter(ui->hiddenCheckBox->isChecked(), 'H'),
        letter(ui->systemCheckBox->isChecked(), 'S'),
        letter(entry->hasAttribute('V'), 'V'),
        letter(entry->hasAttribute('D'), 'D'),
        letter(ui->archiveCheckBox->isChecked(), 'A'),
    };
    const QByteArray attributes(letters, sizeof letters);
    const QByteArray name = entry->cameraName();
    if (succeeded(runAction(tr("Change Attributes Error"), Polling::Keep, changeAttributesWrapper, name.constData(),
                            attributes.constData())))
        entry->setAttributes(QString::fromLatin1(attributes));
    else
        showEntryAttributes(item);
}

void MainWindow::printLine()
{
    const QByteArray fileName = cameraText(ui->newFileNameEdit->text());
    const QByteArray text = cameraText(ui->newTextToAppendEdit->text());
    if (succeeded(runAction(tr("New File Error"), Polling::Keep, printLineWrapper, fileName.constData(),
                            text.constData())))
        listDirectory();
}

void MainWindow::makeDirectory()
{
    const QByteArray folderName = cameraText(ui->newFolderNameEdit->text());
    if (succeeded(runAction(tr("New Folder Error"), Polling::Keep, makeDirectoryWrapper, folderName.constData())))
        listDirectory();
}
