#include "connection/trafficdock.h"

#include "common/errorbox.h"
#include "common/redrawthrottle.h"
#include "devicethread.h"
#include "globals.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

// Carries events from the device thread, where the camera's calls run, to the window's
// thread: the observer only queues an event and, for the first of a batch, posts one call.
// While nobody watches (the dock hidden) it wakes nobody and keeps only the recent events,
// which the dock takes when it is shown or asked for them.
class TrafficFeed : public QObject
{
    Q_OBJECT

public:
    struct Batch
    {
        std::deque<TrafficEvent> events;
        size_t dropped = 0; // let go of before they could be taken
    };

    // On the device thread.
    void add(const TrafficEvent& event)
    {
        QMutexLocker lock(&mutex);
        ++added;
        events.push_back(event);
        // A window that cannot keep up (a modal loop elsewhere) keeps only what it can show.
        const size_t keep = watched ? size_t(TrafficDock::MaximumLines) : size_t(TrafficDock::RecentLines);
        while (events.size() > keep) {
            events.pop_front();
            ++dropped;
        }
        if (watched && !notified) {
            notified = true;
            QMetaObject::invokeMethod(this, &TrafficFeed::arrived, Qt::QueuedConnection);
        }
    }
    // On the window's thread.
    Batch take()
    {
        QMutexLocker lock(&mutex);
        notified = false;
        return {std::exchange(events, {}), std::exchange(dropped, 0)};
    }
    void setWatched(bool on)
    {
        QMutexLocker lock(&mutex);
        watched = on;
    }
    quint64 count()
    {
        QMutexLocker lock(&mutex);
        return added;
    }

Q_SIGNALS:
    void arrived();

private:
    QMutex mutex;
    std::deque<TrafficEvent> events;
    size_t dropped = 0;
    quint64 added = 0;
    bool notified = false;
    bool watched = false;
};

TrafficDock::TrafficDock(QWidget* parent)
    : QDockWidget(tr("Serial Traffic"), parent),
      feed(new TrafficFeed, [](TrafficFeed* f) { f->deleteLater(); }),
      throttle(new RedrawThrottle(RedrawThrottle::DisplayIntervalMs, [this] { drain(); }, this)),
      origin(std::chrono::steady_clock::now())
{
    setObjectName(QStringLiteral("trafficDock"));
    toggleViewAction()->setText(tr("Serial &Traffic"));
    toggleViewAction()->setStatusTip(tr("Show what goes over the serial line"));

    connect(feed.get(), &TrafficFeed::arrived, throttle, &RedrawThrottle::request);

    // Set where the calls run, and not waited for: every call started later runs after it
    // on that one thread.
    deviceThreadPool()->start([observer = observer()] { Tarsic.setTrafficObserver(observer); });
}

