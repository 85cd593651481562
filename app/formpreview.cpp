// formpreview OUTDIR: builds the main-window form on a stand-in window and saves
// one picture per tab (viewing.png, tracking.png, options.png, disk.png), so the
// layout can be checked without a camera. Exits non-zero when building the form
// gives any Qt warning, which is how a connection to a missing slot or signal
// shows up.

#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

// True only while setupUi runs, so warnings from starting Qt or from drawing the window are
// printed but do not change the exit code.
bool countingWarnings = false;
int warningCount = 0;

// Receives Qt's messages and prints each to stderr, counted or not. Debug and info messages are
// never counted; warnings and anything graver are.
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (countingWarnings && type != QtDebugMsg && type != QtInfoMsg)
        ++warningCount;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

// Offers every slot the form connects to, each doing nothing.
class PreviewWindow : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

public Q_SLOTS:
    // The bodies are empty because only a slot's name and parameter types matter to a connection.
    // A slot the form starts to use has to be added here too, or its connection gives a warning
    // and the run ends with 1.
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
    // The double is part of the signature a connection looks for, so it stays although the value
    // is unused.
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
    // This slot has two forms, told apart by their parameters: this one takes the row and column a
    // tree widget's signal carries, the later one takes nothing and suits a signal without
    // arguments.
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

// Exits with 2 for wrong usage, with 1 when the folder or a picture cannot be written or a warning
// was counted, and otherwise with 0.
int main(int argc, char** argv)
{
    // Installed ahead of QApplication so that messages from its start pass through the handler as
    // well.
    qInstallMessageHandler(countWarnings);
    QApplication app(argc, argv);
    // Checked after QApplication is built, because it removes the options it knows from argc and
    // argv: "formpreview -platform offscreen out" arrives here with a count of 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: formpreview OUTDIR\n");
        return 2;
    }
    const QDir outDir(QString::fromLocal8Bit(argv[1]));
    // mkpath makes missing parent folders too and succeeds when the folder already exists.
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

    // The form is laid out for 908 x 701; say so when its contents need more.
    QApplication::processEvents();
    // A layout whose minimum is larger than the size asked for makes the window grow, which shows
    // up as a different size here. This is only reported; the exit code stays as it is.
    if (window.size() != QSize(908, 701))
        std::fprintf(stderr, "formpreview: the window needs %d x %d\n", window.width(), window.height());
    for (int index = 0; index < ui.tabWidget->count(); ++index) {
        const QSize need = ui.tabWidget->widget(index)->minimumSizeHint();
        // The page sizes go to stdout, apart from the complaints on stderr.
        std::printf("%s: page needs %d x %d\n", qPrintable(ui.tabWidget->widget(index)->objectName()),
                    need.width(), need.height());
    }

    // File names by tab position: the first names the picture of tab 0. Reordering the form's
    // tabs, or adding one, means changing this list and the count in the loop below.
    const char* const pages[] = {"viewing", "tracking", "options", "disk"};
    for (int index = 0; index < 4; ++index) {
        ui.tabWidget->setCurrentIndex(index);
        // Lets the newly chosen page be laid out and shown before it is grabbed.
        QApplication::processEvents();
        const QString file = outDir.filePath(QString::fromLatin1(pages[index]) + QStringLiteral(".png"));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "formpreview: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return warningCount == 0 ? 0 : 1;
}

#include "formpreview.moc"
