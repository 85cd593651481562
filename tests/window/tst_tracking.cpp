// The Tracking tab against the simulated camera: every stream start shows what the camera
// sees, Stop ends it, the lock is held from start to stop, poll, line and switching modes,
// failures at the start and during a stream, closing while streaming, and the tracking
// picture and the plots.
#include "colour/colourboundstool.h"
#include "tracking/plotbartips.h"
#include "viewing/liveview.h"
#include "window/busylock.h"
#include "windowfixture.h"

#include "globals.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <functional>

#include <qcustomplot.h>

namespace {

// Bounds that take the red ball and nothing else of the standard scene.
const sim::Bounds RedBall{{150, 0, 0}, {255, 110, 110}};
// A moment at which the red ball is well inside the picture.
constexpr qint64 SceneTime = 4000;

// One text for a whole tracking result, so a single comparison covers all eight values and a
// failure prints both sides. The order has to stay that of the labels in shownTracking: centroid,
// first corner, second corner, pixels, confidence.
QString trackingText(const sim::TrackingResult& r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(r.mx).arg(r.my).arg(r.x1).arg(r.y1).arg(r.x2).arg(r.y2).arg(r.pixels).arg(r.confidence);
}

// Twelve numbers, channel by channel, each with mean, median, mode and deviation. shownStatistics
// walks its labels in the same order. The window's own statisticsData is laid out the other way
// round, three means first, so the two must not be mixed up.
QString statisticsText(const sim::Statistics& s)
{
    QStringList words;
    for (int c = 0; c < 3; ++c)
        words << QString::number(s.mean[size_t(c)]) << QString::number(s.median[size_t(c)])
              << QString::number(s.mode[size_t(c)]) << QString::number(s.deviation[size_t(c)]);
    return words.join(QLatin1Char(' '));
}

// The labels in the order of their position on the axis, since the ticker keeps them in a map
// sorted by coordinate. If the axis has another kind of ticker the cast gives null, and the marker
// text returned then makes the caller's comparison fail readably instead of crashing.
QStringList tickLabels(QCPAxis* axis)
{
    QStringList labels;
    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(axis->ticker());
    if (!ticker)
        return {QStringLiteral("<not a text ticker>")};
    for (const QString& label : ticker->ticks())
        labels.append(label);
    return labels;
}

} // namespace

// Drives the real window with button clicks against the fixture's simulator, and compares what its
// labels, picture and plots show with results calculated from the simulator's own capture and
// tracking settings. Tests that need no camera call makeWindow({}), write a packet into the
// window's members and call the drawing method directly. Message boxes are collected in answers,
// so an empty describe() means that none came up.
class TrackingTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup()
    {
        // Qt Test calls this after every data row, also after a failed one.
        cleanupFixture();
        // A test that failed mid-stream leaves the interface lock held: free it for the next.
        TarlinkMutex.tryLock();
        // Unlocking a mutex that is not locked is undefined, hence the tryLock first: it takes a
        // free mutex and fails on a held one, so in both cases there is a lock to release here and
        // the mutex ends up free.
        TarlinkMutex.unlock();
    }

    // Qt Test runs these slots in the order declared. A slot ending in _data fills the table for
    // the slot of the same name, which then runs once per row, with init and cleanup around each
    // run.
    void streamShowsTheScene_data();
    void streamShowsTheScene();
    void everyLockingActionIsRefused();
    void startStopsStatusPolling();
    void startFails_data();
    void startFails();
    void streamFails_data();
    void streamFails();
    void pollMode_data();
    void pollMode();
    void trackWindowShowsTheCamerasBounds_data();
    void trackWindowShowsTheCamerasBounds();
    void lineModeDrawsBitmapAndResult();
    void switchingMode_data();
    void switchingMode();
    void closeWhileStreaming();
    void lastResultsStayAfterDisconnect_data();
    void lastResultsStayAfterDisconnect();
    void trackingPicture_data();
    void trackingPicture();
    void statisticsBoxes_data();
    void statisticsBoxes();
    void statisticsBackgroundFollowsTheConnection();
    void histogramBars_data();
    void histogramBars();

private:
    // The camera looks at a still scene and tracks the red ball.
    void holdRedBall()
    {
        // Holding the scene makes every later capture the same picture. Without it the expected
        // values, calculated at another moment than the packet, could not be compared exactly.
        simulator->withCamera([](sim::Camera& c) {
            c.holdScene(SceneTime);
            c.tracking().bounds = RedBall;
        });
    }
    // Measures with the settings the camera holds at the time of the call. Call it after the
    // start: Track Window changes the bounds when it starts, and a result worked out before that
    // would belong to the old ones.
    sim::TrackingResult expectedTracking()
    {
        return simulator->withCamera([](sim::Camera& c) {
            const sim::TrackingImage image(c.capture(), c.tracking().ycbcr);
            return sim::measure(sim::TrackingMask(image, c.tracking()));
        });
    }
    // Taken over the tracking window, not over the mask, so the colour bounds have no part in it.
    sim::Statistics expectedStatistics()
    {
        return simulator->withCamera([](sim::Camera& c) {
            const sim::TrackingImage image(c.capture(), c.tracking().ycbcr);
            return sim::statistics(image, c.tracking().window);
        });
    }
    // The exponent is the index of the bins box: 3 asks for 1 << 3 = 8 bins. The values are on the
    // packet's scale, where 255 stands for all pixels.
    QList<int> expectedHistogram(int channel, int exponent)
    {
        return simulator->withCamera([=](sim::Camera& c) {
            const sim::TrackingImage image(c.capture(), c.tracking().ycbcr);
            return sim::histogram(image, sim::TrackingMask(image, c.tracking()), c.tracking(), channel, exponent);
        });
    }
    // Read from the labels themselves, so a test also notices a value that arrived but was put
    // into the wrong label.
    QString shownTracking() const
    {
        const Ui_MainWindow* u = ui();
        QStringList words;
        for (QLabel* label : {u->centroidMXValue, u->centroidMYValue, u->boundingBoxX1Value, u->boundingBoxY1Value,
                              u->boundingBoxX2Value, u->boundingBoxY2Value, u->pixelsValue, u->confidenceValue})
            words.append(label->text());
        return words.join(QLatin1Char(' '));
    }
    // Same order as statisticsText; change both together.
    QString shownStatistics() const
    {
        const Ui_MainWindow* u = ui();
        QStringList words;
        for (QLabel* label : {u->redMeanValue, u->redMedianValue, u->redModeValue, u->redStdevValue,
                              u->greenMeanValue, u->greenMedianValue, u->greenModeValue, u->greenStdevValue,
                              u->blueMeanValue, u->blueMedianValue, u->blueModeValue, u->blueStdevValue})
            words.append(label->text());
        return words.join(QLatin1Char(' '));
    }
    QPushButton* button(const QString& name) const { return window->findChild<QPushButton*>(name); }
    bool cameraStreams() { return simulator->withCamera([](sim::Camera& c) { return c.isStreaming(); }); }
    QString guiState() const { return window->Tarsic4GUIState->text(); }
    // Sets the modes on both sides, past the interface's own controls. The window decides from its
    // latched values which packets to expect, the camera from its settings which to send, so they
    // have to agree. streamFails sets the camera's side alone to make them disagree.
    void setModes(bool poll, bool line, bool switching)
    {
        window->latchedPMState = poll;
        window->latchedLMState = line;
        window->latchedSMState = switching;
        simulator->withCamera([=](sim::Camera& c) {
            c.tracking().pollMode = poll;
            c.tracking().lineMode = line;
            c.tracking().switchingMode = switching;
        });
    }
    // A failed QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // caller runs on to its next line.
    void stopButtonsAllDisabled()
    {
        for (const char* name : {"TCStopPushButton", "TWStopPushButton", "GMStopPushButton", "GHStopPushButton"})
            QVERIFY2(!button(QLatin1String(name))->isEnabled(), name);
    }
};

