// Status polling against the simulated camera: the round robin and its readings, switching
// it off, failed queries, the actions that stop it first, the busy lock and closing.
#include "windowfixture.h"

#include "globals.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

class StatusTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        initFixture();
        following.clear();
    }
    void cleanup()
    {
        cleanupFixture();
        TarlinkMutex.tryLock();
        TarlinkMutex.unlock();
    }

    void readingsInTheirOrder();
    void uncheckWaitsForTheQueryInFlight();
    void roundsArePaced();
    void failedQueryEndsPolling_data();
    void failedQueryEndsPolling();
    void stoppersWaitForTheQueryInFlight_data();
    void stoppersWaitForTheQueryInFlight();
    void busyClickPutsTheBoxBack_data();
    void busyClickPutsTheBoxBack();
    void closeWhilePolling();

private:
    // What a click on the group box's check box does.
    void clickStatusBox()
    {
        QGroupBox* box = ui()->StatusCGroupBox;
        box->setChecked(!box->isChecked());
        Q_EMIT box->clicked(box->isChecked());
    }
    // Counts the queries handled, in the order of the query that follows each.
    void recordQueries()
    {
        connect(&window->statusFutureWatcher, &QFutureWatcher<int>::finished, this,
                [this] { following.append(window->statusUpdateEnable ? int(window->statusUpdateRRobin) : -1); });
    }
    QString readings() const
    {
        const Ui_MainWindow* u = ui();
        QStringList words;
        for (QLabel* label : {u->userButtonStateValue, u->userButtonDurationValue, u->userButtonPressedValue,
                              u->userButtonReleasedValue, u->panInputValue, u->tiltInputValue,
                              u->panServoPositionValue, u->tiltServoPositionValue})
            words.append(label->text());
        return words.join(QLatin1Char(' '));
    }
    bool polling() const { return window->statusUpdateEnable; }
    void verifyOff()
    {
        QVERIFY(!window->statusUpdateEnable);
        QVERIFY(!window->statusQueryInFlight);
        QVERIFY(!ui()->StatusCGroupBox->isChecked());
        QVERIFY(window->statusFuture.isFinished());
    }

    QList<int> following;
};

void StatusTest::readingsInTheirOrder()
{
    connectToSimulator();
    simulator->withCamera([](sim::Camera& c) {
        c.servos().servo(sim::Servos::Pan).pulse = 1200;
        c.servos().servo(sim::Servos::Tilt).pulse = 1800;
        c.pins().pin(1).external = false; // something pulls the tilt pin low
    });
    simulator->pressButton(5000);
    recordQueries();
    clickStatusBox();
    QVERIFY(polling());
    QCOMPARE(int(window->statusUpdateRRobin), 0); // the button's state first
    QTRY_VERIFY(following.size() >= 10);
    // GD GP GR PI TI, then the pan servo (GPS 7) before the tilt servo (GTS 6), and round again.
    QCOMPARE(following.mid(0, 10), (QList<int>{1, 2, 3, 4, 5, 7, 6, 0, 1, 2}));
    const QStringList shown = readings().split(QLatin1Char(' '));
    QCOMPARE(shown.at(0), QStringLiteral("1")); // held
    QVERIFY(shown.at(1).toInt() > 0);           // for a while already
    QCOMPARE(shown.mid(4), (QStringList{"1", "0", "1200", "1800"}));
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready ")); // the chain holds no lock

    clickStatusBox();
    verifyOff();
    QCOMPARE(answers->describe(), QString());
}

void StatusTest::uncheckWaitsForTheQueryInFlight()
{
    connectToSimulator();
    recordQueries();
    clickStatusBox();
    QTRY_VERIFY(following.size() >= 3);
    // Between rounds nothing is in flight; catch a query on its way.
    QTRY_VERIFY(window->statusQueryInFlight);
    clickStatusBox();
    // The answer in flight was handled before the click returned; nothing follows it.
    verifyOff();
    QCOMPARE(following.last(), -1);
    const qsizetype handled = following.size();
    QTest::qWait(100);
    QCOMPARE(following.size(), handled);
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));

    // Checking again starts over at the button's state.
    clickStatusBox();
    QCOMPARE(int(window->statusUpdateRRobin), 0);
    QTRY_VERIFY(following.size() >= handled + 2);
    clickStatusBox();
    verifyOff();
}

