/*
 * Runs a live session as one blocking loop: start() takes the interface, calls run() and puts
 * everything back once the loop has ended. Each cycle receives a frame, runs the settings queued
 * by deferSetting(), then takes a tracking result and a bitmap where they are wanted. stop(),
 * setTracking() and deferSetting() are meant for events handled while a host call waits, so they
 * leave flags, a mode or queue entries that the loop reads between its calls. The rates come from
 * time stamps on one clock, restarted with each session.
 */
#include "viewing/liveview.h"

#include "common/appsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// The live view's resolutions, smallest first; the library's scale codes count halvings of
// 640 x 480.
const QSize Resolutions[] = {{80, 60}, {160, 120}, {320, 240}, {640, 480}};
constexpr int ResolutionCount = 4;
// The rate is taken over this many frames.
constexpr size_t RateFrames = 6;

} // namespace

LiveView::LiveView(const Controls& controls, const Host& host, QObject* parent)
    : QObject(parent), m_host(host), m_action(controls.action), m_resolution(controls.resolution),
      m_overlay(controls.overlay), m_rate(new QLabel)
{
    m_action->setCheckable(true);
    // triggered comes from the user's activation and not from setChecked(), so start() can set the
    // check mark without starting again.
    connect(m_action, &QAction::triggered, this, [this](bool on) {
        if (on)
            start();
        else
            stop();
    });
    // Available when frames are.
    QAction* sendFrame = controls.sendFrame;
    m_action->setEnabled(sendFrame->isEnabled());
    connect(sendFrame, &QAction::changed, this, [this, sendFrame] { m_action->setEnabled(sendFrame->isEnabled()); });

    m_resolution->clear();
    for (const QSize& size : Resolutions)
        m_resolution->addItem(tr("%1 x %2").arg(size.width()).arg(size.height()));
    const QSize remembered = AppSettings().liveViewResolution();
    // A remembered size that is not in the list leaves the first entry chosen. The connection
    // below comes after this loop, so restoring the choice does not write it back to the settings.
    for (int i = 0; i < ResolutionCount; ++i) {
        if (Resolutions[i] == remembered)
            m_resolution->setCurrentIndex(i);
    }
    connect(m_resolution, &QComboBox::currentIndexChanged, this,
            [](int index) { AppSettings().setLiveViewResolution(Resolutions[qBound(0, index, ResolutionCount - 1)]); });

    m_rate->setObjectName(QStringLiteral("liveViewRate"));
    controls.statusBar->addWidget(m_rate, 0);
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
    // Set before the call is cut short, so that the loop finds it as soon as that call returns.
    m_stopAsked = true;
    m_host.stopCall();
}

void LiveView::endThen(const std::function<void()>& next)
{
    m_next = next;
    stop();
}

void LiveView::setTracking(Tracking mode)
{
    if (mode == m_tracking)
        return;
    m_tracking = mode;
    Q_EMIT trackingChanged(mode);
}

double LiveView::cycleMilliseconds() const
{
    // Stamps enclose one cycle fewer than their number: 0, 400 and 800 ms are two cycles of 400
    // ms.
    if (m_cycleTimes.size() < 2)
        return 0;
    return double(m_cycleTimes.back() - m_cycleTimes.front()) / double(m_cycleTimes.size() - 1);
}

bool LiveView::deferSetting(const QString& key, const std::function<void()>& setting)
{
    // While m_lending is set the caller is the queued setting itself, which has to go on and send;
    // queueing it again would keep it from ever being sent.
    if (!m_running || m_lending)
        return false;
    // A replaced setting keeps its place in the queue; only what it does changes.
    for (Deferred& waiting : m_deferred) {
        if (waiting.key == key) {
            waiting.setting = setting;
            return true;
        }
    }
    m_deferred.append({key, setting});
    return true;
}

bool LiveView::takeLentInterface()
{
    // Reading the loan uses it up, so one setting gets the interface once. From then on
    // deferSetting() queues again, even before that setting has returned.
    const bool lent = m_lending;
    m_lending = false;
    return lent;
}

double LiveView::framesPerSecond() const
{
    // Equal stamps would divide by zero. Six stamps spanning 2500 ms give 5 * 1000 / 2500 = 2
    // frames a second.
    if (m_frameTimes.size() < 2 || m_frameTimes.back() == m_frameTimes.front())
        return 0;
    return double(m_frameTimes.size() - 1) * 1000.0 / double(m_frameTimes.back() - m_frameTimes.front());
}