void TrackingTest::streamShowsTheScene_data()
{
    // Channel and bins are combo box indices and matter to the histogram rows alone; the others
    // leave them at 0. The bins index is an exponent: 3 gives 8 bins, 6 gives 64.
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("bins");
    QTest::newRow("track color") << "TCStartPushButton" << 0 << 0;
    QTest::newRow("track window") << "TWStartPushButton" << 0 << 0;
    QTest::newRow("mean") << "GMStartPushButton" << 0 << 0;
    QTest::newRow("histogram, green, 8 bins") << "GHStartPushButton" << 1 << 3;
    QTest::newRow("histogram, blue, 64 bins") << "GHStartPushButton" << 2 << 6;
}

// One pass through a whole stream for each of the four start buttons: the state right after the
// start, the first results against the camera's, still running after a pause, then the state after
// Stop. The scene is held still, so one expected value fits whichever packet happens to be on
// show.
void TrackingTest::streamShowsTheScene()
{
    QFETCH(QString, start);
    QFETCH(int, channel);
    QFETCH(int, bins);
    connectToSimulator();
    holdRedBall();
    Ui_MainWindow* u = ui();
    // Three different ranges, so that channels swapped on the way to the camera would give other
    // bounds than the {20, 40, 60} expected below.
    u->TWRedRangeSpinBox->setValue(20);
    u->TWGreenRangeSpinBox->setValue(40);
    u->TWBlueRangeSpinBox->setValue(60);
    u->GHChannelComboBox->setCurrentIndex(channel);
    u->GHBinsComboBox->setCurrentIndex(bins);
    // A precondition: a tracking start is expected to clear this box and a mean start to leave it,
    // and neither check would mean anything if it began unchecked.
    QVERIFY(u->mfCheckBox->isChecked());

    // The start command is finished when click() returns, so the checks that follow do not wait.
    // Packets arrive later, which is why the results are compared with QTRY_COMPARE.
    button(start)->click();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(guiState(), QStringLiteral("Busy "));
    QVERIFY(cameraStreams());
    // "TCStartPushButton" becomes "TCStopPushButton". Of the four Stop buttons just the one
    // belonging to the running stream may be enabled.
    const QString ownStop = QString(start).replace(QLatin1String("Start"), QLatin1String("Stop"));
    for (const char* name : {"TCStopPushButton", "TWStopPushButton", "GMStopPushButton", "GHStopPushButton"})
        QCOMPARE(button(QLatin1String(name))->isEnabled(), ownStop == QLatin1String(name));

    if (start == QLatin1String("TWStartPushButton")) {
        // The camera took the colour at the window's centre, +- the three ranges.
        const sim::Bounds expected = simulator->withCamera([](sim::Camera& c) {
            const sim::TrackingImage image(c.capture(), c.tracking().ycbcr);
            return sim::boundsAround(image, c.tracking().window, {20, 40, 60});
        });
        QVERIFY(simulator->withCamera([&](sim::Camera& c) { return c.tracking().bounds == expected; }));
    }
    if (start == QLatin1String("TCStartPushButton") || start == QLatin1String("TWStartPushButton")) {
        const sim::TrackingResult expected = expectedTracking();
        // Without this a result of zeros would match a window that shows nothing. It is not asked
        // of Track Window, whose bounds come from whatever colour is at the window's centre.
        if (start == QLatin1String("TCStartPushButton"))
            QVERIFY2(expected.pixels > 100, "the red ball is in sight");
        QTRY_COMPARE(shownTracking(), trackingText(expected));
        QVERIFY(!u->mfCheckBox->isChecked());
        // The box and the centroid on black.
        QTRY_VERIFY(!window->TPixmap->pixmap().isNull());
        const QImage picture = window->TPixmap->pixmap().toImage();
        // With no pixels tracked there is no box or centroid to look for, which Track Window's
        // bounds might bring about.
        if (expected.pixels) {
            QCOMPARE(picture.pixelColor(expected.x1, expected.y1), QColor(Qt::red));
            QCOMPARE(picture.pixelColor(expected.mx, expected.my), QColor(Qt::white));
        }
        // The bottom left corner lies outside the ball's box and shows the plain background. Track
        // Window may take in pixels right up to the edge, so the corner is not checked there.
        if (start == QLatin1String("TCStartPushButton"))
            QCOMPARE(picture.pixelColor(0, 119), QColor(Qt::black));
    } else if (start == QLatin1String("GMStartPushButton")) {
        QTRY_COMPARE(shownStatistics(), statisticsText(expectedStatistics()));
        QVERIFY(u->mfCheckBox->isChecked());
        // One entry although packets keep coming: a new packet replaces the box of the one before.
        QCOMPARE(window->RPlot->dataCount(), 1);
        QCOMPARE(tickLabels(u->colorStatisticsView->xAxis), (QStringList{"Red Box", "Green Box", "Blue Box"}));
    } else {
        const QList<int> expected = expectedHistogram(channel, bins);
        // Checks the test's own expectation first, for example 1 << 3 = 8 values for the 8 bin
        // row.
        QCOMPARE(expected.size(), 1 << bins);
        QTRY_COMPARE(window->HPlot->dataCount(), expected.size());
        QCOMPARE(window->latchedChannel, channel);
        QCOMPARE(window->latchedBins, bins);
        // A packet value of 255 is 100 percent, so 51 is drawn as 20. The formula has to be the
        // window's own, as the doubles are compared closely.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(window->HPlot->data()->at(i)->value, expected.at(i) * 100.0 / 255.0); // percent
    }
    // Packets keep coming until Stop.
    QTest::qWait(150);
    QVERIFY(cameraStreams());
    QCOMPARE(guiState(), QStringLiteral("Busy "));

    button(ownStop)->click();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(guiState(), QStringLiteral("Ready "));
    // 0 means that no stream is running; a running mean stream has 2. Together with
    // streamFetchInFlight it shows that Stop did not return while a packet was still being read.
    QCOMPARE(int(window->getType), 0);
    QVERIFY(!window->streamFetchInFlight);
    stopButtonsAllDisabled();
    QVERIFY(!cameraStreams());
    // A plotted stream leaves the plot movable; tracking packets leave it as it was.
    const bool plotted = start == QLatin1String("GMStartPushButton") || start == QLatin1String("GHStartPushButton");
    // The plot cannot be dragged or zoomed while packets redraw it, as statisticsBoxes checks;
    // Stop gives that back. Streams that just track have not touched the plot, so both flags stay
    // off for them.
    QCOMPARE(u->colorStatisticsView->interactions().testFlag(QCP::iRangeDrag), plotted);
    QCOMPARE(u->colorStatisticsView->interactions().testFlag(QCP::iRangeZoom), plotted);
    // The next start sets the plot up afresh.
    QVERIFY(window->needToRescaleGetMean && window->needToRescaleGetHistogram);
    // The interface is free: a locking action runs.
    u->actionBegin->trigger();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(state(), QStringLiteral("Connected "));
}

