/*
 * Copies the window's choices between its controls and an AppSettings object, in both directions.
 * Resolutions and histogram bins are stored as plain numbers but shown as combo box positions, so
 * each direction converts by powers of two and the two conversions must stay each other's inverse.
 * restoreControls() has to run once before keepControls() writes anything, while the window's
 * geometry, state and tab go through their own pair of methods without that condition.
 */
#include "window/windowpreferences.h"

#include "ui_mainwindow.h"

#include <QMainWindow>

namespace {

// The resolution combo boxes list 640 (480) pixels and then each half of it.
int indexOfSide(int pixels, int full)
{
    // For a full width of 640 this tries 640, 320, 160 and 80, so 160 gives index 2.
    for (int shift = 0; shift < 4; ++shift) {
        if (pixels == full >> shift)
            return shift;
    }
    // A size that is not in the list falls back to the first entry, the full resolution.
    return 0;
}

// Inverse of showResolution(): indexes 1 and 2 give 320 x 120. Both boxes need a current entry, as
// the index is used as a shift count.
QSize resolutionOf(const QComboBox* horizontal, const QComboBox* vertical)
{
    return QSize(640 >> horizontal->currentIndex(), 480 >> vertical->currentIndex());
}

void showResolution(QSize resolution, QComboBox* horizontal, QComboBox* vertical)
{
    horizontal->setCurrentIndex(indexOfSide(resolution.width(), 640));
    vertical->setCurrentIndex(indexOfSide(resolution.height(), 480));
}

} // namespace

WindowPreferences::WindowPreferences(Ui_MainWindow* ui)
    : ui(ui)
{
}

void WindowPreferences::restoreControls()
{
    m_restored = true;
    showResolution(m_settings.frameResolution(), ui->sfHResComboBox, ui->sfVResComboBox);
    showResolution(m_settings.dumpResolution(), ui->dfHResComboBox, ui->dfVResComboBox);
    ui->sentBitmapOpacitySpinBox->setValue(m_settings.bitmapOpacity());
    ui->sentFrameOpacitySpinBox->setValue(m_settings.frameOpacity());
    ui->GHChannelComboBox->setCurrentIndex(m_settings.histogramChannel());
    // The bins combo box lists 1, 2, 4 ... 64 bins.
    int binsIndex = 0;
    // Stops at the first power of two that is not below the stored number: 16 gives index 4, 20
    // gives index 5, and 1 or less gives index 0.
    while ((1 << binsIndex) < m_settings.histogramBins())
        ++binsIndex;
    ui->GHBinsComboBox->setCurrentIndex(binsIndex);
    const AppSettings::TrackingRanges ranges = m_settings.trackingRanges();
    ui->TWRedRangeSpinBox->setValue(ranges.red);
    ui->TWGreenRangeSpinBox->setValue(ranges.green);
    ui->TWBlueRangeSpinBox->setValue(ranges.blue);
}

void WindowPreferences::keepControls()
{
    if (!m_restored)
        return;
    m_settings.setFrameResolution(resolutionOf(ui->sfHResComboBox, ui->sfVResComboBox));
    m_settings.setDumpResolution(resolutionOf(ui->dfHResComboBox, ui->dfVResComboBox));
    m_settings.setBitmapOpacity(ui->sentBitmapOpacitySpinBox->value());
    m_settings.setFrameOpacity(ui->sentFrameOpacitySpinBox->value());
    m_settings.setHistogramChannel(ui->GHChannelComboBox->currentIndex());
    // Turns the position back into the number of bins, so index 4 is stored as 16.
    m_settings.setHistogramBins(1 << ui->GHBinsComboBox->currentIndex());
    m_settings.setTrackingRanges(
        {ui->TWRedRangeSpinBox->value(), ui->TWGreenRangeSpinBox->value(), ui->TWBlueRangeSpinBox->value()});
}

bool WindowPreferences::restoreWindow(QMainWindow* window)
{
    const int tab = m_settings.lastTab();
    // A remembered index past the last page is ignored and the current tab stays. The tab is set
    // even when the geometry below cannot be restored.
    if (tab < ui->tabWidget->count())
        ui->tabWidget->setCurrentIndex(tab);
    const QByteArray geometry = m_settings.windowGeometry();
    // Geometry that Qt rejects counts as none, and the saved state is then not applied either.
    if (geometry.isEmpty() || !window->restoreGeometry(geometry))
        return false;
    // Its result is not passed on: true only tells the caller that the geometry was restored.
    window->restoreState(m_settings.windowState());
    return true;
}

void WindowPreferences::keepWindow(const QMainWindow* window)
{
    m_settings.setWindowGeometry(window->saveGeometry());
    // Qt identifies tool bars and docks in this state by their object names, so renaming one loses
    // its remembered place.
    m_settings.setWindowState(window->saveState());
    m_settings.setLastTab(ui->tabWidget->currentIndex());
}
