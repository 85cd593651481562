/*
 * Passes each packet to the recorder and, for tracking and statistics, to the plot over time, and
 * counts it for the packet rate. Drawing is kept apart from this: requestRedraw() goes through a
 * throttle, and redraw() then updates the host's views, the plot and the row count together. A
 * recording is independent of the streams: it can start before or during one and stays open when
 * one ends. The Record action starts and stops it through record(), while a failure comes back
 * through recordingFailed().
 */
#include "tracking/streamdisplay.h"

#include "common/appsettings.h"
#include "common/redrawthrottle.h"
#include "tracking/timeplot.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>

namespace {

constexpr int RateIntervalMs = 1000;
// How long the status bar tells where a recording went.
constexpr int SummaryMs = 15000;

} // namespace

StreamDisplay::StreamDisplay(const Controls& controls, const Host& host, QObject* parent)
    : QObject(parent), m_host(host), m_record(controls.record), m_timePlot(controls.timePlot),
      m_recorder(new Recorder(this)), m_rateLabel(new QLabel), m_recordingLabel(new QLabel), m_statusBar(controls.statusBar)
{
    // Queued: the box must not hold up the packet handler that found the failure.
    connect(m_recorder, &Recorder::failed, this, &StreamDisplay::recordingFailed, Qt::QueuedConnection);
    // About 30 redraws a second: as often as anyone can see, whatever the packet rate.
    m_redraw = new RedrawThrottle(RedrawThrottle::DisplayIntervalMs, [this] { redraw(); }, this);

    // Connected to triggered and not toggled: setChecked(false) in the code below then unchecks
    // the action without calling record() again.
    connect(m_record, &QAction::triggered, this, &StreamDisplay::record);
    // Record also heads the plot's row of buttons.
    auto* recordButton = new QToolButton;
    recordButton->setObjectName(QStringLiteral("recordButton"));
    // The button takes its text, tool tip and check mark from the action, so showRecording() has
    // only the action to change.
    recordButton->setDefaultAction(m_record);
    m_timePlot->buttonRow()->insertWidget(0, recordButton);

    m_rateLabel->setObjectName(QStringLiteral("packetRateLabel"));
    m_recordingLabel->setObjectName(QStringLiteral("recordingLabel"));
    // The labels were made without a parent; the status bar takes them over here.
    controls.statusBar->addWidget(m_rateLabel, 0);
    controls.statusBar->addWidget(m_recordingLabel, 0);
    m_rateLabel->hide();
    m_recordingLabel->hide();
    m_rateTimer.setInterval(RateIntervalMs);
    connect(&m_rateTimer, &QTimer::timeout, this, &StreamDisplay::showPacketRate);
}

void StreamDisplay::streamStarted(const Recorder::Layout& layout, bool plotted)
{
    // Kept even when nothing is recorded, because record() needs it for a recording started in the
    // middle of the stream.
    m_layout = layout;
    m_recorder->beginStream(layout);
    if (plotted)
        m_timePlot->start(layout.tracking, layout.statistics);
    m_streamClock.start();
    m_packets = 0;
    // Reset along with m_packets, or the first rate of a new stream would come out negative.
    m_packetsAtLastRate = 0;
    m_lastRate.start();
    m_rateLabel->setText(tr("0 packets/s"));
    m_rateLabel->show();
    m_rateTimer.start();
}

void StreamDisplay::streamEnded()
{
    // The held-back redraw is dropped and done at once instead, so the last packets show without a
    // second redraw after them.
    m_redraw->cancel();
    redraw();
    // Does not wait for the recorder's timer. The file stays open for the next stream.
    m_recorder->flush();
    m_rateTimer.stop();
    m_rateLabel->hide();
}

void StreamDisplay::addTracking(const Tarsic4_tracking_data_t& packet)
{
    ++m_packets;
    m_recorder->addTracking(packet);
    // The plot counts seconds from the start of the stream, while the recorder stamps its row with
    // the time since the recording began, so the two differ for the same packet.
    m_timePlot->addTracking(secondsIntoStream(), packet);
}

void StreamDisplay::addStatistics(const Tarsic4_statistics_data_t& packet)
{
    ++m_packets;
    m_recorder->addStatistics(packet);
    m_timePlot->addStatistics(secondsIntoStream(), packet);
}

void StreamDisplay::addHistogram(const uint8_t* bins, int count)
{
    ++m_packets;
    m_recorder->addHistogram(bins, count);
}

void StreamDisplay::addBitmap(const Tarsic4_image_data_t& packet)
{
    ++m_packets;
    m_recorder->addBitmap(packet);
}

