// Long calls in the window against the simulated camera: the progress of a paced frame and
// its columns filling in, Stop in the middle of a frame and of a stream, a camera whose line
// goes away during a stream, a frame and status polling, and the actions' shortcuts.
#include "calls/linedrain.h"
#include "connection/portdialog.h"
#include "windowfixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGroupBox>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class CallsTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void frameProgress();
    void stopFrameThenSendBitmap();
    void stopThenDrainWhileIdle_data();
    void stopThenDrainWhileIdle();
    void escapeStopsStream();
    void stopOnlyWhileACallRuns();
    void lostLine_data();
    void lostLine();
    void shortcuts_data();
    void shortcuts();

private:
    // A paced camera behind a link of a fixed name, as a USB adapter keeps its name when it
    // is plugged in again, and the window connected to it.
    void connectPaced()
    {
        startCamera();
        makeWindow({{QStringLiteral("Simulated camera"), cameraLink()}});
        answers->chooseItem(0);
        window->ui->actionBegin->trigger();
        QCOMPARE(state(), QStringLiteral("Connected "));
        answers->clear();
    }
    void startCamera()
    {
        sim::PtySimulator::Options options;
        options.paced = true;
        options.linkPath = cameraLink();
        simulator = std::make_unique<sim::PtySimulator>(options);
        QString error;
        QVERIFY2(simulator->start(&error), qPrintable(error));
    }
    QString cameraLink() const { return links.filePath(QStringLiteral("camera")); }

    // Runs an action that waits in the window's loops, looking at the window every few
    // milliseconds meanwhile.
    void whileRunning(const std::function<void()>& action, const std::function<void()>& look)
    {
        QTimer looker;
        QObject::connect(&looker, &QTimer::timeout, look);
        looker.start(5);
        action();
        looker.stop();
    }
    // A 320 x 240 frame, stopped with Esc once ten columns are in.
    void stopFrameEarly()
    {
        bool stopEnabled = false;
        int columnsAtStop = -1;
        whileRunning([&] { sendFrame(1, 1); },
                     [&] {
                         if (columnsAtStop < 0 && window->progressiveFrame.columnsShown() >= 10) {
                             stopEnabled = ui()->actionStop->isEnabled();
                             columnsAtStop = window->progressiveFrame.columnsShown();
                             QTest::keyClick(window.get(), Qt::Key_Escape);
                         }
                     });
        QVERIFY(stopEnabled);
        QVERIFY(columnsAtStop >= 10);
        QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
    }
    // Send Bitmap, and the texts its progress showed; the bitmap arrived without a box.
    QStringList sendBitmap()
    {
        QStringList texts;
        whileRunning([&] { ui()->actionSend_Bitmap->trigger(); },
                     [&] {
                         const QString text = window->callProgress->text();
                         if (!text.isEmpty() && !texts.contains(text))
                             texts.append(text);
                     });
        [&] {
            QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
            QVERIFY(!window->SBPixmap->pixmap().isNull());
        }();
        return texts;
    }
    void sendFrame(int hIndex, int vIndex)
    {
        ui()->sfHResComboBox->setCurrentIndex(hIndex);
        ui()->sfVResComboBox->setCurrentIndex(vIndex);
        ui()->actionSend_Frame->trigger();
    }
    // The frame layer as it paints itself now, filling or not.
    QImage frameShown() const
    {
        const QSize size = window->SFPixmap->pixmap().size();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        painter.translate(-window->SFPixmap->offset());
        QStyleOptionGraphicsItem option;
        option.exposedRect = window->SFPixmap->boundingRect();
        window->SFPixmap->paint(&painter, &option, nullptr);
        return image;
    }
    static bool columnIsBlack(const QImage& image, int x)
    {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
        }
        return true;
    }

    QTemporaryDir links;
};

// The bar and its text while a paced frame arrives, the columns filling in from the left at
// the frame's final size, and nothing left of either afterwards.
void CallsTest::frameProgress()
{
    connectPaced();
    simulator->withCamera([](sim::Camera& c) { c.holdScene(60000); });
    QStringList texts;
    QImage partial;
    int partialColumns = 0;
    whileRunning([&] { sendFrame(2, 2); },
                 [&] {
                     const QString text = window->callProgress->text();
                     if (window->callProgress->isShown() && !text.isEmpty() && texts.value(texts.size() - 1) != text)
                         texts.append(text);
                     const int shown = window->progressiveFrame.columnsShown();
                     if (partial.isNull() && shown > 8 && shown < 150) {
                         partialColumns = shown;
                         partial = frameShown();
                     }
                 });
    QVERIFY(answers->seen().isEmpty());
    QVERIFY(!texts.isEmpty());
    static const QRegularExpression form(QStringLiteral("^Send Frame: (\\d+) of 160 columns(, \\d+ s left)?$"));
    int last = -1;
    for (const QString& text : std::as_const(texts)) {
        const QRegularExpressionMatch match = form.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const int columns = match.captured(1).toInt();
        QVERIFY2(columns >= last, qPrintable(texts.join(QLatin1Char('\n'))));
        last = columns;
    }
    QVERIFY2(texts.first().endsWith(QLatin1String(" s left")), qPrintable(texts.first()));

    QVERIFY(!partial.isNull());
    QCOMPARE(partial.size(), QSize(160, 120));
    const QImage complete = frameShown();
    QCOMPARE(complete.size(), QSize(160, 120));
    for (int x = 0; x < partialColumns; ++x)
        QCOMPARE(partial.copy(x, 0, 1, 120), complete.copy(x, 0, 1, 120));
    QVERIFY(columnIsBlack(partial, 159));
    QVERIFY(!columnIsBlack(complete, 159));

    QVERIFY(!window->callProgress->isShown());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QVERIFY(!ui()->actionStop->isEnabled());
}

