/*
 * Runs the live view as one long loop inside start(), which holds the interface lock from the
 * first frame to the last. stop() only raises a flag and asks the library to stop; the loop then
 * ends and start() cleans up. Settings changed meanwhile are queued by deferSetting and run
 * between frames, when m_lending offers them the interface the loop holds. Each frame shown also
 * feeds the rate in the status bar.
 */
#include "liveview.h"

#include "globals.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

#include "appsettings.h"

namespace {

// The live view's resolutions, smallest first; the library's scale codes count halvings of
// 640 x 480.
const QSize Resolutions[] = {{80, 60}, {160, 120}, {320, 240}, {640, 480}};
// Has to match the table above, as it bounds the index into it and gives the scale codes.
constexpr int ResolutionCount = 4;
// The rate is taken over this many frames.
constexpr size_t RateFrames = 6;

} // namespace

LiveView::LiveView(MainWindow* window)
    : QObject(window), w(window)
{
    Ui_MainWindow* ui = w->ui;

    m_action = new QAction(QIcon(QStringLiteral(":/Icons/live.png")), tr("Live"), this);
    m_action->setObjectName(QStringLiteral("actionLive"));
    m_action->setCheckable(true);
    m_action->setShortcut(QKeySequence(Qt::Key_F8));
    m_action->setToolTip(tr("Live (%1)").arg(m_action->shortcut().toString(QKeySequence::NativeText)));
    // triggered comes from the user's action and not from setChecked, so start() can set the check
    // mark without calling itself again.
    connect(m_action, &QAction::triggered, this, [this](bool on) {
        if (on)
            start();
        else
            stop();
    });
    // Available when frames are.
    m_action->setEnabled(ui->actionSend_Frame->isEnabled());
    connect(ui->actionSend_Frame, &QAction::changed, this,
            [this, ui] { m_action->setEnabled(ui->actionSend_Frame->isEnabled()); });
    const QList<QAction*> tools = ui->ToolBar->actions();
    const qsizetype afterBitmap = tools.indexOf(ui->actionSend_Bitmap) + 1;
    // With Send Bitmap last on the bar there is no action to insert before, and the null pointer
    // appends instead.
    ui->ToolBar->insertAction(afterBitmap < tools.size() ? tools.at(afterBitmap) : nullptr, m_action);

    // Among the Viewing tab's controls, below Send Frame's.
    auto* group = new QGroupBox(tr("Live View Control"));
    group->setObjectName(QStringLiteral("liveViewControl"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(tr("Resolution"));
    m_resolution = new QComboBox;
    m_resolution->setObjectName(QStringLiteral("liveResolutionComboBox"));
    for (const QSize& size : Resolutions)
        m_resolution->addItem(tr("%1 x %2").arg(size.width()).arg(size.height()));
    label->setBuddy(m_resolution);
    m_overlay = new QCheckBox(tr("Overlay Bitmap"));
    m_overlay->setObjectName(QStringLiteral("liveOverlayCheckBox"));
    m_overlay->setChecked(true);
    layout->addWidget(label);
    layout->addWidget(m_resolution);
    layout->addWidget(m_overlay);
    auto* column = qobject_cast<QBoxLayout*>(ui->sendFrameControl->parentWidget()->layout());
    if (column)
        column->insertWidget(column->indexOf(ui->sendFrameControl) + 1, group);

    // The remembered size is selected before the signal below is connected, so restoring it does
    // not write the settings again. A size not in the table leaves the first entry, 80 x 60,
    // selected.
    const QSize remembered = AppSettings().liveViewResolution();
    for (int i = 0; i < ResolutionCount; ++i) {
        if (Resolutions[i] == remembered)
            m_resolution->setCurrentIndex(i);
    }
    connect(m_resolution, &QComboBox::currentIndexChanged, this,
            [](int index) { AppSettings().setLiveViewResolution(Resolutions[qBound(0, index, ResolutionCount - 1)]); });

    m_rate = new QLabel;
    m_rate->setObjectName(QStringLiteral("liveViewRate"));
    w->statusBar()->addWidget(m_rate, 0);
    m_rate->hide();
}

QSize LiveView::resolution() const
{
    return Resolutions[qBound(0, m_resolution->currentIndex(), ResolutionCount - 1)];
}

void LiveView::stop()
{
    if (!m_running)
        return;
    m_stopAsked = true;
    Tarsic.requestStop();
}

// False means that nothing was queued: no live view is running, or the interface is being lent at
// this moment to a setting that is already due. A repeated key replaces the waiting setting but
// keeps its place, so three changes of one control during a frame reach the camera as one, the
// last.
bool LiveView::deferSetting(const QString& key, const std::function<void()>& setting)
{
    if (!m_running || m_lending)
        return false;
    for (Deferred& waiting : m_deferred) {
        if (waiting.key == key) {
            waiting.setting = setting;
            return true;
        }
    }
    m_deferred.append({key, setting});
    return true;
}

// Taking the loan ends it, so one loan serves one taker.
bool LiveView::takeLentInterface()
{
    const bool lent = m_lending;
    m_lending = false;
    return lent;
}

double LiveView::framesPerSecond() const
{
    if (m_frameTimes.size() < 2 || m_frameTimes.back() == m_frameTimes.front())
        return 0;
    // Times of n frames span n - 1 intervals: six frames at 0, 100, up to 500 ms give 5 * 1000 /
    // 500 = 10 frames/s. The test above keeps a span of zero out of the division.
    return double(m_frameTimes.size() - 1) * 1000.0 / double(m_frameTimes.back() - m_frameTimes.front());
}

void LiveView::start()
{
    if (m_running)
        return;
    if (!w->lockGraphicalUserInterface(tr("Live View Error"))) {
        // The click has already checked the action, so a refused lock has to uncheck it.
        m_action->setChecked(false);
        return;
    }
    m_running = true;
    m_stopAsked = false;
    m_boundsChanged = false;
    m_frames = 0;
    m_frameTimes.clear();
    m_clock.start();
    m_action->setChecked(true);
    // The rate says enough; a bar coming and going with every frame would not.
    w->callProgress->setQuiet(true);
    showRate();
    m_rate->show();

    // Returns only when the live view is over; what follows undoes the setup above, with the lock
    // given back last.
    run();

    m_running = false;
    m_stopAsked = false;
    // Settings still waiting after a lost line or a closing window are dropped, so they cannot run
    // in a later live view.
    m_deferred.clear();
    m_action->setChecked(false);
    m_rate->hide();
    w->callProgress->setQuiet(false);
    w->unlockGraphicalUserInterface();
}

void LiveView::run()
{
    const QString title = tr("Live View Error");
    const auto goOn = [this] { return !m_stopAsked && !w->closeRequested && !w->lineLost; };
    while (goOn()) {
        // Read for each frame, so a new choice applies from the next one. Index 3 gives code 0,
        // the full 640 x 480; index 0 gives code 3, and 640 halved three times is 80.
        const int scale = ResolutionCount - 1 - m_resolution->currentIndex();
        if (!w->receiveFrame(title, scale, scale, true))
            break;
        frameShown();
        runDeferredSettings();
        if (!goOn())
            break;
        // After a setting has run, one bitmap is fetched even with the overlay off.
        if (m_overlay->isChecked() || m_boundsChanged) {
            m_boundsChanged = false;
            if (!w->receiveBitmap(title))
                break;
        }
    }
    // Bounds set just before the end still reach the camera.
    if (!w->closeRequested && !w->lineLost)
        runDeferredSettings();
}

void LiveView::runDeferredSettings()
{
    while (!m_deferred.isEmpty()) {
        // Taken off the queue before it runs, so a new setting with the same key is queued behind
        // it and reached by this same loop.
        const Deferred next = m_deferred.takeFirst();
        m_lending = true;
        next.setting();
        // Withdraws a loan the setting did not take, so no later call can pick it up.
        m_lending = false;
        m_boundsChanged = true;
    }
}

void LiveView::frameShown()
{
    ++m_frames;
    m_frameTimes.push_back(m_clock.elapsed());
    while (m_frameTimes.size() > RateFrames)
        m_frameTimes.pop_front();
    showRate();
}

void LiveView::showRate()
{
    const double rate = framesPerSecond();
    // One decimal below 10 and none from there on: 7.46 shows as 7.5, 12.4 as 12. Until two frames
    // are in, there is no rate to show.
    m_rate->setText(rate > 0 ? tr("Live: %1 frames/s").arg(rate, 0, 'f', rate < 10 ? 1 : 0) : tr("Live"));
}
