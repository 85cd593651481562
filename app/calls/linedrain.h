#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QStatusBar;

// What the camera still sends of a stopped transfer is taken off the line while the window is
// idle, so that the next action does not wait for it; the status bar says so meanwhile. An
// action that starts first takes the lead: the drain stops and that action's call waits for
// the rest itself, as it would have without the drain.
class LineDrain : public QObject
{
    Q_OBJECT

public:
    struct Host
    {
        // Connected, and nothing runs on the camera: a drain may start.
        std::function<bool()> idle;
    };

    LineDrain(QStatusBar* statusBar, const Host& host, QObject* parent = nullptr);

    // Once the calls that run have unwound: if a transfer is still coming, it is drained.
    void startWhenIdle();
    // An action is about to use the camera: a drain that runs ends soon, leaving the rest.
    void giveWay();
    // From the start until its end has been handled.
    bool isRunning() const { return m_running; }

    static QString drainingMessage();

private:
    void start();
    void finished();

    QStatusBar* m_statusBar;
    Host m_host;
    QFutureWatcher<int> m_watcher;
    std::shared_ptr<std::atomic<bool>> m_giveWay;
    bool m_running = false;
};
