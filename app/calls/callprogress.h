#pragma once

#include "tarsic4_progress.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <functional>

class QFutureWatcherBase;
class RedrawThrottle;
class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

// How far the window's call in flight has come, in the status bar: a bar and a text such as
// "Send Frame: 212 of 640 columns, 15 s left", and a busy cursor over the picture. Shown
// only for calls that take longer than a moment. The call's own reports arrive through its
// future (see calls/devicetask.h), whose watcher brings them to the window's thread.
class CallProgress : public QObject
{
    Q_OBJECT

public:
    // What the reports of one call need besides themselves.
    struct Call
    {
        // A frame column's bytes on the line, for the time left of a frame.
        unsigned long frameColumnBytes = 0;
        // Also given every report, on the device thread (and so never a widget).
        Tarsic4ProgressObserver onDevice;
        // The picture the call fills in, which shows how far it has come itself: the bar and
        // the text are redrawn in its paints, at WithPictureMs.
        RedrawThrottle* picture = nullptr;

        // How often its progress reaches the screen.
        int redrawMs() const { return picture ? WithPictureMs : RedrawMs; }
    };

    // Calls shorter than this show nothing.
    static constexpr int ShowAfterMs = 300;
    // The bar and the text follow the reports at most this often: more is not read, and each
    // new text lays out the status bar again.
    static constexpr int RedrawMs = 250;
    // While a picture fills in and shows how far the call has come itself, once a second.
    static constexpr int WithPictureMs = 1000;

    CallProgress(QStatusBar* statusBar, QWidget* busyArea, QObject* parent = nullptr);

    // The watcher of the window's calls; its progress signals drive the bar.
    void watch(QFutureWatcherBase* watcher);
    void callStarted();
    void callFinished();
    // Says the last call was stopped, until the next one starts.
    void showStopped();
    // Nothing shows for the calls until this is undone (a loop that makes calls one after
    // the other shows its own state).
    void setQuiet(bool quiet);
    // The bar and text of this call are redrawn at its pace, along with its picture's redraws
    // (see Call); Call{} afterwards.
    void drawWith(const Call& call);

    bool isShown() const;
    QString text() const;

    // The status text of a report.
    static QString describe(const Tarsic4Progress& progress, unsigned long frameColumnBytes);
    // An observer for the library, to be set on the device thread for the length of one
    // call: turns its reports into the promise's progress range, value and text.
    static Tarsic4ProgressObserver reporter(QPromise<int>& promise, const Call& call);
    // The call of this future ended because of a stop the user asked for.
    static bool wasStopped(const QFuture<int>& future);

private:
    void show();
    void redraw();
    void setText(const QString& text);
    // The text's label fits its next text, wider or narrower.
    void freeTextSize();
    void setBusyCursor(bool busy);

    QLabel* label;
    QProgressBar* bar;
    QPointer<QWidget> busyArea;
    QTimer showTimer;
    RedrawThrottle* throttle;
    // The latest report, shown at the throttle's pace.
    int value = 0;
    QString latestText;
    // The widest of the call's texts so far, as laid out in the label's font.
    qreal widestAdvance = -1;
    bool running = false;
    bool quiet = false;
    bool cursorSet = false;
    // The area's own cursor, put back after the call.
    bool areaHadCursor = false;
    QCursor areaCursor;
};