// Holds the lock with a mean stream, then sets off each action that needs the lock as well. Each
// must come back at once with one box, under its own title and with the same text, and leave the
// stream as it was.
void TrackingTest::everyLockingActionIsRefused()
{
    connectToSimulator();
    Ui_MainWindow* u = ui();
    u->GMStartPushButton->click();
    QCOMPARE(guiState(), QStringLiteral("Busy "));
    // The title is that of the message box expected from the action, and the only part of the
    // answer that differs between them.
    const struct
    {
        std::function<void()> act;
        const char* title;
    } actions[] = {
        {[u] { u->actionBegin->trigger(); }, "Reset Error"},
        {[u] { u->actionEnd->trigger(); }, "End Error"},
        {[u] { u->actionSleep_Lightly->trigger(); }, "Sleep Lightly Error"},
        {[u] { u->actionSleep_Deeply->trigger(); }, "Sleep Deeply Error"},
        {[u] { u->TCStartPushButton->click(); }, "Track Color Error"},
        {[u] { u->TWStartPushButton->click(); }, "Track Window Error"},
        {[u] { u->GMStartPushButton->click(); }, "Get Mean Error"},
        {[u] { u->GHStartPushButton->click(); }, "Get Histogram Error"},
        {[u] {
             // setChecked does not emit clicked, as a user's click would, so the signal is sent by
             // hand. The box is then checked although polling is refused, and the window has to
             // uncheck it again.
             u->StatusCGroupBox->setChecked(true);
             Q_EMIT u->StatusCGroupBox->clicked(true);
         },
         "Get Status Update Error"},
    };
    for (const auto& action : actions) {
        // Cleared before each action, so the comparison sees the boxes of this action alone.
        answers->clear();
        action.act();
        QCOMPARE(answers->describe(), QString::fromLatin1(action.title)
                                          + QLatin1String(": Please wait until the graphical user interface is not busy"));
    }
    // Nothing of that touched the stream: still the mean, and polling never started.
    QVERIFY(!u->StatusCGroupBox->isChecked());
    QVERIFY(!window->statusUpdateEnable);
    // Still 2, the mean: the refused starts of other streams must not have overwritten the type,
    // or the next packet would be read as something else.
    QCOMPARE(int(window->getType), 2);
    // Start stays enabled during its own stream. That is what lets the loop above click it again
    // and meet the refusal, since click() does nothing on a disabled button.
    QVERIFY(u->GMStartPushButton->isEnabled());
    QVERIFY(u->GMStopPushButton->isEnabled());
    QVERIFY(cameraStreams());
    answers->clear();
    u->GMStopPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(guiState(), QStringLiteral("Ready "));
}

// Status polling also talks to the camera, yet a start is not refused because of it: the start
// turns polling off, leaves no query running and goes ahead without a box.
void TrackingTest::startStopsStatusPolling()
{
    connectToSimulator();
    Ui_MainWindow* u = ui();
    // As a user's click would: setChecked changes the box, and clicked, which setChecked does not
    // emit, is sent separately.
    u->StatusCGroupBox->setChecked(true);
    Q_EMIT u->StatusCGroupBox->clicked(true);
    QVERIFY(window->statusUpdateEnable);
    bool roundCame = false;
    connect(&window->statusFutureWatcher, &QFutureWatcher<int>::finished, this, [&] { roundCame = true; });
    QTRY_VERIFY(roundCame); // at least one round of readings came in
    u->TCStartPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QVERIFY(!u->StatusCGroupBox->isChecked());
    QVERIFY(!window->statusUpdateEnable);
    // Checked straight after the click, without waiting: a query still in flight would share the
    // line with the stream's packets.
    QVERIFY(!window->statusQueryInFlight);
    QVERIFY(cameraStreams());
    u->TCStopPushButton->click();
    QCOMPARE(guiState(), QStringLiteral("Ready "));
    // Polling stays off after the stream.
    QTest::qWait(50);
    QVERIFY(!window->statusUpdateEnable);
    QVERIFY(!u->StatusCGroupBox->isChecked());
    QCOMPARE(answers->describe(), QString());
}

