// The Serial Traffic dock and the diagnostic report: the dock on its own fed from another
// thread, and both in the window against the simulated camera. Finding the camera among ports.
#include "connection/camerafinder.h"
#include "connection/diagnosticreport.h"
#include "connection/portdialog.h"
#include "connection/trafficdock.h"
#include "windowfixture.h"

#include <QAction>
#include <QClipboard>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTextBlock>
#include <QToolButton>

#include <thread>

// Runs the traffic dock, the copied report and the port search as a user would, through buttons
// and actions looked up by object name. Lines handed to the dock's observer may not have been
// taken in when the call returns, so checks on them wait with the QTRY macros. The dock has two
// stores to keep apart: a short run of recent lines that grows even while hidden or paused, and
// the list on screen, which exists only once shown. Faults and dialog answers are set up before
// the action that meets them.
class TrafficDockTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    // Qt Test calls this after each test function, also when a check has failed. Tests that never
    // made a host pass through unharmed, as resetting an empty unique_ptr does nothing.
    void cleanup()
    {
        host.reset();
        cleanupFixture();
    }

    void capsItsLines();
    void hiddenKeepsOnlyRecentLines();
    void pauseHoldsLines();
    void restoredShown();
    void inTheWindow();
    void findsTheCamera();
    void findingAsksFirst();
    void portDialogFindsTheCamera();

private:
    // A dock in a window of its own; `shown` puts it on screen.
    TrafficDock* makeDock(bool shown)
    {
        // Replacing the host deletes the previous window and the dock in it, so a dock pointer
        // from an earlier call dangles from here on.
        host = std::make_unique<QMainWindow>();
        // The host owns the dock as its parent; callers get a plain pointer and must not delete
        // it.
        auto* dock = new TrafficDock(host.get());
        dock->addTo(host.get(), host->menuBar()->addMenu(QStringLiteral("View")));
        host->show();
        // Set explicitly after the window is shown, so the test does not depend on the visibility
        // the dock starts with.
        dock->setVisible(shown);
        return dock;
    }
    // Lines "#first" ... "#last - 1" from a thread of their own, as the camera's calls do.
    static void feed(TrafficDock* dock, int first, int last)
    {
        const TrafficObserver observer = dock->observer();
        // Capturing by reference is sound only because the thread is joined before observer, first
        // and last go out of scope.
        std::thread producer([&] {
            for (int i = first; i < last; ++i) {
                TrafficEvent event;
                event.time = std::chrono::steady_clock::now();
                event.direction = TrafficEvent::Direction::Received;
                event.kind = TrafficEvent::Kind::ReplyLine;
                event.text = "#" + std::to_string(i);
                observer(event);
            }
        });
        // After the join every event has been handed to the observer, in order, but the dock may
        // not show them yet. Destroying a thread that is still joinable would end the program.
        producer.join();
    }
    // Null until the dock has been shown for the first time. firstLine and lastLine use the result
    // unchecked, so call them only after that.
    static QPlainTextEdit* view(TrafficDock* dock) { return dock->findChild<QPlainTextEdit*>("trafficView"); }
    static QString firstLine(TrafficDock* dock) { return view(dock)->document()->firstBlock().text(); }
    static QString lastLine(TrafficDock* dock) { return view(dock)->document()->lastBlock().text(); }

    std::unique_ptr<QMainWindow> host;
};

void TrafficDockTest::capsItsLines()
{
    TrafficDock* dock = makeDock(true);
    feed(dock, 0, 3000);
    // Two batches make 6000 lines, more than the list holds, and the numbering runs on so that the
    // oldest line left tells how many were dropped.
    feed(dock, 3000, 6000);
    QTRY_VERIFY(lastLine(dock).endsWith(" < #5999"));
    // The bounds checked here fix the limit: from #1000 to #5999 are 5000 lines, the first 1000
    // having been dropped.
    QCOMPARE(view(dock)->blockCount(), TrafficDock::MaximumLines);
    QVERIFY2(firstLine(dock).endsWith(" < #1000"), qPrintable(firstLine(dock)));
    const QStringList recent = dock->recentLines();
    // The recent lines are capped separately: #5800 to #5999 are 200.
    QCOMPARE(recent.size(), TrafficDock::RecentLines);
    QVERIFY(recent.first().endsWith(" < #5800"));
    QVERIFY(recent.last().endsWith(" < #5999"));
}

