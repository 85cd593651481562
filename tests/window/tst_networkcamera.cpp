// The window with a camera on another computer: chosen through Network Camera..., remembered
// and preselected next time, named wherever the port is named, working as over a serial port,
// and disconnected with one box when the server there goes away.
#include "connection/diagnosticreport.h"
#include "connection/trafficdock.h"
#include "networkcamera.h"
#include "windowfixture.h"

#include "common/appsettings.h"
#include "connection/networkportdialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <thread>

// Runs the window against a NetworkCamera once for each kind of server, and checks the address
// dialog and the stored list of ports with no server at all. A server test starts the network
// first, makes the window, queues its answers in the fixture and only then triggers the action,
// since the dialogs come up while the action runs. What was shown is then read back from the same
// answers object, which is cleared once connected. Server is declared a metatype because the data
// tables carry it as a column.
Q_DECLARE_METATYPE(Server)

class NetworkCameraTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup()
    {
        // The fixture goes first, so the server still runs while the fixture is being taken down.
        cleanupFixture();
        network.reset();
    }

    void dialogFields_data();
    void dialogFields();
    void recentPorts();
    void chosenNamedAndRemembered_data();
    void chosenNamedAndRemembered();
    void serverGone_data();
    void serverGone();

private:
    void startNetwork(Server server, bool paced)
    {
        sim::PtyOptions options;
        options.paced = paced;
        network = std::make_unique<NetworkCamera>(server, options);
        QString why;
        QVERIFY2(network->start(&why), qPrintable(why));
    }
    void addServers()
    {
        QTest::addColumn<Server>("server");
        QTest::newRow("ser2net") << Server::Ser2net;
        QTest::newRow("tarsic4-sim --listen") << Server::Listen;
    }

    // Null until startNetwork(); the dialog and settings tests never fill it.
    std::unique_ptr<NetworkCamera> network;
};

void NetworkCameraTest::dialogFields_data()
{
    QTest::addColumn<QString>("typed"); // into the host field
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name"); // empty: OK stays off
    QTest::newRow("a name") << "robot.local" << 3333 << "rfc2217://robot.local:3333";
    // An IPv6 host gets brackets, which keep its own colons apart from the one before the port.
    QTest::newRow("an IPv6 address") << "::1" << 2000 << "rfc2217://[::1]:2000";
    // The spaces around it are dropped, and the port in the address, 4001, wins over the 3333 in
    // the spin box.
    QTest::newRow("a whole address pasted") << " rfc2217://192.168.1.20:4001 " << 3333 << "rfc2217://192.168.1.20:4001";
    QTest::newRow("nothing") << "" << 3333 << "";
    QTest::newRow("not a host") << "robot local" << 3333 << "";
}

void NetworkCameraTest::dialogFields()
{
    QFETCH(QString, typed);
    QFETCH(int, port);
    QFETCH(QString, name);
    NetworkPortDialog dialog{QString()};
    // The port goes in before the host, so a pasted address with a port of its own is the last
    // thing entered.
    dialog.findChild<QSpinBox*>(QStringLiteral("networkPortSpinBox"))->setValue(port);
    dialog.findChild<QLineEdit*>(QStringLiteral("networkHostEdit"))->setText(typed);
    QCOMPARE(dialog.portName(), name);
    QCOMPARE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled(), !name.isEmpty());
    // The safety note is always there.
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("networkSafetyLabel"))->text().contains(QLatin1String("ssh -L")));
}

void NetworkCameraTest::recentPorts()
{
    AppSettings settings;
    settings.setLastPort(QStringLiteral("/dev/ttyUSB0"));
    // The expected list is written for a limit of five, so the loop stores robot1 to robot6 and
    // robot1 drops out, leaving 6, 5, 4, 3, 2. Storing robot3 again moves it to the front without
    // a second entry: 3, 6, 5, 4, 2. The serial port stored first is not in this list.
    for (int i = 1; i <= AppSettings::MaxRecentNetworkPorts + 1; ++i)
        settings.setLastPort(QStringLiteral("rfc2217://robot%1:3333").arg(i));
    settings.setLastPort(QStringLiteral("rfc2217://robot3:3333"));
    QCOMPARE(settings.recentNetworkPorts(),
             (QStringList{"rfc2217://robot3:3333", "rfc2217://robot6:3333", "rfc2217://robot5:3333",
                          "rfc2217://robot4:3333", "rfc2217://robot2:3333"}));
}