// The two letters are the command that the button sends and the simulator is told to refuse.
void TrackingTest::startFails_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("track color") << "TCStartPushButton" << QByteArray("TC") << "Track Color Error";
    QTest::newRow("track window") << "TWStartPushButton" << QByteArray("TW") << "Track Window Error";
    QTest::newRow("mean") << "GMStartPushButton" << QByteArray("GM") << "Get Mean Error";
    QTest::newRow("histogram") << "GHStartPushButton" << QByteArray("GH") << "Get Histogram Error";
}

// A start that the camera refuses has to undo all it did: lock, stream type, buttons and checkbox
// are back as before. Pressing the same button again then proves it by starting a stream.
void TrackingTest::startFails()
{
    QFETCH(QString, start);
    QFETCH(QByteArray, command);
    QFETCH(QString, title);
    connectToSimulator();
    ui()->GHChannelComboBox->setCurrentIndex(2);
    ui()->GHBinsComboBox->setCurrentIndex(5);
    // The fault is spent on one command. The second click below sends the same command with
    // nothing reset in between, and succeeds.
    simulator->injectFault(sim::Fault::Rejected, command);
    button(start)->click();
    QCOMPARE(answers->describe(), title + QLatin1String(": The Tarsic4 rejected the command"));
    QCOMPARE(guiState(), QStringLiteral("Ready "));
    QCOMPARE(int(window->getType), 0);
    QVERIFY(!window->streamFetchInFlight);
    stopButtonsAllDisabled();
    // A tracking start clears this box only once it has worked, so after a refusal it is still
    // checked.
    QVERIFY(ui()->mfCheckBox->isChecked());
    if (command == "GH") {
        // The histogram's choices were taken before the command went out.
        QCOMPARE(window->latchedChannel, 2);
        QCOMPARE(window->latchedBins, 5);
    }
    // Nothing streams, and the next start works.
    QVERIFY(!cameraStreams());
    answers->clear();
    button(start)->click();
    QCOMPARE(answers->describe(), QString());
    QVERIFY(cameraStreams());
    // Stops whichever stream is running, so the test needs no Stop button name for each row.
    window->idleCamera();
    QCOMPARE(guiState(), QStringLiteral("Ready "));
}

void TrackingTest::streamFails_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("boxes");
    QTest::newRow("camera stops streaming")
        << "poll" << "Get Data Packet Error: The Tarsic4 is not streaming data packets";
    // A line that closes is a lost camera: one box of its own (%1 the port), not one per call.
    QTest::newRow("camera is unplugged") << "unplugged"
                                         << "Camera Disconnected: The camera on %1 was disconnected.\n\n"
                                            "Plug it back in, then press Begin to connect again.";
}

// A stream that breaks off has to leave the window as Stop would: ready, no type, Stop buttons
// off, lock free and exactly one box. The rows differ in how it breaks, either by a camera that no
// longer streams or by a line that closes.
void TrackingTest::streamFails()
{
    QFETCH(QString, how);
    QFETCH(QString, boxes);
    connectToSimulator();
    holdRedBall();
    if (how == QLatin1String("poll")) {
        // The camera sends one packet and its prompt, the window expects more.
        simulator->withCamera([](sim::Camera& c) { c.tracking().pollMode = true; });
    }
    ui()->GMStartPushButton->click();
    QCOMPARE(guiState(), QStringLiteral("Busy "));
    if (how == QLatin1String("unplugged")) {
        // Waits for a first result, so the line closes in the middle of a stream and not during
        // its start.
        QTRY_VERIFY(ui()->redMeanValue->text() != QLatin1String("0"));
        simulator->stop();
        // Fills the port into the expected text; the row could not know it, as the simulator did
        // not exist when the table was made.
        boxes = boxes.arg(simulator->devicePath());
    }
    // Up to 15 seconds instead of Qt Test's usual 5 for the failure to be noticed. The box is
    // waited for separately, as it need not be there when the state changes.
    QTRY_COMPARE_WITH_TIMEOUT(guiState(), QStringLiteral("Ready "), 15000);
    QTRY_COMPARE(answers->describe(), boxes);
    QCOMPARE(int(window->getType), 0);
    stopButtonsAllDisabled();
    QVERIFY(window->needToRescaleGetMean && window->needToRescaleGetHistogram);
    if (how == QLatin1String("poll")) {
        // The one packet that came was shown.
        QCOMPARE(shownStatistics(), statisticsText(expectedStatistics()));
    }
    // Stop finds nothing to stop; the interface is free.
    answers->clear();
    // The failure has disabled the button and click() would do nothing, so it is enabled by hand
    // to reach the code behind it.
    ui()->GMStopPushButton->setEnabled(true);
    ui()->GMStopPushButton->click();
    QCOMPARE(answers->describe(), QString());
    // Taking the lock shows that the broken stream released it; it is given back at once for
    // cleanup and the next test.
    QVERIFY(TarlinkMutex.tryLock());
    TarlinkMutex.unlock();
}

void TrackingTest::pollMode_data()
{
    QTest::addColumn<bool>("line");
    QTest::newRow("plain") << false;
    QTest::newRow("with line mode") << true;
}

// In poll mode the camera sends one packet and stops. Here the window knows about it, as setModes
// tells both sides, so the end is no error; in streamFails the same camera behaviour brings up a
// box.
void TrackingTest::pollMode()
{
    QFETCH(bool, line);
    connectToSimulator();
    holdRedBall();
    setModes(true, line, false);
    ui()->TCStartPushButton->click();
    // The stream ends by itself after one packet; its Stop button never came on.
    QVERIFY(!ui()->TCStopPushButton->isEnabled());
    QTRY_COMPARE(guiState(), QStringLiteral("Ready "));
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(shownTracking(), trackingText(expectedTracking()));
    QCOMPARE(int(window->getType), 0);
    // The kind of packet read last: 3 is the tracking packet, 0 the bitmap that follows it in line
    // mode. With line mode on, the stream may not end before that bitmap is in, or its bytes would
    // be left on the line.
    QCOMPARE(int(window->dataPacket), line ? 0 : 3);
    stopButtonsAllDisabled();
    QVERIFY(!cameraStreams());
}

void TrackingTest::trackWindowShowsTheCamerasBounds_data()
{
    // Three ways for Track Window to end: by its Stop button, by itself after one packet, and as
    // part of the live view. Each must bring the camera's bounds into the controls.
    QTest::addColumn<QString>("how");
    QTest::newRow("stream, stopped") << "stream";
    QTest::newRow("poll mode") << "poll";
    QTest::newRow("live view") << "live";
}

