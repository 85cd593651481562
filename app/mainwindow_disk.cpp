// The Disk tab: the card's file explorer, entry operations and disk control.
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include <QLabel>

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
    ui->selectedItemBox->setEnabled(false);
    ui->diskView->clear();
    for (int column = 0; column < 3; ++column)
        ui->diskView->resizeColumnToContents(column);
}

// The card's explorer and operations arrive with the Disk tab's behaviour.
void MainWindow::diskInformation() {}
void MainWindow::diskSpace() {}
void MainWindow::formatDisk() {}
void MainWindow::unmountDisk() {}
void MainWindow::itemActivated(QTreeWidgetItem*, int) {}
void MainWindow::itemActivated() {}
void MainWindow::currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*) {}
void MainWindow::listDirectory() {}
void MainWindow::removeEntry() {}
void MainWindow::moveEntry() {}
void MainWindow::changeAttributes() {}
void MainWindow::printLine() {}
void MainWindow::makeDirectory() {}
