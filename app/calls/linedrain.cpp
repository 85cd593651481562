#include "calls/linedrain.h"

#include "calls/wrappers.h"
#include "devicethread.h"
#include "globals.h"

#include <QStatusBar>
#include <QTimer>

LineDrain::LineDrain(QStatusBar* statusBar, const Host& host, QObject* parent)
    : QObject(parent), m_statusBar(statusBar), m_host(host)
{
    connect(&m_watcher, &QFutureWatcher<int>::finished, this, &LineDrain::finished);
}

QString LineDrain::drainingMessage()
{
    return tr("The camera is still sending the rest of the stopped transfer: clearing the line");
}

void LineDrain::startWhenIdle()
{
    // After the slot that let the camera go has returned, so that a chain that goes on at once
    // (the next step of a recipe, a close) comes first.
    QTimer::singleShot(0, this, &LineDrain::start);
}

void LineDrain::giveWay()
{
    if (!m_giveWay)
        return;
    m_giveWay->store(true);
    // A drain on the line stops here; one that has yet to begin stops at its first report.
    Tarsic.requestStop();
}

void LineDrain::start()
{
    if (m_running || !Tarsic.isDrainPending() || !m_host.idle())
        return;
    m_running = true;
    m_giveWay = std::make_shared<std::atomic<bool>>(false);
    m_statusBar->showMessage(drainingMessage());
    m_watcher.setFuture(runOnDevice(drainLineWrapper, m_giveWay));
}

void LineDrain::finished()
{
    m_running = false;
    m_giveWay.reset();
    if (m_statusBar->currentMessage() == drainingMessage())
        m_statusBar->clearMessage();
}
