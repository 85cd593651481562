// The Help menu: the program's own manual pages and the about boxes.
#include "window/mainwindow.h"

#include "common/errorbox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

// Opens pages of the local manual through the desktop and shows the about boxes. Each help entry
// passes a page path relative to the program, a title for the error box and a phrase naming the
// page. The path beside the program is preferred, and the installed folder, if the build defines
// one, is tried when that file is missing. If the desktop refuses the page, an error box gives its
// full path so that the user can open it by hand.
void MainWindow::openHelpPage(const QString& page, const QString& title, const QString& what)
{
    // The manual is in a folder beside the program when built, in the program's data folder
    // when installed.
    const QDir programDir(QCoreApplication::applicationDirPath());
    // filePath only joins the names and does not look at the disk. If neither place has the page,
    // this path is the one used and shown.
    QString path = programDir.filePath(page);
#ifdef TARSIC4_MANUAL_FROM_BINDIR
    // Only the file name is kept, because the installed folder holds the pages directly:
    // "docs/disk.html" is looked for as "disk.html" in it.
    const QString installed = programDir.filePath(QStringLiteral(TARSIC4_MANUAL_FROM_BINDIR "/") + QFileInfo(page).fileName());
    if (!QFileInfo::exists(path) && QFileInfo::exists(installed))
        path = installed;
#endif
    // fromLocalFile encodes characters such as "#" or "%" in the folder names, which would
    // otherwise be read as parts of the URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showErrorBox(this, title, tr("%1 could not be opened: the desktop has no program for web pages.").arg(what),
                     tr("Open %1 in a web browser.").arg(QDir::toNativeSeparators(path)));
}

// Each entry is named for the page of the manual it opens.
void MainWindow::documentsHelp()
{
    // The page path goes through tr() as well, so a translation can name a page of its own.
    openHelpPage(tr("docs/index.html"), tr("Open Manual Error"), tr("The manual"));
}

void MainWindow::wikiHelp()
{
    openHelpPage(tr("docs/howto.html"), tr("Open Step by Step Error"), tr("The manual's step-by-step page"));
}

void MainWindow::forumsHelp()
{
    openHelpPage(tr("docs/troubleshooting.html"), tr("Open Questions and Problems Error"),
                 tr("The manual's page of questions and problems"));
}

void MainWindow::filesHelp()
{
    openHelpPage(tr("docs/disk.html"), tr("Open Disk Tab Help Error"), tr("The manual's page on the Disk tab"));
}

void MainWindow::aboutTarsic4GUI()
{
    // The text begins with a tag, so the box shows it as rich text. The adjacent literals join
    // into one string for tr(), and changing any piece means translating the whole again.
    QMessageBox::about(
        this, tr("About Tarsic4GUI"),
        tr("<h3>About Tarsic4GUI</h3>"
           "<p>Tarsic4GUI is free software written by the Tarsic4GUI developers. It comes with no warranty.</p>"
           "<p>The user interface is powered by <a href=\"https://www.qt.io/\">Qt</a>.</p>"
           "<p>The serial port library is <a href=\"https://doc.qt.io/qt-6/qtserialport-index.html\">Qt Serial "
           "Port</a>.</p>"
           "<p>The plots are drawn with <a href=\"https://www.qcustomplot.com/\">QCustomPlot</a> by Emanuel "
           "Eichhammer.</p>"
           "<p>The icons were drawn by the <a href=\"file:docs/index.html\">Tarsic4GUI developers</a> for this "
           "program.</p>"
           "<h4>Acknowledgements</h4>"
           "<p>Thanks to the hobbyists, students and robot builders who tried the program with their cameras, "
           "and to the <a href=\"https://www.debian.org/\">Debian</a> project, whose packages build it.</p>"
           "<h4>Questions or comments?</h4>"
           "<p>Write to <a href=\"mailto:tarsic4gui@localhost\">the Tarsic4GUI developers</a>.</p>"));
}

void MainWindow::aboutQt()
{
    QMessageBox::aboutQt(this, tr("About Qt"));
}
