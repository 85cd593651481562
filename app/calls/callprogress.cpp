#include "calls/callprogress.h"

#include "common/redrawthrottle.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QFutureWatcherBase>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CallProgress", text);
}

QString seconds(unsigned long ms)
{
    const unsigned long s = (ms + 500) / 1000;
    if (s < 60)
        return tr("%1 s").arg(s);
    return tr("%1 min %2 s").arg(s / 60).arg(s % 60);
}

QString bytes(unsigned long count)
{
    if (count < 10000)
        return tr("%1 bytes").arg(count);
    return tr("%1 kB").arg(count / 1000);
}

// A line of 8 data bits, a start and a stop bit.
unsigned long lineMs(unsigned long byteCount, long baud)
{
    return baud > 0 ? (unsigned long)((unsigned long long)byteCount * 10000ULL / (unsigned long long)baud) : 0;
}

} // namespace

CallProgress::CallProgress(QStatusBar* statusBar, QWidget* busyArea, QObject* parent)
    : QObject(parent), label(new QLabel), bar(new QProgressBar), busyArea(busyArea)
{
    label->setObjectName(QStringLiteral("callProgressText"));
    bar->setObjectName(QStringLiteral("callProgressBar"));
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    bar->setMaximumHeight(statusBar->fontMetrics().height());
    statusBar->addWidget(bar, 0);
    statusBar->addWidget(label, 0);
    bar->hide();
    label->hide();
    showTimer.setSingleShot(true);
    showTimer.setInterval(ShowAfterMs);
    connect(&showTimer, &QTimer::timeout, this, &CallProgress::show);
    throttle = new RedrawThrottle(RedrawMs, [this] { redraw(); }, this);
}

void CallProgress::watch(QFutureWatcherBase* watcher)
{
    connect(watcher, &QFutureWatcherBase::progressRangeChanged, bar, [this](int minimum, int maximum) {
        // Ranges start one below zero so that the first state (nothing done yet) is reported.
        bar->setRange(0, qMax(0, maximum));
        bar->setValue(qMax(0, minimum));
    });
    connect(watcher, &QFutureWatcherBase::progressRangeChanged, this, [this] { value = 0; });
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, [this](int reported) {
        value = reported;
        throttle->request();
    });
    connect(watcher, &QFutureWatcherBase::progressTextChanged, this, [this](const QString& text) {
        latestText = text;
        throttle->request();
    });
}

void CallProgress::redraw()
{
    if (!running)
        return;
    setText(latestText);
    if (bar->maximum() > 0) {
        // A new value repaints the bar at once, in a paint of its own; held back, the bar is
        // drawn in the window's next paint along with the text and a picture filling in.
        bar->setUpdatesEnabled(false);
        bar->setValue(qBound(0, value, bar->maximum()));
        bar->setUpdatesEnabled(true);
    }
}

void CallProgress::setText(const QString& text)
{
    // A label of fixed size does not lay the status bar out again when its text changes, and
    // the text of a call changes up to four times a second: the label keeps the widest width
    // its texts have needed until the next call. A text no wider than one before fits that
    // width, and its advance is found far sooner than the label's own measure of it.
    label->setText(text);
    const qreal advance = QFontMetricsF(label->font()).horizontalAdvance(text);
    if (advance <= widestAdvance)
        return;
    widestAdvance = advance;
    const QSize wanted = label->sizeHint();
    const QSize kept(qMax(wanted.width(), label->minimumWidth()), wanted.height());
    if (label->minimumSize() != kept || label->maximumSize() != kept)
        label->setFixedSize(kept);
}

