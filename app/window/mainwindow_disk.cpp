// The Disk tab: the card's file explorer, entry operations and disk control.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "disk/cardfailure.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

// What a card's sector holds until its information says otherwise.
constexpr uint32_t DefaultBytesPerSector = 512;
// How long the status bar tells why a refresh nobody asked for did not get through.
constexpr int CardNoteMs = 10000;

} // namespace

// Empties the tab so that nothing of an earlier card stays on view. It runs when the whole
// interface is reset and after a successful format or unmount.
void MainWindow::resetDiskTab()
{
    for (QLabel* label : {ui->volumeLabelValue, ui->fileSystemTypeValue, ui->diskSignatureValue,
                          ui->volumeIdentificationValue, ui->countOfDataSectorsValue, ui->sectorsPerClusterValue,
                          ui->bytesPerSectorValue, ui->countOfClustersValue, ui->freeSectorCountValue,
                          ui->usedSectorCountValue, ui->freeSpaceValue, ui->usedSpaceValue})
        label->setNum(0);
    // Until the next card's information is read, sizes are worked out with the default and not
    // with the previous card's sector size.
    cardBytesPerSector = DefaultBytesPerSector;
    for (QLineEdit* edit : {ui->newFileNameEdit, ui->newTextToAppendEdit, ui->newFolderNameEdit, ui->entryNameEdit})
        edit->clear();
    for (QCheckBox* box : {ui->readOnlyCheckBox, ui->hiddenCheckBox, ui->systemCheckBox, ui->archiveCheckBox})
        box->setChecked(false);
    ui->diskView->clear();
    // Runs the handler for a view without a current entry, now that the view has been cleared.
    currentItemChanged(nullptr, nullptr);
    // Set before the attempt below: if another tab is in front, the flag stays set and the fit is
    // made up for when the Disk tab is shown.
    diskColumnsToFit = true;
    fitEmptiedDiskColumns();
}

void MainWindow::fitEmptiedDiskColumns()
{
    if (!diskColumnsToFit || ui->tabWidget->currentWidget() != ui->Disk)
        return;
    // One fit for each reset. With the flag cleared, coming back to the tab leaves the column
    // widths as they are.
    diskColumnsToFit = false;
    for (int column = 0; column < 3; ++column)
        ui->diskView->resizeColumnToContents(column);
}

void MainWindow::setUpDiskTab()
{
    // Shown on a connected camera, the tab reads the card itself.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this] {
        // The fit comes first, while the refresh is only queued by the next call, so the columns
        // are measured before new entries arrive.
        fitEmptiedDiskColumns();
        refreshCardWhenShown();
    });
}

void MainWindow::refreshCardWhenShown()
{
    // Both conditions are needed because this is called on a change of tab and on connecting, and
    // either can happen without the other.
    if (ui->tabWidget->currentWidget() != ui->Disk || !ui->actionEnd->isEnabled())
        return;
    // After the slot that showed the tab or connected has let the interface go.
    QMetaObject::invokeMethod(
        this, [this] { refreshCard(CardRefresh::Shown); }, Qt::QueuedConnection);
}

void MainWindow::refreshCard()
{
    refreshCard(CardRefresh::Asked);
}

// Lists the folder, then reads the information, then the space. Information must precede space
// because it sets the sector size with which the space is turned into bytes.
void MainWindow::refreshCard(CardRefresh refresh)
{
    const bool asked = refresh == CardRefresh::Asked;
    // A refresh the user asked for takes the lock under an error title. One that was not asked for
    // only tries, and is dropped without a word if the interface is taken.
    if (asked ? !lockGraphicalUserInterface(tr("List Directory Error")) : !tryLockGraphicalUserInterface())
        return;
    // The first read that fails ends the refresh: a missing card is told once, not three times.
    if (listCardFolder(asked) && readDiskInformation(asked))
        readDiskSpace(asked);
    // Reached whether or not the reads got through, so the lock taken above is released in either
    // case.
    unlockGraphicalUserInterface();
}

// Runs one card read and returns whether it succeeded; the caller must already hold the interface
// lock. The asked flag decides whether a failure is told through runTask or in the status bar.
bool MainWindow::runCardRead(bool asked, const QString& title, const QString& outcome,
                             const std::function<int()>& call)
{
    if (asked)
        return runTask(title, CardFailure::wording(outcome), call);
    GUIFuture = runWatchedOnDevice(CallProgress::Call{}, call);
    GUIResult = waitForGUIFuture();
    // Has to come before the test below, which looks at lineLost. A lost line, a closing window or
    // a stopped call gets no note about the card.
    noticeLostLine();
    // Nobody asked: no box, a word in the status bar.
    if (GUIResult < 0 && !lineLost && !closeRequested && !CallProgress::wasStopped(GUIFuture))
        statusBar()->showMessage(
            outcome + QLatin1Char(' ') + tr("The camera's reason: %1.").arg(errorString(GUIResult)), CardNoteMs);
    // Zero and positive results count as success; only negative ones are errors.
    return GUIResult >= 0;
}

