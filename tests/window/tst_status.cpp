// Status polling against the simulated camera: the readings in their order on the line, in
// paced rounds, switching it off, failed queries, the actions that stop it first, a stop
// pressed meanwhile, the busy lock and closing.
#include "windowfixture.h"

#include "devicethread.h"
#include "globals.h"
#include "traffic.h"
#include "window/busylock.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QMutex>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The commands written to the camera from now on, the idle step that precedes each left out.
class CommandLog
{
public:
    CommandLog()
    {
        callOnDevice([log = m_log] {
            Tarsic.setTrafficObserver([log](const TrafficEvent& event) {
                if (event.direction != TrafficEvent::Direction::Sent || event.kind != TrafficEvent::Kind::Command)
                    return;
                QString command = QString::fromStdString(event.text);
                if (command == QLatin1String("\\0\\0\\0\\rGV\\r"))
                    return;
                command.chop(2); // the escaped carriage return
                QMutexLocker lock(&log->mutex);
                log->commands.append(command);
            });
        });
    }
    ~CommandLog()
    {
        callOnDevice([] { Tarsic.setTrafficObserver({}); });
    }
    QStringList commands() const
    {
        QMutexLocker lock(&m_log->mutex);
        return m_log->commands;
    }

private:
    struct Shared
    {
        QMutex mutex;
        QStringList commands;
    };
    std::shared_ptr<Shared> m_log = std::make_shared<Shared>();
};

const QStringList Round{"GB", "GD", "GP", "GR", "PI", "TI", "GS 0", "GS 1"};

} // namespace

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
    void stopWhileAStopperWaits();
    void closeWhilePolling();

private:
    // What a click on the group box's check box does.
    void clickStatusBox()
    {
        QGroupBox* box = ui()->StatusCGroupBox;
        box->setChecked(!box->isChecked());
        Q_EMIT box->clicked(box->isChecked());
    }
    // Notes each round handled: the reading the next starts at, or -1 once polling is off.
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
    CommandLog log;
    recordQueries();
    clickStatusBox();
    QVERIFY(polling());
    QTRY_VERIFY(following.size() >= 2);
    // GB GD GP GR PI TI, then the pan servo before the tilt servo, and round again.
    QCOMPARE(log.commands().mid(0, 10), Round + QStringList({"GB", "GD"}));
    QCOMPARE(following.mid(0, 2), (QList<int>{0, 0}));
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
    CommandLog log;
    recordQueries();
    clickStatusBox();
    QTRY_VERIFY(following.size() >= 1);
    // Between rounds nothing is in flight, and a round takes a few milliseconds of its 50:
    // uncheck just as the next one begins, from the pacing timer or, when a round took its
    // whole time, from the end of the last.
    bool clicked = false;
    const auto clickInFlight = [&] {
        if (!clicked && polling() && window->statusQueryInFlight) {
            clicked = true;
            clickStatusBox();
        }
    };
    const QMetaObject::Connection paced = connect(&window->statusRoundTimer, &QTimer::timeout, this, clickInFlight);
    const QMetaObject::Connection direct =
        connect(&window->statusFutureWatcher, &QFutureWatcher<int>::finished, this, clickInFlight);
    QTRY_VERIFY(clicked);
    disconnect(paced);
    disconnect(direct);
    // The round in flight ended after its reading in flight and was handled before the click
    // returned; nothing follows it.
    verifyOff();
    QCOMPARE(following.last(), -1);
    const qsizetype handled = following.size();
    const qsizetype sent = log.commands().size();
    QTest::qWait(100);
    QCOMPARE(following.size(), handled);
    QCOMPARE(log.commands().size(), sent);
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));

    // Checking again starts over at the button's state.
    clickStatusBox();
    QTRY_VERIFY(following.size() >= handled + 1);
    clickStatusBox();
    verifyOff();
    QCOMPARE(log.commands().at(sent), QStringLiteral("GB"));
}

void StatusTest::roundsArePaced()
{
    connectToSimulator();
    CommandLog log;
    QElapsedTimer clock;
    int rounds = 0;
    qint64 elapsed = -1;
    // After the fourth round, switch off (between rounds when the camera answers quickly
    // enough to leave a gap).
    connect(&window->statusFutureWatcher, &QFutureWatcher<int>::finished, this, [&] {
        ++rounds;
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
    // ... and keep their order, one query at a time. A camera slow enough to leave no gap
    // has begun a fifth round, which the click cut short after its reading in flight.
    const QStringList sent = log.commands();
    QCOMPARE(sent.mid(0, 4 * Round.size()), Round + Round + Round + Round);
    QCOMPARE(sent.mid(4 * Round.size()), Round.mid(0, sent.size() - 4 * Round.size()));
    QVERIFY(sent.size() <= 4 * Round.size() + 1);
    const int handled = rounds;
    QTest::qWait(100);
    QCOMPARE(rounds, handled);
    QCOMPARE(log.commands().size(), sent.size());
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
    CommandLog log;
    recordQueries();
    simulator->injectFault(sim::Fault(fault), "GR");
    clickStatusBox();
    QTRY_VERIFY_WITH_TIMEOUT(!polling(), 10000);
    QCOMPARE(answers->describe(), QStringLiteral("Get Status Update Error: ") + message);
    verifyOff();
    // Nothing was asked after the failed reading, and it is the one named.
    QCOMPARE(log.commands(), Round.mid(0, 4));
    QCOMPARE(following, (QList<int>{-1}));
    QCOMPARE(int(window->statusUpdateRRobin), 3);
    // Readings before the failure are shown; the failed one left its label alone.
    QCOMPARE(ui()->userButtonReleasedValue->text(), QStringLiteral("0"));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    // The interface is free and polling can start again.
    answers->clear();
    ui()->actionBegin->trigger();
    QCOMPARE(answers->describe(), QString());
    clickStatusBox();
    QVERIFY(polling());
    QTRY_VERIFY(following.size() >= 3);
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
    CommandLog log;
    recordQueries();
    // The third query takes its full time and fails: the stopper must wait for it.
    simulator->injectFault(sim::Fault::NoAnswer, "GP");
    clickStatusBox();
    QTRY_VERIFY(log.commands().contains(QStringLiteral("GP")));
    QVERIFY(window->statusQueryInFlight);
    if (QAction* a = window->findChild<QAction*>(action))
        a->trigger();
    else
        window->findChild<QPushButton*>(action)->click();
    // The box came up while the stopper waited, and the stopper then did its work.
    QCOMPARE(answers->describe(), QStringLiteral("Get Status Update Error: The Tarsic4 is not responding"));
    QCOMPARE(following, (QList<int>{-1}));
    QCOMPARE(log.commands().mid(0, 3), Round.mid(0, 3));
    QVERIFY(!log.commands().contains(QStringLiteral("GR")));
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

void StatusTest::stopWhileAStopperWaits()
{
    connectToSimulator();
    recordQueries();
    // The third query would take its full time; the user presses Stop while End waits for it.
    simulator->injectFault(sim::Fault::NoAnswer, "GP");
    CommandLog log;
    clickStatusBox();
    QTRY_VERIFY(log.commands().contains(QStringLiteral("GP")));
    QTimer::singleShot(0, window.get(), [this] { window->findChild<QAction*>(QStringLiteral("actionStop"))->trigger(); });
    ui()->actionEnd->trigger();
    // A stop is no error: no box, polling off, and End did its work.
    QCOMPARE(answers->describe(), QString());
    QCOMPARE(following, (QList<int>{-1}));
    verifyOff();
    QCOMPARE(state(), QStringLiteral("Disconnected "));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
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
