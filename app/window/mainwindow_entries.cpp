// The Disk tab's entry operations: delete, rename or move, attributes, a new file with a
// line of text, a new folder.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "common/errorbox.h"
#include "disk/cardfailure.h"
#include "disk/cardtext.h"
#include "disk/diskentryitem.h"
#include "ui_mainwindow.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidgetItem>

// Carries out the Disk tab's changes on the card. The overloads without arguments act on the
// list's current entry and do nothing when there is none. A listed name must pass canNameEntry,
// and typed text must pass CardText::fromTyped, before anything is sent; a refusal ends in an
// error box. The command then goes through runAction with a wrapper and a sentence for the failure
// box. After success listDirectory rebuilds the list, which deletes its rows, so no item pointer
// may be used after it; changeAttributes updates its row in place instead.
bool MainWindow::canNameEntry(const QTreeWidgetItem* item, const QString& title)
{
    const QString why = CardText::unsendableName(DiskEntryItem::of(item)->cameraName());
    if (why.isEmpty())
        return true;
    showErrorBox(this, title, why);
    return false;
}

void MainWindow::removeEntry()
{
    if (QTreeWidgetItem* item = ui->diskView->currentItem())
        removeEntry(item);
}

void MainWindow::removeEntry(QTreeWidgetItem* item)
{
    const DiskEntryItem* entry = DiskEntryItem::of(item);
    if (!canNameEntry(item, tr("Remove Entry Error")))
        return;
    const QString question = entry->isDirectory() ? tr("Delete the folder %1 from the card?").arg(entry->name())
                                                  : tr("Delete %1 from the card?").arg(entry->name());
    if (!askFirst(tr("Delete"), question, tr("This cannot be undone.")))
        return;
    // Only a pointer to these bytes goes to the wrapper, so the copy has to live until runAction
    // returns.
    const QByteArray name = entry->cameraName();
    const QString outcome = entry->isDirectory() ? tr("The folder %1 was not deleted.").arg(entry->name())
                                                 : tr("%1 was not deleted.").arg(entry->name());
    if (succeeded(runAction(tr("Remove Entry Error"), CardFailure::wording(outcome), Polling::Keep, removeEntryWrapper,
                            name.constData())))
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
    const QString title = tr("Rename Entry Error");
    if (!canNameEntry(item, title)) {
        // While the old name cannot be sent, no typed name could help, so the box goes back to the
        // listed one.
        ui->entryNameEdit->setText(entry->name());
        return;
    }
    QString refused;
    // An empty optional means the text was refused and the reason is in refused; the old name
    // needs no such check here, having passed canNameEntry.
    const std::optional<QByteArray> newName =
        CardText::fromTyped(ui->entryNameEdit->text(), tr("The new name"), &refused);
    // What was typed stays, to be put right.
    if (!newName) {
        showErrorBox(this, title, refused);
        return;
    }
    const QByteArray oldName = entry->cameraName();
    const QString shownNew = CardFailure::shownName(QString::fromLatin1(*newName));
    // A new name with a path moves the entry.
    const QString outcome = newName->contains('/') || newName->contains('\\')
                                ? tr("%1 was not moved to %2.").arg(entry->name(), shownNew)
                                : tr("%1 was not renamed to %2.").arg(entry->name(), shownNew);
    const QString oldShown = entry->name();
    if (succeeded(runAction(title, CardFailure::wording(outcome), Polling::Keep, moveEntryWrapper, oldName.constData(),
                            newName->constData()))) {
        // The New File or New Folder box held the old name, which is gone now.
        for (QLineEdit* edit : {ui->newFileNameEdit, ui->newFolderNameEdit}) {
            // A new listing would not do this: without a current entry, currentItemChanged leaves
            // these two boxes alone. A box the user has edited no longer equals oldShown and keeps
            // its text.
            if (edit->text() == oldShown)
                edit->clear();
        }
        listDirectory();
    } else {
        ui->entryNameEdit->setText(entry->name());
    }
}

void MainWindow::changeAttributes()
{
    if (QTreeWidgetItem* item = ui->diskView->currentItem())
        changeAttributes(item);
}

void MainWindow::changeAttributes(QTreeWidgetItem* item)
{
    DiskEntryItem* entry = DiskEntryItem::of(item);
    if (!canNameEntry(item, tr("Change Attributes Error"))) {
        // The check boxes may already show the user's changes; they return to what the row holds.
        showEntryAttributes(item);
        return;
    }
    // Each attribute has a fixed place in the order R, H, S, V, D, A, with an underscore where it
    // is not set. A folder with only read-only ticked gives "R___D_", a file with read-only and
    // archive "R____A".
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
    // The array has no terminating zero, so its length is passed; QByteArray adds the zero that
    // constData() needs to serve as a C string.
    const QByteArray attributes(letters, sizeof letters);
    const QByteArray name = entry->cameraName();
    const QString outcome = tr("The attributes of %1 were not changed.").arg(entry->name());
    // Success stores the new string in the row without reading the card again, and failure sets
    // the boxes back to the stored one.
    if (succeeded(runAction(tr("Change Attributes Error"), CardFailure::wording(outcome), Polling::Keep,
                            changeAttributesWrapper, name.constData(), attributes.constData())))
        entry->setAttributes(QString::fromLatin1(attributes));
    else
        showEntryAttributes(item);
}

void MainWindow::printLine()
{
    const QString title = tr("New File Error");
    QString refused;
    const std::optional<QByteArray> fileName =
        CardText::fromTyped(ui->newFileNameEdit->text(), tr("The file name"), &refused);
    // The text is looked at only once the file name has passed, so refused keeps the reason for
    // the first failure. It also means that a set text implies a set fileName, which the lines
    // below dereference.
    const std::optional<QByteArray> text =
        fileName ? CardText::fromTyped(ui->newTextToAppendEdit->text(), tr("The text to append"), &refused)
                 : std::nullopt;
    if (!text) {
        showErrorBox(this, title, refused);
        return;
    }
    const QString outcome =
        tr("The line was not written to %1.").arg(CardFailure::shownName(QString::fromLatin1(*fileName)));
    if (succeeded(runAction(title, CardFailure::wording(outcome), Polling::Keep, printLineWrapper,
                            fileName->constData(), text->constData())))
        listDirectory();
}

void MainWindow::makeDirectory()
{
    const QString title = tr("New Folder Error");
    QString refused;
    const std::optional<QByteArray> folderName =
        CardText::fromTyped(ui->newFolderNameEdit->text(), tr("The folder name"), &refused);
    if (!folderName) {
        showErrorBox(this, title, refused);
        return;
    }
    const QString outcome =
        tr("The folder %1 was not made.").arg(CardFailure::shownName(QString::fromLatin1(*folderName)));
    // Only a listing adds the row for the new folder, as nothing is inserted into the list here.
    if (succeeded(runAction(title, CardFailure::wording(outcome), Polling::Keep, makeDirectoryWrapper,
                            folderName->constData())))
        listDirectory();
}
