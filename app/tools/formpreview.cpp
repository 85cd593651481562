// formpreview OUTDIR: builds the main-window form on a stand-in window and saves
// one picture per tab (viewing.png, tracking.png, options.png, disk.png), plus the
// whole contents of each page that scrolls (options-all.png), so the layout can
// be checked without a camera. Prints the window's size after show and
// what each page needs. Exits non-zero when building the form gives any Qt
// warning, which is how a connection to a missing slot or signal shows up, or
// when the window does not keep its initial size of 908 x 701.

#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

bool countingWarnings = false;
int warningCount = 0;

void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (countingWarnings && type != QtDebugMsg && type != QtInfoMsg)
        ++warningCount;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

bool save(const QPixmap& picture, const QString& file)
{
    if (picture.save(file))
        return true;
    std::fprintf(stderr, "formpreview: cannot write %s\n", qPrintable(file));
    return false;
}

} // namespace

// Offers every slot the form connects to, each doing nothing.
class PreviewWindow : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

public Q_SLOTS:
    void begin() {}
    void end() {}
    void sleepLightly() {}
    void sleepDeeply() {}
    void sendFrame() {}
    void sendBitmap() {}
    void dumpFrame() {}
    void dumpBitmap() {}
    void documentsHelp() {}
    void wikiHelp() {}
    void forumsHelp() {}
    void filesHelp() {}
    void aboutTarsic4GUI() {}
    void aboutQt() {}
    void open() {}
    void saveFrame() {}
    void saveBitmap() {}
    void clearFrame() {}
    void clearBitmap() {}
    void sentFrameOpacity(double) {}
    void sentBitmapOpacity(double) {}
    void trackSelection() {}
    void clearSelection() {}
    void trackColor() {}
    void idleCamera() {}
    void trackWindow() {}
    void getMean() {}
    void getHistogram() {}
    void automaticGainControl() {}
    void automaticWhiteBalance() {}
    void horizontalMirror() {}
    void verticalFlip() {}
    void blackAndWhiteMode() {}
    void negativeMode() {}
    void testMode() {}
    void colorTracking() {}
    void brightnessApply() {}
    void brightnessReset() {}
    void contrastApply() {}
    void contrastReset() {}
    void panDialEnable() {}
    void panDialApply() {}
    void panDialReset() {}
    void tiltDialEnable() {}
    void tiltDialApply() {}
    void tiltDialReset() {}
    void setTrackingParametersApply() {}
    void setTrackingParametersReset() {}
    void getTrackingParameters() {}
    void setTrackingWindowApply() {}
    void setTrackingWindowReset() {}
    void getTrackingWindow() {}
    void monitorOff() {}
    void monitorOn() {}
    void monitorFreeze() {}
    void monitorSignal() {}
    void automaticPan() {}
    void automaticPanReversed() {}
    void automaticPanApply() {}
    void automaticPanReset() {}
    void automaticTilt() {}
    void automaticTiltReversed() {}
    void automaticTiltApply() {}
    void automaticTiltReset() {}
    void panPinOutput() {}
    void panPinLow() {}
    void panPinHigh() {}
    void tiltPinOutput() {}
    void tiltPinLow() {}
    void tiltPinHigh() {}
    void LEDPower() {}
    void LEDFrequencyApply() {}
    void LEDFrequencyReset() {}
    void invertedFilter() {}
    void noiseFilterApply() {}
    void noiseFilterReset() {}
    void pollMode() {}
    void switchingMode() {}
    void lineMode() {}
    void histogramTracking() {}
    void registerRead() {}
    void registerWrite() {}
    void statusEnable() {}
    void diskInformation() {}
    void diskSpace() {}
    void formatDisk() {}
    void unmountDisk() {}
    void itemActivated(QTreeWidgetItem*, int) {}
    void currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*) {}
    void listDirectory() {}
    void itemActivated() {}
    void removeEntry() {}
    void moveEntry() {}
    void changeAttributes() {}
    void printLine() {}
    void makeDirectory() {}
};

int main(int argc, char** argv)
{
    qInstallMessageHandler(countWarnings);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: formpreview OUTDIR\n");
        return 2;
    }
    const QDir outDir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(outDir.absolutePath())) {
        std::fprintf(stderr, "formpreview: cannot create %s\n", argv[1]);
        return 1;
    }

    PreviewWindow window;
    Ui_MainWindow ui;
    countingWarnings = true;
    ui.setupUi(&window);
    countingWarnings = false;
    window.resize(908, 701);
    window.show();

    // The form is laid out for 908 x 701: a page whose contents need more room
    // scrolls, so the window must keep that size.
    QApplication::processEvents();
    std::printf("window: %d x %d\n", window.width(), window.height());
    const bool windowFits = window.size() == QSize(908, 701);
    if (!windowFits)
        std::fprintf(stderr, "formpreview: the window grew to %d x %d\n", window.width(), window.height());
    for (int index = 0; index < ui.tabWidget->count(); ++index) {
        QWidget* const page = ui.tabWidget->widget(index);
        ui.tabWidget->setCurrentIndex(index);
        QApplication::processEvents();
        const QSize need = page->minimumSizeHint();
        std::printf("%s: page %d x %d, needs %d x %d", qPrintable(page->objectName()), page->width(),
                    page->height(), need.width(), need.height());
        const QString name = outDir.filePath(page->objectName().toLower());
        if (!save(window.grab(), name + QStringLiteral(".png")))
            return 1;
        // A scrolling page is also saved whole, to see what lies outside the view.
        if (const auto* area = page->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QSize contents = area->widget()->minimumSizeHint();
            const QSize view = area->maximumViewportSize();
            std::printf("; contents need %d x %d, scroll %d x %d", contents.width(), contents.height(),
                        qMax(0, contents.width() - view.width()), qMax(0, contents.height() - view.height()));
            if (!save(area->widget()->grab(), name + QStringLiteral("-all.png")))
                return 1;
        }
        std::printf("\n");
    }
    return warningCount == 0 && windowFits ? 0 : 1;
}

#include "formpreview.moc"