void TrafficDockTest::hiddenKeepsOnlyRecentLines()
{
    TrafficDock* dock = makeDock(false);
    feed(dock, 0, 300);
    // Waits on recentLines and not on the list, which a hidden dock does not have. Of 300 lines
    // the last 200 stay, so #100 is the oldest.
    QTRY_COMPARE(dock->recentLines().size(), TrafficDock::RecentLines);
    QVERIFY(dock->recentLines().first().endsWith(" < #100"));
    // Nothing is drawn while it is hidden: its list is made when it is first shown.
    QVERIFY(!view(dock));

    // Shown, it says what it let go of, then the recent lines.
    dock->show();
    QTRY_VERIFY(lastLine(dock).endsWith(" < #299"));
    // One block more than the recent lines, for the notice on top: 300 fed less 200 kept gives the
    // 100 it reports.
    QCOMPARE(view(dock)->blockCount(), TrafficDock::RecentLines + 1);
    QCOMPARE(firstLine(dock), QStringLiteral("(lines left out while the list was hidden or paused: 100)"));
}

void TrafficDockTest::pauseHoldsLines()
{
    TrafficDock* dock = makeDock(true);
    feed(dock, 0, 10);
    QTRY_VERIFY(lastLine(dock).endsWith(" < #9"));
    dock->findChild<QToolButton*>("trafficPauseButton")->click();
    QVERIFY(dock->isPaused());
    feed(dock, 10, 20);
    // The recent lines still grow during a pause. Waiting for #19 here proves that the new lines
    // have arrived, so the unchanged list checked next is held back and not merely late.
    QTRY_VERIFY(dock->recentLines().last().endsWith(" < #19"));
    QVERIFY(lastLine(dock).endsWith(" < #9"));
    dock->findChild<QToolButton*>("trafficPauseButton")->click();
    QTRY_VERIFY(lastLine(dock).endsWith(" < #19"));
    // Exactly #0 to #19. The ten held lines were all still among the recent ones, so there is no
    // notice of lines left out.
    QCOMPARE(view(dock)->blockCount(), 20);

    dock->findChild<QToolButton*>("trafficCopyButton")->click();
    // Twenty lines joined by 19 line breaks: the copied text has none at its end.
    QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 19);
    dock->findChild<QToolButton*>("trafficClearButton")->click();
    QCOMPARE(view(dock)->toPlainText(), QString());
}

void TrafficDockTest::restoredShown()
{
    // A layout kept with the dock open brings it back open, list and all, as its window shows.
    QByteArray state;
    {
        makeDock(true);
        // The state has to be taken while the first window still exists, as the next assignment to
        // host destroys it.
        state = host->saveState();
    }
    host = std::make_unique<QMainWindow>();
    auto* dock = new TrafficDock(host.get());
    dock->addTo(host.get(), host->menuBar()->addMenu(QStringLiteral("View")));
    // restoreState places only docks the window already has, matching them by object name, so the
    // dock is added first. The window is still hidden here, and the dock has to appear along with
    // it.
    QVERIFY(host->restoreState(state));
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    QVERIFY(dock->isVisible());
    QVERIFY(view(dock) && view(dock)->isVisible());
    feed(dock, 0, 3);
    QTRY_VERIFY(lastLine(dock).endsWith(" < #2"));
}