void NetworkCameraTest::chosenNamedAndRemembered_data()
{
    addServers();
}

void NetworkCameraTest::chosenNamedAndRemembered()
{
    QFETCH(Server, server);
    startNetwork(server, false);
    const QString address = network->address();
    // With no ports given, the camera can be reached only through the network entry.
    makeWindow({});
    answers->chooseNetworkCamera();
    answers->enterText(address);
    ui()->actionBegin->trigger();
    QCOMPARE(answers->titles(), (QStringList{"Select a Serial Port", "Network Camera"}));
    QCOMPARE(state(), QStringLiteral("Connected "));
    answers->clear();

    // Named in the title, the status bar, the traffic dock and the report.
    QVERIFY2(window->windowTitle().contains(address), qPrintable(window->windowTitle()));
    QCOMPARE(window->Tarsic4Port->text().trimmed(), address);
    QVERIFY(window->trafficDock->windowTitle().contains(address));
    const QString report = window->diagnostics->text();
    QVERIFY2(report.contains(address) && report.contains(QLatin1String("RFC 2217")), qPrintable(report));

    // A frame, as over a serial port.
    ui()->sfHResComboBox->setCurrentIndex(2);
    ui()->sfVResComboBox->setCurrentIndex(2);
    ui()->actionSend_Frame->trigger();
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
    QCOMPARE(window->SFPixmap->pixmap().size(), QSize(160, 120));
    ui()->actionEnd->trigger();
    QCOMPARE(state(), QStringLiteral("Disconnected "));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarsic4GUI"));
    QVERIFY(!window->Tarsic4Port->isVisible());

    // Next time it is listed and preselected.
    window.reset();
    makeWindow({});
    // Cancelled, because only the list and its preselected entry matter here; no second connection
    // is made.
    answers->cancelNextDialog();
    ui()->actionBegin->trigger();
    QCOMPARE(answers->seen().size(), 1);
    QCOMPARE(answers->seen().first().current, QStringLiteral("Network camera at %1").arg(address));
}

void NetworkCameraTest::serverGone_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<bool>("idle"); // nothing runs, else mid-frame
    QTest::newRow("ser2net, mid-frame") << Server::Ser2net << false;
    QTest::newRow("tarsic4-sim --listen, mid-frame") << Server::Listen << false;
    // Nothing pressed: the window's look at its line sees the connection closed.
    QTest::newRow("ser2net, idle") << Server::Ser2net << true;
    QTest::newRow("tarsic4-sim --listen, idle") << Server::Listen << true;
}

void NetworkCameraTest::serverGone()
{
    QFETCH(Server, server);
    QFETCH(bool, idle);
    // Paced, so that the frame lasts long enough for the timer below to cut it part way.
    startNetwork(server, true);
    const QString address = network->address();
    // As named on the command line.
    makeWindow({{address, address}});
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    answers->clear();

    if (idle) {
        QTest::qWait(300);
        network->cutOff();
        network->ended();
    } else {
        // The action returns only when the frame has ended, so the cut has to come from a timer
        // firing while it runs. The flag is set before the cut, so later ticks do not cut again.
        QTimer looker;
        bool cut = false;
        QObject::connect(&looker, &QTimer::timeout, [&] {
            if (!cut && window->progressiveFrame.columnsShown() > 0) {
                cut = true;
                network->cutOff();
                network->ended();
            }
        });
        looker.start(5);
        ui()->actionSend_Frame->trigger();
        looker.stop();
        // Without a cut in mid-frame, the checks that follow would not be about a lost frame.
        QVERIFY(cut);
    }
    verifyLostLineReported(address);
    // A check that fails in the helper returns only from the helper. Stopping here keeps first()
    // from being called on a list that may be empty.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(answers->seen().first().text.contains(QLatin1String("network connection")));
}

QTEST_MAIN(NetworkCameraTest)
#include "tst_networkcamera.moc"