void StatusTest::roundsArePaced()
{
    connectToSimulator();
    QElapsedTimer clock;
    int rounds = 0;
    qint64 elapsed = -1;
    // Each handled query with the button's state next closes a round; after the fourth,
    // switch off (between rounds when the camera answers quickly enough to leave a gap).
    connect(&window->statusFutureWatcher, &QFutureWatcher<int>::finished, this, [&] {
        following.append(int(window->statusUpdateRRobin));
        rounds += window->statusUpdateRRobin == 0;
        if (rounds == 4 && elapsed < 0) {
            elapsed = clock.elapsed();
            clickStatusBox();
        }
    });
    clock.start();
    clickStatusBox();
    QTRY_VERIFY(elapsed >= 0);
    verifyOff();
    // Rounds start at most every 50 ms, however fast the camera answers...
    QVERIFY2(elapsed >= 3 * 50, qPrintable(QStringLiteral("4 rounds in %1 ms").arg(elapsed)));
    // ... and keep their order.
    const QList<int> cycle{1, 2, 3, 4, 5, 7, 6, 0};
    const qsizetype handled = following.size();
    QVERIFY(handled >= 4 * cycle.size());
    for (int i = 0; i < 4 * cycle.size(); ++i)
        QCOMPARE(following.at(i), cycle.at(i % cycle.size()));
    QTest::qWait(100);
    QCOMPARE(following.size(), handled);
    QCOMPARE(answers->describe(), QString());
}

void StatusTest::failedQueryEndsPolling_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("rejected") << int(sim::Fault::Rejected) << "The Tarsic4 rejected the command";
    QTest::newRow("no answer") << int(sim::Fault::NoAnswer) << "The Tarsic4 is not responding";
}

void StatusTest::failedQueryEndsPolling()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    connectToSimulator();
    recordQueries();
    simulator->injectFault(sim::Fault(fault), "GR");
    clickStatusBox();
    QTRY_VERIFY_WITH_TIMEOUT(!polling(), 10000);
    QCOMPARE(answers->describe(), QStringLiteral("Get Status Update Error: ") + message);
    verifyOff();
    // Readings before the failure stay; the failed one left its label alone.
    QCOMPARE(following, (QList<int>{1, 2, 3, -1}));
    QCOMPARE(ui()->userButtonReleasedValue->text(), QStringLiteral("0"));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    // The interface is free and polling can start again.
    answers->clear();
    ui()->actionBegin->trigger();
    QCOMPARE(answers->describe(), QString());
    clickStatusBox();
    QVERIFY(polling());
    QTRY_VERIFY(following.size() >= 6);
    clickStatusBox();
    verifyOff();
    QCOMPARE(answers->describe(), QString());
}

void StatusTest::stoppersWaitForTheQueryInFlight_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("after"); // Tarsic4State afterwards
    QTest::newRow("reset") << "actionBegin" << "Connected ";
    QTest::newRow("end") << "actionEnd" << "Disconnected ";
    QTest::newRow("sleep lightly") << "actionSleep_Lightly" << "Connected ";
    QTest::newRow("sleep deeply") << "actionSleep_Deeply" << "Connected ";
    QTest::newRow("track color") << "TCStartPushButton" << "Connected ";
    QTest::newRow("histogram") << "GHStartPushButton" << "Connected ";
}

void StatusTest::stoppersWaitForTheQueryInFlight()
{
    QFETCH(QString, action);
    QFETCH(QString, after);
    connectToSimulator();
    recordQueries();
    // The third query takes its full time and fails: the stopper must wait for it.
    simulator->injectFault(sim::Fault::NoAnswer, "GP");
    clickStatusBox();
    QTRY_COMPARE(int(window->statusUpdateRRobin), 2);
    QVERIFY(window->statusQueryInFlight);
    if (QAction* a = window->findChild<QAction*>(action))
        a->trigger();
    else
        window->findChild<QPushButton*>(action)->click();
    // The box came up while the stopper waited, and the stopper then did its work.
    QCOMPARE(answers->describe(), QStringLiteral("Get Status Update Error: The Tarsic4 is not responding"));
    QCOMPARE(following, (QList<int>{1, 2, -1}));
    verifyOff();
    QCOMPARE(state(), after);
    if (action.endsWith(QLatin1String("StartPushButton"))) {
        QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Busy "));
        window->idleCamera();
    }
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
}

void StatusTest::busyClickPutsTheBoxBack_data()
{
    QTest::addColumn<bool>("pollingBefore");
    QTest::newRow("checking while busy") << false;
    QTest::newRow("unchecking while busy") << true;
}

void StatusTest::busyClickPutsTheBoxBack()
{
    QFETCH(bool, pollingBefore);
    connectToSimulator();
    if (pollingBefore)
        clickStatusBox();
    // Another action holds the interface.
    QVERIFY(TarlinkMutex.tryLock());
    clickStatusBox();
    QCOMPARE(answers->describe(),
             QStringLiteral("Get Status Update Error: Please wait until the graphical user interface is not busy"));
    QCOMPARE(ui()->StatusCGroupBox->isChecked(), pollingBefore);
    QCOMPARE(polling(), pollingBefore);
    TarlinkMutex.unlock();
    if (pollingBefore) {
        // Still polling: readings keep coming.
        recordQueries();
        QTRY_VERIFY(following.size() >= 2);
        clickStatusBox();
    }
    verifyOff();
}

void StatusTest::closeWhilePolling()
{
    connectToSimulator();
    clickStatusBox();
    QVERIFY(polling());
    window->close();
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(answers->describe(), QString());
    window.reset();
}

QTEST_MAIN(StatusTest)
#include "tst_status.moc"