// Stop cuts a paced frame short without a box, keeps the columns that came, and the next
// camera action works, after waiting for the camera to finish sending.
void CallsTest::stopFrameThenSendBitmap()
{
    connectPaced();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    stopFrameEarly();
    QCOMPARE(window->callProgress->text(), QStringLiteral("Stopped"));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QCOMPARE(state(), QStringLiteral("Connected "));
    QVERIFY(!ui()->actionStop->isEnabled());
    const QImage kept = frameShown();
    QCOMPARE(kept.size(), QSize(320, 240));
    QVERIFY(!columnIsBlack(kept, 0));
    QVERIFY(columnIsBlack(kept, 319));

    const QStringList texts = sendBitmap();
    QVERIFY2(!texts.filter(QStringLiteral("Waiting for the camera to finish sending")).isEmpty(),
             qPrintable(texts.join(QLatin1Char('\n'))));
}

void CallsTest::stopThenDrainWhileIdle_data()
{
    QTest::addColumn<bool>("actMeanwhile");
    QTest::newRow("left idle") << false;
    QTest::newRow("an action meanwhile") << true;
}

// After Stop the rest of the frame is taken off the line while the window is idle, the status
// bar saying so, and the next action does not wait for it; an action started meanwhile takes
// the rest itself.
void CallsTest::stopThenDrainWhileIdle()
{
    QFETCH(bool, actMeanwhile);
    connectPaced();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    stopFrameEarly();
    QTRY_COMPARE(window->statusBar()->currentMessage(), LineDrain::drainingMessage());
    QVERIFY(window->lineDrain->isRunning());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    if (!actMeanwhile) {
        QTRY_VERIFY_WITH_TIMEOUT(!window->lineDrain->isRunning(), 60000);
        QVERIFY(!Tarsic.isDrainPending());
        QCOMPARE(window->statusBar()->currentMessage(), QString());
    }
    const QStringList texts = sendBitmap();
    QCOMPARE(texts.filter(QStringLiteral("Waiting for the camera to finish sending")).isEmpty(), !actMeanwhile);
    QVERIFY(!window->lineDrain->isRunning());
    QVERIFY(!Tarsic.isDrainPending());
    QVERIFY(window->statusBar()->currentMessage() != LineDrain::drainingMessage());
}

void CallsTest::escapeStopsStream()
{
    connectToSimulator();
    ui()->TCStartPushButton->click();
    QVERIFY(ui()->TCStopPushButton->isEnabled());
    QTRY_VERIFY(ui()->pixelsValue->text() != QLatin1String("0"));
    QVERIFY(ui()->actionStop->isEnabled());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QVERIFY(!ui()->TCStopPushButton->isEnabled());
    QVERIFY(!ui()->actionStop->isEnabled());
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
}

// Stop is on while something on the camera can be stopped, and only then: not while the port
// dialog waits for a choice (Esc closes it, as it closes any dialog) nor under the box of a
// call that failed, but while Begin's call runs.
void CallsTest::stopOnlyWhileACallRuns()
{
    startSimulator();
    makeWindow({{QStringLiteral("Simulated camera"), simulator->devicePath()}});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    int stops = 0;
    connect(ui()->actionStop, &QAction::triggered, this, [&stops] { ++stops; });
    // What each modal window saw of Stop, and whether Stop was on while Begin ran.
    QStringList seen;
    QPointer<QWidget> lastModal;
    bool onWhileBeginRuns = false;
    QTimer looker;
    connect(&looker, &QTimer::timeout, this, [&] {
        if (window->GUIFuture.isRunning())
            onWhileBeginRuns = onWhileBeginRuns || ui()->actionStop->isEnabled();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == lastModal)
            return;
        lastModal = modal;
        seen.append(QStringLiteral("%1: Stop %2").arg(modal->windowTitle(),
                                                      ui()->actionStop->isEnabled() ? "on" : "off"));
        if (auto* dialog = qobject_cast<PortDialog*>(modal)) {
            if (seen.size() == 1) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                dialog->setCurrentRow(0);
                dialog->accept();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
        }
    });
    // This test answers the dialogs itself.
    answers->setInterval(3600000);
    looker.start(5);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Disconnected "));
    QCOMPARE(stops, 0);

    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    QVERIFY(onWhileBeginRuns);
    QVERIFY(!ui()->actionStop->isEnabled());

    simulator->injectFault(sim::Fault::Rejected, "SB");
    ui()->actionSend_Bitmap->trigger();
    looker.stop();
    QCOMPARE(seen, (QStringList{"Select a Serial Port: Stop off", "Select a Serial Port: Stop off",
                                "Send Bitmap Error: Stop off"}));
    QCOMPARE(stops, 0);
    QVERIFY(!ui()->actionStop->isEnabled());
}