void TrafficDockTest::inTheWindow()
{
    connectToSimulator(103);
    // The dock belongs to the window and was there, hidden, during connecting; that is how it can
    // show the conversation afterwards.
    auto* dock = window->findChild<TrafficDock*>();
    QVERIFY(dock);
    QVERIFY(!dock->isVisible());
    auto* toggle = window->findChild<QAction*>("actionSerial_Traffic");
    QVERIFY(toggle);
    QVERIFY(window->menuBar()->findChild<QMenu*>("menuView")->actions().contains(toggle));
    toggle->trigger();
    // Checked before view is used, because the list is made on this first showing.
    QVERIFY(dock->isVisible());
    // The connection's conversation is there: the reset sweeps at their rates, the banner.
    QTRY_VERIFY(view(dock)->toPlainText().contains(" 19200 < Tarsic4 v1.03"));
    // Control characters are written out as escapes, so the doubled backslashes here match a
    // literal \0 and \r in the list. The mark > stands before what was sent, < before what was
    // received.
    QVERIFY(view(dock)->toPlainText().contains("230400 > [reset] \\0\\0\\0\\rRS\\r"));

    // A command the camera rejects: the box's text goes into the report.
    simulator->injectFault(sim::Fault::Rejected, "SL");
    ui()->actionSleep_Lightly->trigger();
    QCOMPARE(answers->describe(), QStringLiteral("Sleep Lightly Error: The Tarsic4 rejected the command"));
    // The report is compared with recentLines below, so the camera's refusal must have reached the
    // dock before the report is made.
    QTRY_VERIFY(lastLine(dock).endsWith(" < :"));

    QGuiApplication::clipboard()->clear();
    window->findChild<QAction*>("actionCopy_Diagnostic_Report")->trigger();
    const QStringList report = QGuiApplication::clipboard()->text().split(u'\n');
    // Returns what follows "name: " on the first line that starts so. A missing field gives "<no
    // name>", which makes the failed comparison say which one it was.
    auto field = [&report](const QString& name) {
        for (const QString& line : report) {
            if (line.startsWith(name + QStringLiteral(": ")))
                return line.mid(name.size() + 2);
        }
        return QStringLiteral("<no %1>").arg(name);
    };
    QVERIFY(field("Program").startsWith("Tarsic4GUI "));
    QVERIFY(field("Qt").startsWith(QString::fromLatin1(qVersion())));
    QVERIFY(field("Port").startsWith(simulator->devicePath() + " ("));
    QCOMPARE(field("Camera firmware"), QStringLiteral("1.03"));
    QCOMPARE(field("Last error"), QStringLiteral("Sleep Lightly Error: The Tarsic4 rejected the command"));
    const qsizetype traffic = report.indexOf(QRegularExpression(QStringLiteral("^Serial traffic, the last lines \\(\\d+\\):$")));
    QVERIFY2(traffic > 0, qPrintable(report.join(u'\n')));
    // Takes off the heading and the empty last piece that split leaves after the closing line
    // break. With the heading at index 10 and 5 traffic lines there are 17 pieces, and 17 - 10 - 2
    // = 5.
    QCOMPARE(report.size() - traffic - 2, dock->recentLines().size());
    QVERIFY(report.at(report.size() - 2).endsWith(" < :"));
    QVERIFY(report.join(u'\n').contains(" > SL\\r"));

    // Not connected: no firmware.
    ui()->actionEnd->trigger();
    window->findChild<QAction*>("actionCopy_Diagnostic_Report")->trigger();
    // The line breaks on both sides require the whole line to match, with nothing after "not
    // connected".
    QVERIFY(QGuiApplication::clipboard()->text().contains("\nCamera firmware: not connected\n"));
}