void CallProgress::freeTextSize()
{
    widestAdvance = -1;
    label->setMinimumSize(0, 0);
    label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void CallProgress::callStarted()
{
    running = true;
    throttle->cancel();
    latestText.clear();
    value = 0;
    label->clear();
    label->hide();
    freeTextSize();
    bar->setRange(0, 0);
    bar->hide();
    if (!quiet)
        showTimer.start();
}

void CallProgress::callFinished()
{
    running = false;
    throttle->cancel();
    showTimer.stop();
    bar->hide();
    label->hide();
    setBusyCursor(false);
}

void CallProgress::showStopped()
{
    freeTextSize();
    setText(tr("Stopped"));
    label->show();
}

void CallProgress::setQuiet(bool on)
{
    quiet = on;
    if (quiet) {
        showTimer.stop();
        bar->hide();
        label->hide();
        setBusyCursor(false);
    }
}

void CallProgress::drawWith(const Call& call)
{
    throttle->join(call.picture);
    throttle->setInterval(call.redrawMs());
}

bool CallProgress::isShown() const
{
    return bar->isVisible();
}

QString CallProgress::text() const
{
    return label->isVisible() ? label->text() : QString();
}

void CallProgress::show()
{
    if (!running || quiet)
        return;
    throttle->flush();
    bar->show();
    label->show();
    setBusyCursor(true);
}

void CallProgress::setBusyCursor(bool busy)
{
    if (!busyArea || busy == cursorSet)
        return;
    cursorSet = busy;
    if (busy) {
        areaHadCursor = busyArea->testAttribute(Qt::WA_SetCursor);
        areaCursor = busyArea->cursor();
        busyArea->setCursor(Qt::BusyCursor);
    } else if (areaHadCursor) {
        busyArea->setCursor(areaCursor);
    } else {
        busyArea->unsetCursor();
    }
}

QString CallProgress::describe(const Tarsic4Progress& p, unsigned long frameColumnBytes)
{
    const unsigned long left = p.total > p.done ? p.total - p.done : 0;
    const auto withTimeLeft = [&](const QString& text, unsigned long leftBytes) {
        if (leftBytes == 0 || p.baud <= 0)
            return text;
        return tr("%1, %2 left").arg(text, seconds(lineMs(leftBytes, p.baud)));
    };
    const auto elapsed = [&](const QString& name) { return tr("%1: %2").arg(name, seconds(p.elapsedMs)); };

    switch (p.operation) {
    case Tarsic4Progress::Begin:
        return tr("Connecting: attempt %1 of %2 at %3 baud").arg(p.done).arg(p.total).arg(p.baud);
    case Tarsic4Progress::Frame:
        return withTimeLeft(tr("Send Frame: %1 of %2 columns").arg(p.done).arg(p.total), left * frameColumnBytes);
    case Tarsic4Progress::Bitmap:
        return withTimeLeft(tr("Send Bitmap: %1 of %2 bytes").arg(p.done).arg(p.total), left);
    case Tarsic4Progress::FileRead:
        if (p.total == 0)
            return tr("Read File: %1").arg(bytes(p.done));
        return withTimeLeft(tr("Read File: %1 of %2").arg(bytes(p.done), bytes(p.total)), left);
    case Tarsic4Progress::Listing:
        return tr("List Directory: %n entries, %1", nullptr, int(p.done)).arg(seconds(p.elapsedMs));
    case Tarsic4Progress::DumpFrame:
        return elapsed(tr("Dump Frame"));
    case Tarsic4Progress::DumpBitmap:
        return elapsed(tr("Dump Bitmap"));
    case Tarsic4Progress::Format:
        return elapsed(tr("Format Disk"));
    case Tarsic4Progress::DiskInformation:
        return elapsed(tr("Disk Information"));
    case Tarsic4Progress::Drain:
        if (p.total == 0)
            return tr("Waiting for the camera to finish sending");
        return withTimeLeft(tr("Waiting for the camera to finish sending: %1 of %2")
                                .arg(bytes(p.done), bytes(p.total)),
                            left);
    }
    return QString();
}

Tarsic4ProgressObserver CallProgress::reporter(QPromise<int>& promise, const Call& call)
{
    struct State
    {
        int operation = -1;
        int reports = 0;
        uint32_t passedOnMs = 0;
    };
    return [&promise, call, state = State()](const Tarsic4Progress& p) mutable {
        if (call.onDevice)
            call.onDevice(p);
        const bool counted = p.total > 0;
        const bool newOperation = p.operation != state.operation;
        if (newOperation) {
            state.operation = p.operation;
            state.reports = 0;
            // A value only counts when it is above the last, so a counted range starts
            // below zero for its first state to show; an open one counts reports.
            promise.setProgressRange(counted ? -1 : 0, counted ? int(qMin<unsigned long>(p.total, INT_MAX)) : 0);
        }
        const int value = counted ? int(qMin<unsigned long>(p.done, INT_MAX)) : ++state.reports;
        // The window shows a report at most every RedrawMs (or WithPictureMs): those in between
        // would only wake it up (a frame's columns come 24 a second). The first and the last
        // always go.
        const bool last = counted && p.done >= p.total;
        if (!newOperation && !last && uint32_t(p.elapsedMs - state.passedOnMs) < uint32_t(call.redrawMs()))
            return;
        state.passedOnMs = p.elapsedMs;
        promise.setProgressValueAndText(value, describe(p, call.frameColumnBytes));
    };
}

bool CallProgress::wasStopped(const QFuture<int>& future)
{
    return future.resultCount() > 1 && future.resultAt(1) != 0;
}