void CallsTest::lostLine_data()
{
    QTest::addColumn<QString>("during");
    QTest::newRow("stream") << "stream";
    QTest::newRow("frame") << "frame";
    QTest::newRow("status polling") << "status polling";
    // Nothing runs and nothing is pressed: the window's look at the line notices by itself
    // (bench_window lost_line measures how soon).
    QTest::newRow("idle") << "idle";
}

// The camera's line closes: one box that names the port, the window disconnected, and Begin
// connects again once the camera is back.
void CallsTest::lostLine()
{
    QFETCH(QString, during);
    connectPaced();
    // The status bar while the box is up: no "Busy" beside "Disconnected".
    QString barWhenTold;
    answers->whenAsked([&] { barWhenTold = state() + guiState(); });
    const auto unplug = [this] { simulator->stop(); };
    if (during == QLatin1String("stream")) {
        ui()->TCStartPushButton->click();
        QTRY_VERIFY(ui()->pixelsValue->text() != QLatin1String("0"));
        unplug();
    } else if (during == QLatin1String("frame")) {
        whileRunning([&] { sendFrame(1, 1); },
                     [&] {
                         if (simulator->isRunning() && window->progressiveFrame.columnsShown() > 0)
                             unplug();
                     });
    } else if (during == QLatin1String("status polling")) {
        ui()->StatusCGroupBox->setChecked(true);
        Q_EMIT ui()->StatusCGroupBox->clicked(true);
        QTRY_VERIFY(ui()->panServoPositionValue->text() != QLatin1String("0"));
        unplug();
    } else {
        QTest::qWait(300);
        unplug();
    }
    verifyLostLineReported(cameraLink());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(barWhenTold, QStringLiteral("Disconnected Ready "));
    answers->whenAsked({});
    QVERIFY(!ui()->StatusCGroupBox->isChecked());
    if (during == QLatin1String("frame")) {
        // The columns that came stay on the screen, and the status bar says how far it got.
        const int columns = window->progressiveFrame.columnsShown();
        QVERIFY(columns > 0 && columns < 320);
        const QImage shown = window->SFPixmap->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(320, 240));
        QCOMPARE(shown.copy(0, 0, columns, 240), window->progressiveFrame.image().copy(0, 0, columns, 240).convertToFormat(shown.format()));
        const QString told = window->statusBar()->currentMessage();
        QVERIFY2(told.contains(QStringLiteral("after %1 of the picture's 320 columns").arg(columns)), qPrintable(told));
    }

    answers->clear();
    startCamera();
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(answers->describe(), QStringLiteral("Select a Serial Port: Available Ports"));
    QCOMPARE(state(), QStringLiteral("Connected "));
}

void CallsTest::shortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("toolTip");
    // Connected, Begin reads Reset.
    QTest::newRow("begin") << "actionBegin" << "Ctrl+B" << "Reset (Ctrl+B)";
    QTest::newRow("end") << "actionEnd" << "Ctrl+E" << "End (Ctrl+E)";
    QTest::newRow("send frame") << "actionSend_Frame" << "F5" << "Send Frame (F5)";
    QTest::newRow("send bitmap") << "actionSend_Bitmap" << "F6" << "Send Bitmap (F6)";
    QTest::newRow("stop") << "actionStop" << "Esc" << "Stop (Esc)";
    QTest::newRow("open") << "actionOpen" << "Ctrl+O" << "Open (Ctrl+O)";
    QTest::newRow("save frame") << "actionSave_Frame" << "Ctrl+S" << "Save Frame (Ctrl+S)";
    QTest::newRow("save bitmap") << "actionSave_Bitmap" << "Ctrl+Shift+S" << "Save Bitmap (Ctrl+Shift+S)";
    QTest::newRow("quit") << "actionExit" << "Ctrl+Q" << "Exit (Ctrl+Q)";
    QTest::newRow("manual") << "actionTarsic4_Documents" << "F1" << "Manual (F1)";
}

// Each action has its keys and its tool tip says them; the keys reach the action through the
// window (tried with Send Bitmap, which needs nothing else).
void CallsTest::shortcuts()
{
    QFETCH(QString, action);
    QFETCH(QString, keys);
    QFETCH(QString, toolTip);
    connectToSimulator();
    auto* found = window->findChild<QAction*>(action);
    QVERIFY(found);
    QCOMPARE(found->shortcut(), QKeySequence(keys));
    QCOMPARE(found->toolTip(), toolTip);

    if (action == QLatin1String("actionSend_Bitmap")) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keySequence(window.get(), QKeySequence(keys));
        QTRY_VERIFY(!window->SBPixmap->pixmap().isNull());
        QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
    }
}

QTEST_MAIN(CallsTest)
#include "tst_calls.moc"