// Track Window makes the camera take bounds around the window's colour: once it ends, the
// bounds controls show them in place of the taught ones, latched as the camera's.
void TrackingTest::trackWindowShowsTheCamerasBounds()
{
    QFETCH(QString, how);
    connectToSimulator();
    holdRedBall();
    Ui_MainWindow* u = ui();
    // Minimum and maximum of red, then green, then blue. The lists taught, expected, shown and
    // latched below all rely on this order.
    const std::array<QSpinBox*, 6> boxes{u->redMinSpinBox,   u->redMaxSpinBox,  u->greenMinSpinBox,
                                         u->greenMaxSpinBox, u->blueMinSpinBox, u->blueMaxSpinBox};
    // The same numbers as RedBall, so applying them leaves the camera's bounds as holdRedBall set
    // them.
    const QList<int> taught{150, 255, 0, 110, 0, 110};
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setValue(taught[qsizetype(i)]);
    u->tpApplyPushButton->click();
    QCOMPARE(window->latchedRedMinValue, 150);
    u->TWRedRangeSpinBox->setValue(20);
    u->TWGreenRangeSpinBox->setValue(40);
    u->TWBlueRangeSpinBox->setValue(60);

    if (how == QLatin1String("live")) {
        window->liveView->setTracking(LiveView::Tracking::Window);
        // The live view runs until stopped: a look every few milliseconds stops it.
        QTimer looker;
        // Has to be running before the action is triggered: trigger() does not return until the
        // live view has stopped, and the timer is what stops it from within.
        QObject::connect(&looker, &QTimer::timeout, [this] {
            if (window->liveView->framesShown() >= 2)
                window->liveView->stop();
        });
        looker.start(5);
        window->liveView->action()->trigger();
    } else {
        setModes(how == QLatin1String("poll"), false, false);
        u->TWStartPushButton->click();
        // Poll mode needs no Stop, as the stream ends after its packet.
        if (how == QLatin1String("stream")) {
            QVERIFY(cameraStreams());
            QTest::qWait(100);
            u->TWStopPushButton->click();
        }
    }
    QTRY_COMPARE(guiState(), QStringLiteral("Ready "));
    QCOMPARE(answers->describe(), QString());
    const sim::Bounds held = simulator->withCamera([](sim::Camera& c) { return c.tracking().bounds; });
    const QList<int> expected{held.min[0], held.max[0], held.min[1], held.max[1], held.min[2], held.max[2]};
    // Had the camera kept the taught bounds, controls that were never updated would pass the
    // comparisons below.
    QVERIFY2(expected != taught, "the camera took bounds of its own");
    QList<int> shown, latched;
    for (QSpinBox* box : boxes)
        shown.append(box->value());
    // The latched values are checked besides the boxes: with the boxes alone changed, the window
    // would still take the old bounds for the camera's.
    latched = {window->latchedRedMinValue,   window->latchedRedMaxValue,  window->latchedGreenMinValue,
               window->latchedGreenMaxValue, window->latchedBlueMinValue, window->latchedBlueMaxValue};
    QCOMPARE(shown, expected);
    QCOMPARE(latched, expected);
    // The Colour Bounds editor follows the controls.
    QCOMPARE(window->colourBounds->bounds(),
             (ColourBounds::Bounds{expected[0], expected[1], expected[2], expected[3], expected[4], expected[5]}));
}

// Line mode sends a bitmap along with each tracking packet. The test compares the bytes received
// with the camera's mask, then the picture with those bytes, so a failure tells whether reading or
// drawing went wrong.
void TrackingTest::lineModeDrawsBitmapAndResult()
{
    connectToSimulator();
    holdRedBall();
    setModes(false, true, false);
    ui()->TCStartPushButton->click();
    const sim::TrackingResult expected = expectedTracking();
    const QByteArray bitmap = simulator->withCamera([](sim::Camera& c) {
        const sim::TrackingImage image(c.capture(), c.tracking().ycbcr);
        return sim::TrackingMask(image, c.tracking()).bitmap();
    });
    QTRY_COMPARE(shownTracking(), trackingText(expected));
    QTRY_VERIFY(!window->TPixmap->pixmap().isNull());
    ui()->TCStopPushButton->click();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(guiState(), QStringLiteral("Ready "));
    // The stop waited for the bitmap after the last tracking packet.
    QCOMPARE(int(window->dataPacket), 0);
    // 600 bytes: 60 rows of 80 bits, 10 bytes to a row.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(window->imageData.pixels), 600), bitmap);

    const QImage picture = window->TPixmap->pixmap().toImage();
    QCOMPARE(picture.size(), QSize(160, 120));
    int blue = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            // The leftmost cell is the highest bit of its byte. For x = 13, y = 2 the byte is 2 *
            // 10 + 13 / 8 = 21 and the mask 0x80 >> 5 = 0x04.
            const bool set = bitmap.at(y * 10 + x / 8) & (0x80 >> (x % 8));
            // Each cell covers 2 x 2 pixels of the picture, and its lower right one is looked at:
            // cell (13, 2) is read at (27, 5).
            const QColor colour = picture.pixelColor(2 * x + 1, 2 * y + 1);
            // Box and centroid are drawn over the bitmap.
            if (colour == QColor(Qt::red) || colour == QColor(Qt::white))
                continue;
            QCOMPARE(colour, set ? QColor(Qt::blue) : QColor(Qt::black));
            blue += set;
        }
    }
    // With an empty mask the loop would pass on an all black picture; this makes sure that set
    // cells were really seen.
    QVERIFY(blue > 10);
    QCOMPARE(picture.pixelColor(expected.x1, expected.y1), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(expected.x2, expected.y2), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(expected.mx, expected.my), QColor(Qt::white));
}

void TrackingTest::switchingMode_data()
{
    // Whether the packets of this stream alternate between two kinds. Switching mode does so for
    // tracking and mean, while a histogram stream keeps to its own kind.
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("alternates");
    QTest::newRow("track color") << "TCStartPushButton" << true;
    QTest::newRow("mean") << "GMStartPushButton" << true;
    QTest::newRow("histogram") << "GHStartPushButton" << false;
}