void TrafficDock::makeContents()
{
    auto* contents = new QWidget(this);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& text, const QString& tip) {
        auto* b = new QToolButton(contents);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        buttons->addWidget(b);
        return b;
    };
    pauseButton = button(tr("Pause"), tr("Stop adding lines to the list; they are kept and shown on resuming"));
    pauseButton->setObjectName(QStringLiteral("trafficPauseButton"));
    pauseButton->setCheckable(true);
    pauseButton->setChecked(paused);
    pauseButton->setText(paused ? tr("Resume") : tr("Pause"));
    QToolButton* clearButton = button(tr("Clear"), tr("Remove every line from the list"));
    clearButton->setObjectName(QStringLiteral("trafficClearButton"));
    QToolButton* copyButton = button(tr("Copy"), tr("Copy the selected lines, or all of them, to the clipboard"));
    copyButton->setObjectName(QStringLiteral("trafficCopyButton"));
    QToolButton* saveButton = button(tr("Save..."), tr("Save the lines to a text file"));
    saveButton->setObjectName(QStringLiteral("trafficSaveButton"));
    buttons->addStretch();
    layout->addLayout(buttons);

    view = new QPlainTextEdit(contents);
    view->setObjectName(QStringLiteral("trafficView"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setMaximumBlockCount(MaximumLines);
    view->setUndoRedoEnabled(false);
    view->setPlaceholderText(tr("Commands sent (>) and replies received (<) appear here, with the milliseconds "
                                "since the program started and the line's baud rate."));
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(view);
    setWidget(contents);

    connect(pauseButton, &QToolButton::toggled, this, &TrafficDock::setPaused);
    connect(clearButton, &QToolButton::clicked, this, &TrafficDock::clear);
    connect(copyButton, &QToolButton::clicked, this, &TrafficDock::copy);
    connect(saveButton, &QToolButton::clicked, this, &TrafficDock::save);
}

TrafficObserver TrafficDock::observer() const
{
    return [feed = feed](const TrafficEvent& event) { feed->add(event); };
}

void TrafficDock::addTo(QMainWindow* window, QMenu* viewMenu)
{
    window->addDockWidget(Qt::BottomDockWidgetArea, this);
    hide();
    toggleViewAction()->setObjectName(QStringLiteral("actionSerial_Traffic"));
    toggleViewAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    viewMenu->addAction(toggleViewAction());
}

TrafficDock::~TrafficDock()
{
    // Waits for any call still running (the window has let its calls end by now), so that
    // the feed goes away here, on its own thread, and never from the device thread.
    callOnDevice([] { Tarsic.setTrafficObserver({}); });
}

void TrafficDock::setPort(const QString& port)
{
    setWindowTitle(port.isEmpty() ? tr("Serial Traffic") : tr("Serial Traffic: %1").arg(port));
    // The title names the port; the menu entry keeps its own words and mnemonic.
    toggleViewAction()->setText(tr("Serial &Traffic"));
}

QStringList TrafficDock::recentLines()
{
    // What the line produced that the window has not taken yet belongs to them too.
    drain();
    return QStringList(recent.begin(), recent.end());
}

bool TrafficDock::isPaused() const
{
    return paused;
}

void TrafficDock::setPaused(bool pause)
{
    if (pauseButton && pauseButton->isChecked() != pause) {
        pauseButton->setChecked(pause); // comes back here through toggled()
        return;
    }
    paused = pause;
    if (pauseButton)
        pauseButton->setText(pause ? tr("Resume") : tr("Pause"));
    if (!pause)
        drain();
}

void TrafficDock::clear()
{
    if (view)
        view->clear();
    held.clear();
    dropped = 0;
}

void TrafficDock::copy()
{
    if (!view)
        return;
    const QString selected = view->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    QApplication::clipboard()->setText(selected.isEmpty() ? view->toPlainText() : selected);
}

void TrafficDock::save()
{
    if (!view)
        return;
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Save Serial Traffic"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/tarsic4-traffic.txt"),
        tr("Text files (*.txt);;All files (*)"));
    if (name.isEmpty())
        return;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(view->toPlainText().toUtf8() + '\n') < 0
        || !file.commit()) {
        showErrorBox(this, tr("Save Serial Traffic Error"),
                              tr("Unable to write %1: %2. Choose another folder or free some space.")
                                  .arg(QDir::toNativeSeparators(name), file.errorString()));
    }
}

void TrafficDock::setVisible(bool visible)
{
    // Made before it shows, so that it comes up whole and at its size.
    if (visible && !view)
        makeContents();
    QDockWidget::setVisible(visible);
}

void TrafficDock::showEvent(QShowEvent* event)
{
    // Shown along with its window (a remembered layout), without setVisible.
    if (!view) {
        makeContents();
        widget()->show();
    }
    QDockWidget::showEvent(event);
    feed->setWatched(true);
    drain();
}

void TrafficDock::hideEvent(QHideEvent* event)
{
    QDockWidget::hideEvent(event);
    feed->setWatched(false);
}

quint64 TrafficDock::eventCount() const
{
    return feed->count();
}

void TrafficDock::drain()
{
    const TrafficFeed::Batch taken = feed->take();
    dropped += taken.dropped;
    for (const TrafficEvent& event : taken.events) {
        QString line = QString::fromStdString(formatTraffic(event, origin));
        recent.push_back(line);
        if (recent.size() > size_t(RecentLines))
            recent.pop_front();
        held.push_back(std::move(line));
    }
    // Hidden, only the recent lines are kept; paused, as many as the view can show.
    const size_t keep = isVisible() ? size_t(MaximumLines) : size_t(RecentLines);
    while (held.size() > keep) {
        held.pop_front();
        ++dropped;
    }
    if (!isVisible() || !view || isPaused() || held.empty())
        return;
    QStringList lines;
    if (dropped > 0) {
        lines.append(tr("(lines left out while the list was hidden or paused: %1)").arg(dropped));
        dropped = 0;
    }
    for (const QString& line : held)
        lines.append(line);
    held.clear();
    // One append for the whole batch; the view drops its oldest lines beyond the cap.
    view->appendPlainText(lines.join(u'\n'));
}

#include "trafficdock.moc"