void LiveView::start()
{
    if (m_running)
        return;
    // The click has already checked the action, so a refused lock must uncheck it.
    if (!m_host.lock(tr("Live View Error"))) {
        m_action->setChecked(false);
        return;
    }
    m_running = true;
    m_stopAsked = false;
    m_boundsChanged = false;
    m_frames = 0;
    m_cycles = 0;
    // Old stamps must go along with the clock's restart, or the rates would mix times of two
    // sessions.
    m_frameTimes.clear();
    m_cycleTimes.clear();
    m_clock.start();
    m_action->setChecked(true);
    // The rate says enough; a bar coming and going with every frame would not.
    m_host.setProgressQuiet(true);
    showRate();
    m_rate->show();
    Q_EMIT runningChanged(true);

    // Returns only when the session is over. m_running is already set, so a start() from an event
    // handled meanwhile does nothing.
    run();

    m_running = false;
    m_stopAsked = false;
    // Whatever still waits, as when mustEnd() kept run() from sending it, is dropped and does not
    // leak into the next session.
    m_deferred.clear();
    m_action->setChecked(false);
    m_rate->hide();
    m_host.setProgressQuiet(false);
    m_host.ended();
    Q_EMIT runningChanged(false);
    m_host.unlock();
    // The action that ended it runs once the loops of this session have unwound.
    if (m_next) {
        // The action moves into the timer's closure, and m_next is emptied explicitly because a
        // moved-from function need not be empty; otherwise it could run again after a later
        // session.
        QTimer::singleShot(0, this, [next = std::move(m_next)] { next(); });
        m_next = nullptr;
    }
}

void LiveView::run()
{
    const QString title = tr("Live View Error");
    const auto goOn = [this] { return !m_stopAsked && !m_host.mustEnd(); };
    // After a tracking result the camera goes on streaming until its next command.
    bool streaming = false;
    while (goOn()) {
        // Read anew for each frame, so a new resolution applies from the next one. The last entry,
        // 640 x 480, gives code 0, and the first, 80 x 60, gives 3.
        const int scale = ResolutionCount - 1 - m_resolution->currentIndex();
        if (!m_host.receiveFrame(title, scale))
            break;
        streaming = false;
        frameShown();
        runDeferredSettings();
        if (!goOn())
            break;
        const Tracking mode = m_tracking;
        if (mode != Tracking::Off) {
            // Set before the call, so that a result that fails or is cut short still counts as a
            // stream to be stopped below.
            streaming = true;
            if (!m_host.receiveTracking(title, mode))
                break;
            if (!goOn())
                break;
        }
        const bool bitmapWanted = m_overlay->isChecked() && m_host.bitmapTellsAnything();
        // After a round of settings one bitmap is fetched even if the overlay is off. It is a
        // command too, and so ends the stream.
        if (bitmapWanted || m_boundsChanged) {
            m_boundsChanged = false;
            streaming = false;
            if (!m_host.receiveBitmap(title))
                break;
        }
        // A cycle left by one of the breaks is not counted, though its frame already is.
        cycleDone();
    }
    if (!m_host.mustEnd()) {
        // Bounds set just before the end still reach the camera.
        runDeferredSettings();
        if (streaming && !m_deferredRan)
            m_host.idleCamera(title);
    }
}

void LiveView::runDeferredSettings()
{
    m_deferredRan = !m_deferred.isEmpty();
    // Each entry leaves the queue before it runs, so a setting deferred meanwhile under the same
    // key is appended and still runs in this round.
    while (!m_deferred.isEmpty()) {
        const Deferred next = m_deferred.takeFirst();
        m_lending = true;
        next.setting();
        m_lending = false;
        m_boundsChanged = true;
    }
}

void LiveView::frameShown()
{
    ++m_frames;
    m_frameTimes.push_back(m_clock.elapsed());
    // Six stamps are kept, which makes the rate an average over five intervals.
    while (m_frameTimes.size() > RateFrames)
        m_frameTimes.pop_front();
    showRate();
}

void LiveView::cycleDone()
{
    ++m_cycles;
    m_cycleTimes.push_back(m_clock.elapsed());
    while (m_cycleTimes.size() > 2 * RateFrames)
        m_cycleTimes.pop_front();
}

void LiveView::showRate()
{
    const double rate = framesPerSecond();
    // A first frame has no rate yet and shows plain "Live". Below 10 one decimal is kept: 2.04
    // reads 2.0, while 12.3 reads 12.
    m_rate->setText(rate > 0 ? tr("Live: %1 frames/s").arg(rate, 0, 'f', rate < 10 ? 1 : 0) : tr("Live"));
}