// Records which kind of packet the window gets ready to read, fetch by fetch. A wrong turn in the
// sequence would make it read one kind of packet as the other.
void TrackingTest::switchingMode()
{
    QFETCH(QString, start);
    QFETCH(bool, alternates);
    connectToSimulator();
    holdRedBall();
    setModes(false, false, true);
    QList<int> kinds;
    // Connected before the start, so the very first fetch is in the list. dataPacket is read as
    // the fetch begins and holds the kind it is about to read.
    connect(&window->streamFutureWatcher, &QFutureWatcher<int>::started, this,
            [this, &kinds] { kinds.append(window->dataPacket); });
    button(start)->click();
    QTRY_VERIFY(kinds.size() >= 6);
    window->idleCamera();
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(guiState(), QStringLiteral("Ready "));
    QList<int> expected;
    const int first = start == QLatin1String("TCStartPushButton") ? 3 : start == QLatin1String("GMStartPushButton") ? 2 : 1;
    // 5 - first turns 3 into 2 and 2 into 3, so Track Color expects 3 2 3 2 and the mean 2 3 2 3,
    // while a histogram stays at 1. The list is as long as kinds, which may have grown past six
    // before the stream was stopped.
    for (int i = 0; i < kinds.size(); ++i)
        expected.append(alternates && i % 2 ? 5 - first : first); // TYPE_T 3 <-> TYPE_S 2
    QCOMPARE(kinds, expected);
    if (alternates) {
        // Both kinds of packet came from one stream, so both groups of labels must be filled,
        // whichever button started it.
        QCOMPARE(shownTracking(), trackingText(expectedTracking()));
        QCOMPARE(shownStatistics(), statisticsText(expectedStatistics()));
    }
}

void TrackingTest::closeWhileStreaming()
{
    connectToSimulator();
    ui()->GHStartPushButton->click();
    QCOMPARE(guiState(), QStringLiteral("Busy "));
    // Asked first; then no box of the stream's own.
    answers->answerNextQuestion(QMessageBox::Yes);
    window->close();
    // Waited for, as the window may still be ending the stream when close() returns.
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(answers->describe(), QStringLiteral("Quit: A stream is running. Quit Tarsic4GUI?"));
    // Destroys the window here rather than in cleanup, so that taking it down after a stream is
    // part of this test.
    window.reset();
}

void TrackingTest::lastResultsStayAfterDisconnect_data()
{
    QTest::addColumn<bool>("lost"); // the camera lost, else End pressed
    QTest::newRow("End") << false;
    QTest::newRow("camera lost") << true;
}

// What the last stream showed stays to be read once the camera is gone; a new connection
// starts afresh.
void TrackingTest::lastResultsStayAfterDisconnect()
{
    QFETCH(bool, lost);
    connectToSimulator();
    // Track Color with switching mode fills the tracking labels, the picture and the statistics
    // plot, so one stream is enough for everything compared below.
    setModes(false, false, true); // switching: tracking and statistics from one stream
    button("TCStartPushButton")->click();
    QTRY_VERIFY(ui()->pixelsValue->text() != QLatin1String("0") && ui()->redMeanValue->text() != QLatin1String("0"));
    // The stream is stopped before the texts are read. A packet arriving later could otherwise
    // change the labels, and the comparison after the disconnect would fail for no good reason.
    window->idleCamera();
    const QString tracking = shownTracking();
    const QString statistics = shownStatistics();
    if (lost) {
        simulator->stop();
        // The window notices a lost line some time later, hence the wait; End has disconnected by
        // the time trigger() returns.
        QTRY_COMPARE(state(), QStringLiteral("Disconnected "));
    } else {
        ui()->actionEnd->trigger();
        QCOMPARE(state(), QStringLiteral("Disconnected "));
    }
    QCOMPARE(shownTracking(), tracking);
    QCOMPARE(shownStatistics(), statistics);
    QVERIFY(!window->TPixmap->pixmap().isNull());
    QCOMPARE(window->RPlot->dataCount(), 1);
    // The simulator has been stopped in this row, so there is no camera to connect to again.
    if (lost)
        return;
    answers->clear();
    // Answers the choice of camera that Begin asks for with the first in the list.
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    // Connecting clears what disconnecting kept: labels back to zeros, no picture, no box in the
    // plot.
    QCOMPARE(shownTracking(), QStringLiteral("0 0 0 0 0 0 0 0"));
    QVERIFY(window->TPixmap->pixmap().isNull());
    QCOMPARE(window->RPlot->dataCount(), 0);
}

// The picture drawn from packets the test makes up.
void TrackingTest::trackingPicture_data()
{
    QTest::addColumn<bool>("line");
    QTest::addColumn<int>("fill"); // every byte of the bitmap
    QTest::addColumn<int>("pixels");
    QTest::newRow("lost") << false << 0 << 0;
    QTest::newRow("lost over the bitmap") << true << 0x81 << 0;
    QTest::newRow("result over an empty bitmap") << true << 0 << 50;
    QTest::newRow("every bit set") << true << 0xff << 50;
}

