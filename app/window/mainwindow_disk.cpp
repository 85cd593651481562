// The Disk tab: the card's file explorer, entry operations and disk control.
#include "window/mainwindow.h"

#include "calls/wrappers.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTextDocument>

void MainWindow::resetDiskTab()
{
    for (QLabel* label : {ui->volumeLabelValue, ui->fileSystemTypeValue, ui->diskSignatureValue,
                          ui->volumeIdentificationValue, ui->countOfDataSectorsValue, ui->sectorsPerClusterValue,
                          ui->bytesPerSectorValue, ui->countOfClustersValue, ui->freeSectorCountValue,
                          ui->usedSectorCountValue})
        label->setNum(0);
    for (QLineEdit* edit : {ui->newFileNameEdit, ui->newTextToAppendEdit, ui->newFolderNameEdit, ui->entryNameEdit})
        edit->clear();
    for (QCheckBox* box : {ui->readOnlyCheckBox, ui->hiddenCheckBox, ui->systemCheckBox, ui->archiveCheckBox})
        box->setChecked(false);
    ui->diskView->clear();
    currentItemChanged(nullptr, nullptr);
    for (int column = 0; column < 3; ++column)
        ui->diskView->resizeColumnToContents(column);
}

void MainWindow::diskInformation()
{
    Tarsic4_disk_information_t information{};
    if (!succeeded(runAction(tr("Disk Information Error"), Polling::Keep, diskInformationWrapper, &information)))
        return;
    const QLocale locale;
    const auto hex = [](uint32_t value) { return QLatin1String("0x") + QString::number(value, 16).toUpper(); };
    ui->volumeLabelValue->setText(QString::fromLatin1(information.volumeLabel));
    ui->fileSystemTypeValue->setText(QString::fromLatin1(information.fileSystemType));
    ui->diskSignatureValue->setText(hex(information.diskSignature));
    ui->volumeIdentificationValue->setText(hex(information.volumeIdentification));
    ui->countOfDataSectorsValue->setText(locale.toString(information.countOfDataSectors));
    ui->sectorsPerClusterValue->setText(locale.toString(information.sectorsPerCluster));
    ui->bytesPerSectorValue->setText(locale.toString(information.bytesPerSector));
    ui->countOfClustersValue->setText(locale.toString(information.countOfClusters));
}

void MainWindow::diskSpace()
{
    Tarsic4_disk_space_t space{};
    if (!succeeded(runAction(tr("Disk Space Error"), Polling::Keep, diskSpaceWrapper, &space)))
        return;
    const QLocale locale;
    ui->freeSectorCountValue->setText(locale.toString(space.freeSectorCount));
    ui->usedSectorCountValue->setText(locale.toString(space.usedSectorCount));
}

bool MainWindow::askBeforeErasing(const QString& title, const QString& question, const QString& consequence)
{
    // The question names an entry of the card: plain text, never markup.
    QMessageBox box(QMessageBox::Warning, title, question, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(Qt::convertFromPlainText(consequence));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::formatDisk()
{
    if (!askBeforeErasing(tr("Format Disk"), tr("Format the micro SD card?"),
                          tr("Everything on the card is erased, read-only files and folders included. "
                             "This cannot be undone.")))
        return;
    // What the tab showed of the card is gone with it.
    if (succeeded(runAction(tr("Format Disk Error"), Polling::Keep, formatDiskWrapper)))
        resetDiskTab();
}

void MainWindow::unmountDisk()
{
    if (succeeded(runAction(tr("Unmount Disk Error"), Polling::Keep, unmountDiskWrapper)))
        resetDiskTab();
}