void MainWindow::diskInformation()
{
    if (!lockGraphicalUserInterface(tr("Disk Information Error")))
        return;
    // The lock is taken out here and not in the read itself, because refreshCard calls the same
    // read with the lock already held.
    readDiskInformation(true);
    unlockGraphicalUserInterface();
}

bool MainWindow::readDiskInformation(bool asked)
{
    // The call fills this local by reference, so runCardRead must not return before the call has
    // ended.
    Tarsic4_disk_information_t information{};
    if (!runCardRead(asked, tr("Disk Information Error"), tr("The card's information was not read."),
                     [&information] { return diskInformationWrapper(&information); }))
        return false;
    const QLocale locale;
    // Only the digits are put in upper case, so the prefix keeps its small x: 6699 becomes 0x1A2B.
    // No leading zeros are added.
    const auto hex = [](uint32_t value) { return QLatin1String("0x") + QString::number(value, 16).toUpper(); };
    ui->volumeLabelValue->setText(QString::fromLatin1(information.volumeLabel));
    ui->fileSystemTypeValue->setText(QString::fromLatin1(information.fileSystemType));
    ui->diskSignatureValue->setText(hex(information.diskSignature));
    ui->volumeIdentificationValue->setText(hex(information.volumeIdentification));
    ui->countOfDataSectorsValue->setText(locale.toString(information.countOfDataSectors));
    ui->sectorsPerClusterValue->setText(locale.toString(information.sectorsPerCluster));
    ui->bytesPerSectorValue->setText(locale.toString(information.bytesPerSector));
    ui->countOfClustersValue->setText(locale.toString(information.countOfClusters));
    // A reported size of 0 is shown but not kept, as it would turn each computed size into 0
    // bytes.
    if (information.bytesPerSector > 0)
        cardBytesPerSector = information.bytesPerSector;
    return true;
}

void MainWindow::diskSpace()
{
    if (!lockGraphicalUserInterface(tr("Disk Space Error")))
        return;
    readDiskSpace(true);
    unlockGraphicalUserInterface();
}

bool MainWindow::readDiskSpace(bool asked)
{
    Tarsic4_disk_space_t space{};
    if (!runCardRead(asked, tr("Disk Space Error"), tr("The card's space was not read."),
                     [&space] { return diskSpaceWrapper(&space); }))
        return false;
    const QLocale locale;
    // Sectors as the card counts them, and what they hold as a user counts it.
    const auto bytes = [&locale, this](quint64 sectors) {
        // The sector count is widened to 64 bits before multiplying: 10,000,000 sectors of 512
        // bytes make 5,120,000,000, more than 32 bits hold. In SI units that is shown as 5.1 GB,
        // followed by the exact count.
        const quint64 total = sectors * cardBytesPerSector;
        return tr("%1 (%2 bytes)")
            .arg(locale.formattedDataSize(qint64(total), 1, QLocale::DataSizeSIFormat), locale.toString(total));
    };
    ui->freeSectorCountValue->setText(locale.toString(space.freeSectorCount));
    ui->usedSectorCountValue->setText(locale.toString(space.usedSectorCount));
    ui->freeSpaceValue->setText(bytes(space.freeSectorCount));
    ui->usedSpaceValue->setText(bytes(space.usedSectorCount));
    return true;
}

void MainWindow::formatDisk()
{
    // Declining the question returns before anything is sent to the card.
    if (!askFirst(tr("Format Disk"), tr("Format the micro SD card?"),
                  tr("Everything on the card is erased, read-only files and folders included. "
                     "This cannot be undone.")))
        return;
    // What the tab showed of the card is gone with it.
    if (succeeded(runAction(tr("Format Disk Error"), CardFailure::wording(tr("The card was not formatted.")),
                            Polling::Keep, formatDiskWrapper)))
        resetDiskTab();
}

void MainWindow::unmountDisk()
{
    // The tab is emptied only on success; after a failed unmount it goes on showing the card as
    // last read.
    if (succeeded(runAction(tr("Unmount Disk Error"), CardFailure::wording(tr("The card was not unmounted.")),
                            Polling::Keep, unmountDiskWrapper)))
        resetDiskTab();
}