// Counts the picture's colours pixel by pixel. Blue is the bitmap, red the box, white the
// centroid, and green the text shown in place of a result when no pixels were tracked.
void TrackingTest::trackingPicture()
{
    QFETCH(bool, line);
    QFETCH(int, fill);
    QFETCH(int, pixels);
    makeWindow({});
    window->latchedLMState = line;
    std::memset(window->imageData.pixels, fill, sizeof window->imageData.pixels);
    // Centroid (30, 40), corners (10, 20) and (100, 90), pixels, confidence. The centroid lies
    // inside the box and off its outline, so the two never cover the same pixel.
    window->trackingData = {30, 40, 10, 20, 100, 90, pixels, 200};
    // Set by hand, as no packet arrives here. drawTrackingPicture draws the result while this is
    // set and clears it afterwards, so a result is drawn once.
    window->trackingResultWaits = true;
    window->drawTrackingPicture();
    QVERIFY(!window->trackingResultWaits);
    const QImage picture = window->TPixmap->pixmap().toImage();
    QCOMPARE(picture.size(), QSize(160, 120));
    QCOMPARE(window->FTView->sceneRect(), QRectF(0, 0, 160, 120));

    int green = 0, blue = 0, other = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c == QColor(Qt::green)) {
                ++green;
                // The text sits in the middle.
                QVERIFY(qAbs(x - 80) < 70 && qAbs(y - 60) < 40);
            } else if (c == QColor(Qt::blue)) {
                ++blue;
            } else if (c != QColor(Qt::black) && c != QColor(Qt::red) && c != QColor(Qt::white)) {
                // A smoothed edge would bring in shades between the plain colours, and each such
                // pixel would count here.
                ++other; // the lost text is not smoothed
            }
        }
    }
    QCOMPARE(other, 0);
    QCOMPARE(green > 0, pixels == 0);
    // Every pixel is accounted for. The outline has two rows of 91 and two columns of 69, the
    // corners belonging to the rows: 182 + 138 = 320. With the centroid that is 321, which leaves
    // 19200 - 321 = 18879 blue.
    if (fill == 0xff)
        QCOMPARE(blue + (100 - 10 + 1) * 2 + (90 - 20 - 1) * 2 + 1, 160 * 120);
    if (fill == 0x81) // bits 0 and 7 of every byte: columns 0-1 and 14-15 of each 16
        QCOMPARE(picture.pixelColor(1, 0), QColor(Qt::blue));
    if (fill == 0)
        QCOMPARE(blue, 0);
    if (pixels) {
        // The outline runs through both corners; the centroid is one white point.
        QCOMPARE(picture.pixelColor(10, 20), QColor(Qt::red));
        QCOMPARE(picture.pixelColor(100, 90), QColor(Qt::red));
        // A point halfway along the top edge, so that two marked corners without a line between
        // them would not pass.
        QCOMPARE(picture.pixelColor(55, 20), QColor(Qt::red));
        QCOMPARE(picture.pixelColor(30, 40), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(31, 40), fill == 0xff ? QColor(Qt::blue) : QColor(Qt::black));
    }
    // Nothing waits: the next picture shows the bitmap only.
    window->drawTrackingPicture();
    const QImage next = window->TPixmap->pixmap().toImage();
    // The corner shows the bitmap again. With 0x81, x = 10 falls in cell 5 of its byte, whose mask
    // 0x80 >> 5 = 0x04 is not set, so black is right there too.
    QCOMPARE(next.pixelColor(10, 20), fill == 0xff ? QColor(Qt::blue) : QColor(Qt::black));
}

void TrackingTest::statisticsBoxes_data()
{
    QTest::addColumn<int>("mean");
    QTest::addColumn<int>("deviation");
    QTest::addColumn<QList<double>>("box"); // minimum, lower quartile, upper quartile, maximum
    QTest::newRow("deviation 0: a line at the mean") << 100 << 0 << QList<double>{100, 100, 100, 100};
    // The quartiles lie 0.674 deviations from the mean and the whisker ends 1.645. Below the mean
    // that gives 250 - 6.74 = 243.26 and 250 - 16.45 = 233.55; above it 256.74 and 266.45 are both
    // cut to 255.
    QTest::newRow("cut at 255") << 250 << 10 << QList<double>{233.55, 243.26, 255, 255};
    // The same at the other end: 5 - 6.74 and 5 - 16.45 are negative and become 0, while 11.74 and
    // 21.45 stay as they are.
    QTest::newRow("cut at 0") << 5 << 10 << QList<double>{0, 0, 11.74, 21.45};
}

void TrackingTest::statisticsBackgroundFollowsTheConnection()
{
    // Connected while the Statistics View, drawn once already, is behind the Viewing tab: shown
    // again, it is drawn as connected.
    startSimulator();
    makeWindow({{QStringLiteral("Simulated camera"), simulator->devicePath()}});
    QCustomPlot* plot = ui()->colorStatisticsView;
    ui()->tabWidget->setCurrentWidget(ui()->Tracking);
    // The plot has to be painted once while disconnected, before it is hidden. Otherwise its first
    // painting would come after the connection, and a stale background could not show up.
    QTRY_VERIFY(plot->isVisible());
    QCoreApplication::processEvents();
    ui()->tabWidget->setCurrentWidget(ui()->Viewing);
    QVERIFY(!plot->isVisible());
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    ui()->tabWidget->setCurrentWidget(ui()->Tracking);
    QVERIFY(plot->isVisible());
    const QPoint middle = plot->axisRect()->rect().center();
    const QColor active = QApplication::palette().color(QPalette::Active, QPalette::Base);
    // Were the two colours the same in this palette, the pixel below could not tell connected from
    // disconnected.
    QVERIFY(active != QApplication::palette().color(QPalette::Disabled, QPalette::Base));
    // No stream has run, so no data covers the middle of the plot and its background can be read
    // there.
    QCOMPARE(plot->grab().toImage().pixelColor(middle), active);
}

void TrackingTest::statisticsBoxes()
{
    QFETCH(int, mean);
    QFETCH(int, deviation);
    QFETCH(QList<double>, box);
    makeWindow({});
    // Three means, three medians, three modes, three deviations, each in the order red, green,
    // blue. Red is thus mean, 90, 93 and deviation, which are the values looked for below.
    window->statisticsData = {mean, 60, 70, 90, 61, 71, 93, 62, 72, deviation, 3, 4};
    window->showStatistics();
    QCustomPlot* plot = ui()->colorStatisticsView;
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Channels"));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Value"));
    QVERIFY(!plot->interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(!plot->interactions().testFlag(QCP::iRangeZoom));
    QVERIFY(plot->yAxis->grid()->visible() && plot->yAxis->grid()->subGridVisible());
    // Showing one kind of data clears its own flag and leaves the other kind's set, so a change
    // from boxes to bars or back sets up axes and labels again.
    QVERIFY(!window->needToRescaleGetMean && window->needToRescaleGetHistogram);
    QCOMPARE(tickLabels(plot->xAxis), (QStringList{"Red Box", "Green Box", "Blue Box"}));
    const QCPStatisticalBoxData red = *window->RPlot->data()->at(0);
    QCOMPARE(red.key, 0.0);
    // Compared in whole hundredths, as the table is rounded to two decimals.
    QCOMPARE(qRound(red.minimum * 100), qRound(box[0] * 100));
    QCOMPARE(qRound(red.lowerQuartile * 100), qRound(box[1] * 100));
    QCOMPARE(red.median, 90.0);
    QCOMPARE(qRound(red.upperQuartile * 100), qRound(box[2] * 100));
    QCOMPARE(qRound(red.maximum * 100), qRound(box[3] * 100));
    // The mode is drawn as the box's outlier point.
    QCOMPARE(red.outliers, QVector<double>{93});
    QCOMPARE(window->BPlot->data()->at(0)->key, 2.0);
    // The axes only grow, and leave room all round: no box, whisker or mode touches the frame.
    const QCPRange range = plot->yAxis->range();
    // At least 4 units of room. The mode counts as well: with mean 5 the whisker ends at 21.45,
    // and the 93 has to fit all the same.
    QVERIFY2(range.lower <= box[0] - 4 && range.upper >= box[3] + 4 && range.upper >= 93 + 4,
             qPrintable(QStringLiteral("%1 %2").arg(range.lower).arg(range.upper)));
    const double halfBox = window->RPlot->width() / 2;
    // The boxes stand at 0, 1 and 2, so the outer two reach half a width beyond 0 and 2, and a
    // little more than that has to be visible.
    QVERIFY(plot->xAxis->range().lower < -halfBox - 0.2 && plot->xAxis->range().upper > 2 + halfBox + 0.2);
    // A packet within those values (no spread) leaves them as they were.
    window->statisticsData = {mean, 60, 70, 90, 61, 71, 93, 62, 72, 0, 0, 0};
    window->showStatistics();
    QCOMPARE(plot->yAxis->range(), range);
    QCOMPARE(window->RPlot->dataCount(), 1);
}

