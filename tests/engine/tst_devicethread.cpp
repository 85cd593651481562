// The port belongs to the device thread: it is opened, used and closed there, calls from
// elsewhere are refused, and a call in progress can be abandoned.
#include "devicethread.h"
#include "testsupport.h"

#include <QThread>

#include <memory>

namespace {
std::unique_ptr<ScriptedPeer> peer;

int openScripted()
{
    peer = std::make_unique<ScriptedPeer>(102);
    return Tarlink.open(peer->makeStream()) ? 0 : -1;
}

int closePort()
{
    Tarlink.close();
    return 0;
}

QThread* deviceThread()
{
    return QThread::currentThread();
}
} // namespace

class DeviceThreadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        callOnDevice([] { return Tarsic.end(); });
        callOnDevice(closePort);
    }

    void oneThreadForEveryCall();
    void foreignThreadIsRefused();
    void interruptEndsAPendingCall();
};

void DeviceThreadTest::oneThreadForEveryCall()
{
    QThread* first = callOnDevice(deviceThread);
    QVERIFY(first != QThread::currentThread());
    QCOMPARE(callOnDevice(openScripted), 0);
    QCOMPARE(callOnDevice([] { return Tarsic.begin(); }), 0);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(callOnDevice(deviceThread), first);
}

void DeviceThreadTest::foreignThreadIsRefused()
{
    QCOMPARE(callOnDevice(openScripted), 0);
    QTest::ignoreMessage(QtWarningMsg, "LinkPort::setBaudRate called from a thread that does not own the port");
    QVERIFY(!Tarlink.setBaudRate(19200));
}

void DeviceThreadTest::interruptEndsAPendingCall()
{
    QCOMPARE(callOnDevice(openScripted), 0);
    QCOMPARE(callOnDevice([] { return Tarsic.begin(); }), 0);
    peer->setSilent(true);
    auto future = runOnDevice([] { return Tarsic.idleCamera(); });
    QThread::msleep(50);
    Tarlink.interrupt();
    QCOMPARE(future.result(), int(ERROR_NOT_RESPONDING));
}

QTEST_GUILESS_MAIN(DeviceThreadTest)
#include "tst_devicethread.moc"
