// What the window remembers between runs: its own choices come back in the next window and
// survive connecting; the camera's settings do not; a damaged settings file gives defaults.
#include "windowfixture.h"

#include <QSettings>
#include <QTabWidget>

// The first test goes through the interface, setting values in one window and reading them from a
// second; the other writes the settings file directly and reads it through AppSettings before
// opening a window.
class SettingsTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void remembersAcrossRuns();
    void damagedValuesGiveDefaults();
};

void SettingsTest::remembersAcrossRuns()
{
    startSimulator();
    const QList<MainWindow::ExtraPort> ports = {{QStringLiteral("Simulated camera"), simulator->devicePath()}};
    makeWindow(ports);
    ui()->sfHResComboBox->setCurrentIndex(1);
    ui()->sfVResComboBox->setCurrentIndex(2);
    ui()->dfHResComboBox->setCurrentIndex(3);
    ui()->dfVResComboBox->setCurrentIndex(1);
    ui()->sentBitmapOpacitySpinBox->setValue(0.25);
    ui()->sentFrameOpacitySpinBox->setValue(0.75);
    ui()->GHChannelComboBox->setCurrentIndex(2);
    ui()->GHBinsComboBox->setCurrentIndex(5);
    ui()->TWRedRangeSpinBox->setValue(10);
    ui()->TWGreenRangeSpinBox->setValue(20);
    ui()->TWBlueRangeSpinBox->setValue(40);
    ui()->brightnessSlider->setValue(50); // the camera's, not remembered
    ui()->tabWidget->setCurrentIndex(3);
    // The change is relative, so the size differs from the one the window opened with, and the
    // result is read back because a minimum size may limit it.
    window->resize(window->size() - QSize(20, 10));
    const QSize size = window->size();
    // The first window is closed and destroyed before the second is made, so the values can only
    // arrive through what was stored.
    QVERIFY(window->close());
    window.reset();

    makeWindow(ports);
    // A failing QCOMPARE returns from this lambda only: the failure is recorded, but the calling
    // test runs on.
    const auto checkRemembered = [this] {
        QCOMPARE(ui()->sfHResComboBox->currentIndex(), 1);
        QCOMPARE(ui()->sfVResComboBox->currentIndex(), 2);
        QCOMPARE(ui()->dfHResComboBox->currentIndex(), 3);
        QCOMPARE(ui()->dfVResComboBox->currentIndex(), 1);
        QCOMPARE(ui()->sentBitmapOpacitySpinBox->value(), 0.25);
        QCOMPARE(ui()->sentFrameOpacitySpinBox->value(), 0.75);
        QCOMPARE(ui()->GHChannelComboBox->currentIndex(), 2);
        QCOMPARE(ui()->GHBinsComboBox->currentIndex(), 5);
        QCOMPARE(ui()->TWRedRangeSpinBox->value(), 10);
        QCOMPARE(ui()->TWGreenRangeSpinBox->value(), 20);
        QCOMPARE(ui()->TWBlueRangeSpinBox->value(), 40);
        // The first window set 50, so 0 here shows that the value was not carried over, both on
        // opening and after connecting.
        QCOMPARE(ui()->brightnessSlider->value(), 0);
    };
    checkRemembered();
    QCOMPARE(ui()->tabWidget->currentIndex(), 3);
    QCOMPARE(window->size(), size);
    // Connecting resets the camera's controls and keeps the window's own.
    answers->chooseItem(0);
    // The state is compared straight after this call with no wait, so connecting has to finish
    // inside trigger().
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    QCOMPARE(AppSettings().lastPort(), simulator->devicePath());
    checkRemembered();
    QCOMPARE(ui()->tabWidget->currentIndex(), 3);
}

void SettingsTest::damagedValuesGiveDefaults()
{
    {
        // The enclosing block destroys this object before AppSettings is created, and the
        // QSettings destructor writes pending changes to the file.
        QSettings file(settingsFolder->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        file.setValue(QStringLiteral("window/tab"), -1);
        file.setValue(QStringLiteral("viewing/frameResolution"), QSize(641, 480));
        file.setValue(QStringLiteral("viewing/dumpResolution"), QStringLiteral("large"));
        file.setValue(QStringLiteral("viewing/bitmapOpacity"), 1.5);
        // Qt converts this text to a real NaN, for which every ordered comparison is false, so a
        // check that only rejects values below 0 or above 1 would let it through.
        file.setValue(QStringLiteral("viewing/frameOpacity"), QStringLiteral("nan"));
        file.setValue(QStringLiteral("tracking/histogramChannel"), 3);
        file.setValue(QStringLiteral("tracking/histogramBins"), 3);
        file.setValue(QStringLiteral("tracking/redRange"), 256);
        file.setValue(QStringLiteral("folders/open"), settingsFolder->filePath(QStringLiteral("gone")));
    }
    const AppSettings settings;
    QCOMPARE(settings.lastTab(), 0);
    QCOMPARE(settings.frameResolution(), QSize(640, 480));
    QCOMPARE(settings.dumpResolution(), QSize(640, 480));
    QCOMPARE(settings.bitmapOpacity(), 0.5);
    QCOMPARE(settings.frameOpacity(), 1.0);
    QCOMPARE(settings.histogramChannel(), 0);
    // The setting is a number of bins, not a combo box index: the stored 3 gives way to 16, shown
    // below as "16 Bins".
    QCOMPARE(settings.histogramBins(), 16);
    // Only the red range was written, and the whole set must still equal a default-constructed
    // one.
    QCOMPARE(settings.trackingRanges(), AppSettings::TrackingRanges{});
    QCOMPARE(settings.openFolder(), QDir::homePath());

    // The window opens on them as on a first run.
    makeWindow({});
    QCOMPARE(ui()->tabWidget->currentIndex(), 0);
    QCOMPARE(ui()->sentBitmapOpacitySpinBox->value(), 0.5);
    QCOMPARE(ui()->GHBinsComboBox->currentText(), QStringLiteral("16 Bins"));
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