void TrackingTest::histogramBars_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("bins");
    // 100 percent divided by the number of bins: 16 bins give 6.25, 32 give 3.125.
    QTest::addColumn<double>("upper");
    // A bin spans 256 / count values, so with 16 bins the first is 0 to 15 and the last 240 to
    // 255.
    QTest::addColumn<QStringList>("someLabels"); // first and last
    QTest::addColumn<int>("labelCount");
    QTest::addColumn<QColor>("pen");
    // Percent: the left axis starts at an even share of the pixels. The ticker has a label for
    // every bin and shows as many as fit (tst_smallscreen).
    QTest::newRow("1 bin") << 0 << 0 << 100.0 << QStringList{"0 to 255", "0 to 255"} << 1 << QColor(Qt::darkRed);
    QTest::newRow("4 bins") << 1 << 2 << 25.0 << QStringList{"0 to 63", "192 to 255"} << 4 << QColor(Qt::darkGreen);
    QTest::newRow("16 bins") << 0 << 4 << 6.25 << QStringList{"0 to 15", "240 to 255"} << 16 << QColor(Qt::darkRed);
    QTest::newRow("32 bins") << 1 << 5 << 3.125 << QStringList{"0 to 7", "248 to 255"} << 32 << QColor(Qt::darkGreen);
    QTest::newRow("64 bins") << 2 << 6 << 1.5625 << QStringList{"0 to 3", "252 to 255"} << 64 << QColor(Qt::darkBlue);
}

void TrackingTest::histogramBars()
{
    QFETCH(int, channel);
    QFETCH(int, bins);
    QFETCH(double, upper);
    QFETCH(QStringList, someLabels);
    QFETCH(int, labelCount);
    QFETCH(QColor, pen);
    makeWindow({});
    // Normally latched when a histogram is started. Without a camera they are set here, and
    // showHistogram takes bin count, labels and colour from them.
    window->latchedChannel = channel;
    window->latchedBins = bins;
    const int count = 1 << bins;
    // Points into the window's own buffer, so writing through it stands in for a packet: the next
    // showHistogram draws what is written here.
    uint8_t* values = const_cast<uint8_t*>(window->histogramBins());
    for (int i = 0; i < count; ++i)
        values[i] = 0;
    window->showHistogram();
    QCustomPlot* plot = ui()->colorStatisticsView;
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Bins"));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Percentage"));
    QCOMPARE(plot->yAxis->range().lower, 0.0);
    // All bins are zero, so nothing has pushed the axis up yet and its starting height can be
    // seen.
    QCOMPARE(plot->yAxis->range().upper, upper);
    const QStringList labels = tickLabels(plot->xAxis);
    QCOMPARE(labels.size(), labelCount);
    QCOMPARE((QStringList{labels.first(), labels.last()}), someLabels);
    QCOMPARE(plot->xAxis->tickLabelRotation(), 0.0);
    QCOMPARE(window->HPlot->pen().color(), pen);
    QCOMPARE(window->HPlot->dataCount(), count);
    QVERIFY(window->needToRescaleGetMean && !window->needToRescaleGetHistogram);

    // A full bin is 100 percent; the left axis grows to it and does not shrink afterwards.
    values[count - 1] = 255;
    window->showHistogram();
    QCOMPARE(window->HPlot->data()->at(count - 1)->value, 100.0);
    QVERIFY(plot->yAxis->range().upper >= 100.0);
    // Every bin, labelled on the axis or not, tells its range and value on hover.
    plot->resize(800, 400); // the window is not shown, so the plot is laid out by hand
    plot->setViewport(plot->rect());
    plot->replot();
    // Asks for the tip 2 pixels above the bottom of the plot, where a bin of 0 percent, which has
    // no height, must answer just as a full one does.
    const auto tipOver = [&](int bin) {
        const double y = plot->axisRect()->bottom() - 2;
        return window->histogramTips->tipAt(QPointF(plot->xAxis->coordToPixel(bin), y));
    };
    // The lower end of the last bin: 256 - 256 / 64 = 252 for 64 bins, and 0 for a single one.
    QCOMPARE(tipOver(count - 1), QStringLiteral("%1 to 255: 100.0 %").arg(256 - 256 / count));
    // The second bin, which a one bin histogram does not have. With 4 bins it reads 64 to 127.
    if (count > 1)
        QCOMPARE(tipOver(1), QStringLiteral("%1 to %2: 0.0 %").arg(256 / count).arg(2 * 256 / count - 1));
    // Beyond the last bin there is nothing to tell, so the text is empty.
    QCOMPARE(tipOver(count + 3), QString());
    values[count - 1] = 0;
    window->showHistogram();
    // The full bin is gone, yet the axis keeps its height; shrinking would make the plot jump from
    // packet to packet.
    QVERIFY(plot->yAxis->range().upper >= 100.0);
    // A statistics packet next sets the plot up for boxes and drops the bars.
    window->statisticsData = {};
    window->showStatistics();
    QCOMPARE(window->HPlot->dataCount(), 0);
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Channels"));
}

// Provides main() with a QApplication, which the widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TrackingTest)
#include "tst_tracking.moc"