void StreamDisplay::requestRedraw()
{
    QMetaObject::invokeMethod(m_redraw, &RedrawThrottle::request, Qt::QueuedConnection);
}

void StreamDisplay::cancelRedraw()
{
    m_redraw->cancel();
}

void StreamDisplay::finishRecording()
{
    // Blocked before stop(), whose last flush may still emit failed(). The signals are not
    // unblocked again, so later failures would go unreported too.
    m_recorder->blockSignals(true);
    m_recorder->stop();
}

void StreamDisplay::redraw()
{
    m_host.redrawViews();
    m_timePlot->replot();
    // The recorded rows at the display's pace too, not with every row.
    if (m_recorder->isRecording())
        showRecordedRows(m_recorder->rows());
}

void StreamDisplay::showPacketRate()
{
    // Uses the time that really passed, since the timer can fire late: 45 packets in 1500 ms make
    // 30 packets/s. The minimum of 1 prevents a division by zero.
    const qint64 ms = qMax<qint64>(1, m_lastRate.restart());
    const qint64 count = m_packets - m_packetsAtLastRate;
    m_packetsAtLastRate = m_packets;
    m_rateLabel->setText(tr("%1 packets/s").arg(qRound(count * 1000.0 / ms)));
}

void StreamDisplay::record(bool on)
{
    if (!on) {
        // Comes before the summary, so that the last flush has settled the row counts. If that
        // flush fails, the queued signal brings the error box after this branch is done.
        m_recorder->stop();
        m_recordingLabel->hide();
        showRecording(false);
        m_statusBar->showMessage(recordingSummary(), SummaryMs);
        return;
    }
    AppSettings settings;
    const QString path = QFileDialog::getSaveFileName(m_timePlot->window(), tr("Record Packets"),
                                                      QDir(settings.recordFolder()).filePath(QStringLiteral("packets.csv")),
                                                      tr("CSV files (*.csv)"));
    if (path.isEmpty()) {
        // The click has already checked the action, so a cancelled dialog has to uncheck it.
        m_record->setChecked(false);
        return;
    }
    QString error;
    if (!m_recorder->start(path, &error)) {
        m_record->setChecked(false);
        m_host.reportError(tr("Recording Error"), error);
        return;
    }
    // Remembered only once the file has been opened, so a refused folder is not offered next time.
    settings.setRecordFolder(QFileInfo(path).absolutePath());
    // Started while a stream runs: its packets are recorded from now on.
    if (m_host.streaming())
        m_recorder->beginStream(m_layout);
    // Shows 0 rows at once, as the next update may have to wait for a redraw.
    showRecordedRows(m_recorder->rows());
    m_recordingLabel->show();
    showRecording(true);
}

void StreamDisplay::showRecording(bool on)
{
    m_record->setText(on ? tr("Stop &Recording") : tr("&Record Packets..."));
    m_record->setIconText(on ? tr("Stop Recording") : tr("Record"));
    m_record->setToolTip(on ? tr("Stop recording and close the file (Ctrl+R)")
                            : tr("Record every packet of the streams to a CSV file (Ctrl+R)"));
}

// Only the first part says "saved": "120 rows saved to a.csv, 1 row to a-2.csv".
QString StreamDisplay::recordingSummary() const
{
    const QLocale locale;
    QStringList parts;
    for (const Recorder::Part& part : m_recorder->parts()) {
        const QString file = QDir::toNativeSeparators(part.path);
        const QString rows = part.rows == 1 ? tr("1 row") : tr("%1 rows").arg(locale.toString(part.rows));
        parts.append(parts.isEmpty() ? tr("%1 saved to %2").arg(rows, file) : tr("%1 to %2").arg(rows, file));
    }
    return tr("Recording stopped: %1.").arg(parts.join(tr(", ")));
}

void StreamDisplay::showRecordedRows(qint64 rows)
{
    const QString text = rows == 1 ? tr("Recording: 1 row") : tr("Recording: %1 rows").arg(rows);
    // This runs with every redraw, so unchanged text is left alone.
    if (m_recordingLabel->text() != text)
        m_recordingLabel->setText(text);
    // The user's file name, never read as markup; set only when it changes.
    const QString tip = Qt::convertFromPlainText(QDir::toNativeSeparators(m_recorder->fileName()));
    // Changes during a recording when a stream with other columns moves it to a new file.
    if (m_recordingLabel->toolTip() != tip)
        m_recordingLabel->setToolTip(tip);
}

// The recorder has closed its file by now, so only the controls are put back, and the message
// takes the place of the summary.
void StreamDisplay::recordingFailed(const QString& message)
{
    m_record->setChecked(false);
    m_recordingLabel->hide();
    showRecording(false);
    m_host.reportError(tr("Recording Error"), message);
}