void TrafficDockTest::findsTheCamera()
{
    startSimulator(103);
    silentPeer = std::make_unique<PtyPeer>();
    // Made silent before it starts, so that it cannot answer even the first probe.
    silentPeer->withScript([](ScriptedPeer& s) { s.setSilent(true); });
    QVERIFY(silentPeer->start());
    // The order matters: rows follow this list and ports are tried from the top. The last entry
    // has the same missing path as the first, so had it been tried it would read "Skipped" and not
    // "Not tried".
    const QList<CameraFinder::Port> ports = {
        {QStringLiteral("missing"), QStringLiteral("/dev/tarsic4-missing")},
        {QStringLiteral("Simulated camera"), simulator->devicePath()},
        {QStringLiteral("silent"), silentPeer->devicePath()},
        {QStringLiteral("never tried"), QStringLiteral("/dev/tarsic4-missing")},
    };
    CameraFinder finder(ports);
    finder.show();
    auto* results = finder.findChild<QTreeWidget*>("cameraFinderResults");
    auto result = [results](int row) { return results->topLevelItem(row)->text(1); };
    // One after the other; the silent port is being tried while the window goes on.
    QTRY_COMPARE_WITH_TIMEOUT(result(2), QStringLiteral("Probing..."), 30000);
    QCOMPARE(result(0), QStringLiteral("Skipped: cannot be opened (No such file or directory)"));
    QCOMPARE(result(1), QStringLiteral("Tarsic4, firmware 1.03"));
    QCOMPARE(result(3), QStringLiteral("Waiting"));
    // The camera found is chosen; Stop ends the probe in flight at once and tries no more.
    QCOMPARE(finder.chosenPort(), QStringLiteral("Simulated camera"));
    QVERIFY(finder.findChild<QPushButton*>("cameraFinderUseButton")->isEnabled());
    finder.findChild<QPushButton*>("cameraFinderStopButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!finder.isProbing(), 30000);
    QCOMPARE(result(2), QStringLiteral("Stopped"));
    QCOMPARE(result(3), QStringLiteral("Not tried"));
    // Cut short, not run its course: the whole course is four attempts of three resets.
    const qsizetype heard = silentPeer->withScript([](ScriptedPeer& s) { return s.resetRates().size(); });
    // Four attempts of three resets would make 12, so fewer shows that Stop cut the probe short.
    QVERIFY2(heard < 12, qPrintable(QString::number(heard)));
    QCOMPARE(silentPeer->withScript([](ScriptedPeer& s) { return s.resets(); }), 0);
}

void TrafficDockTest::findingAsksFirst()
{
    PtyPeer camera(102);
    QVERIFY(camera.start());
    const QList<CameraFinder::Port> ports = {{QStringLiteral("camera"), camera.devicePath()}};
    // The answer is queued first because find does not return until its question is answered.
    // After No it returns an empty string, and the camera has seen no reset.
    answers->answerNextQuestion(QMessageBox::No);
    QCOMPARE(CameraFinder::find(ports, nullptr), QString());
    QCOMPARE(answers->titles(), QStringList{"Find Camera"});
    QCOMPARE(camera.withScript([](ScriptedPeer& s) { return s.resets(); }), 0);
}

// The port dialog's Find Camera probes the ports it lists and selects the one used.
void TrafficDockTest::portDialogFindsTheCamera()
{
    startSimulator(103);
    const QList<PortChoice> choices = {
        {QStringLiteral("missing"), QStringLiteral("/dev/tarsic4-missing")},
        {QStringLiteral("Simulated camera"), simulator->devicePath()},
    };
    PortDialog dialog([&choices] { return choices; }, QStringLiteral("/dev/tarsic4-missing"));
    dialog.show();
    QCOMPARE(dialog.currentText(), QStringLiteral("missing"));

    // Use the camera as soon as the finder offers it.
    QTimer user;
    QStringList probed;
    // The button click below blocks in modal dialogs, so this timer does the user's part from
    // inside their event loops. The cast gives null while the question box is the active one.
    connect(&user, &QTimer::timeout, this, [&] {
        auto* finder = qobject_cast<CameraFinder*>(QApplication::activeModalWidget());
        auto* use = finder ? finder->findChild<QPushButton*>("cameraFinderUseButton") : nullptr;
        // Waiting for the probing to end as well makes sure that each row has its final text when
        // it is recorded.
        if (use && use->isEnabled() && !finder->isProbing()) {
            auto* results = finder->findChild<QTreeWidget*>("cameraFinderResults");
            for (int row = 0; row < results->topLevelItemCount(); ++row)
                probed.append(results->topLevelItem(row)->text(1));
            use->click();
        }
    });
    user.start(20);
    answers->answerNextQuestion(QMessageBox::Yes);
    dialog.findChild<QPushButton*>("portFindButton")->click();
    QCOMPARE(answers->titles(), QStringList{"Find Camera"});
    QCOMPARE(probed, (QStringList{"Skipped: cannot be opened (No such file or directory)", "Tarsic4, firmware 1.03"}));
    // The dialog shows the port's name but hands out its device path.
    QCOMPARE(dialog.currentText(), QStringLiteral("Simulated camera"));
    QCOMPARE(dialog.portName(), simulator->devicePath());
}

// Supplies main with a QApplication and runs the private slots as tests. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TrafficDockTest)
#include "tst_trafficdock.moc"
