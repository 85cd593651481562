// The port belongs to the device thread: it is opened, used and closed there, calls from
// elsewhere are refused, and a call in progress can be abandoned.
#include "devicethread.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <iterator>
#include <memory>

namespace {
std::unique_ptr<ScriptedPeer> peer;
MemoryStream* line = nullptr; // owned by the port while it is open

int openScripted()
{
    peer = std::make_unique<ScriptedPeer>(102);
    auto stream = peer->makeStream();
    line = stream.get();
    return Tarlink.open(std::move(stream)) ? 0 : -1;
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

// Calls of each kind: connecting, the idle step, a command, a packet, a transfer, the card,
// ending.
struct CameraCall
{
    const char* name;
    int (*call)();
};
const CameraCall CameraCalls[] = {
    {"begin", [] { return Tarsic.begin(); }},
    {"idleCamera", [] { return Tarsic.idleCamera(); }},
    {"cameraBrightness", [] { return Tarsic.cameraBrightness(128); }},
    {"getTypeTDataPacket", [] {
         Tarsic4_tracking_data_t packet{};
         return Tarsic.getTypeTDataPacket(&packet);
     }},
    {"sendFrame", [] {
         static uint16_t pixels[80 * 60];
         return Tarsic.sendFrame(3, 3, pixels, 80, 0, 60, 0);
     }},
    {"listDirectory", [] { return Tarsic.listDirectory(nullptr, 0, 0); }},
    {"resetSystem", [] { return Tarsic.resetSystem(); }},
    {"end", [] { return Tarsic.end(); }},
};

void addCameraCalls()
{
    QTest::addColumn<int>("call");
    for (int i = 0; i < int(std::size(CameraCalls)); ++i)
        QTest::newRow(CameraCalls[i].name) << i;
}

// With a silent camera, any call that went out would wait for the idle step's deadline.
constexpr qint64 IdleDeadlineMs = 750;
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
    void cameraCallFromAnotherThreadIsRefused_data() { addCameraCalls(); }
    void cameraCallFromAnotherThreadIsRefused();
    void cameraCallWithoutAnOpenPortIsRefused_data() { addCameraCalls(); }
    void cameraCallWithoutAnOpenPortIsRefused();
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

// A program that calls the camera from the wrong thread hears so once, at once, and nothing
// goes out on the line.
void DeviceThreadTest::cameraCallFromAnotherThreadIsRefused()
{
    QFETCH(int, call);
    QCOMPARE(callOnDevice(openScripted), 0);
    QCOMPARE(callOnDevice([] { return Tarsic.begin(); }), 0);
    peer->setSilent(true);
    const qsizetype written = line->hostWritten().size();
    QTest::ignoreMessage(QtWarningMsg, "tarsic4: a camera call from a thread other than the one that opened the "
                                       "port was refused; open, use and close the port on one thread");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(CameraCalls[call].call(), int(ERROR_INVALID_CALL));
    QVERIFY2(timer.elapsed() < IdleDeadlineMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(line->hostWritten().size(), written);
    // The device thread still owns a working connection.
    peer->setSilent(false);
    QCOMPARE(callOnDevice([] { return Tarsic.idleCamera(); }), 0);
}

// Connecting on a port that was never opened, or calling after it was closed, is a mistake
// the program hears of at once, without warnings.
void DeviceThreadTest::cameraCallWithoutAnOpenPortIsRefused()
{
    QFETCH(int, call);
    const char* name = CameraCalls[call].name;
    if (qstrcmp(name, "begin") != 0) {
        // Connected first, then the port closed under the connection.
        QCOMPARE(callOnDevice(openScripted), 0);
        QCOMPARE(callOnDevice([] { return Tarsic.begin(); }), 0);
        callOnDevice(closePort);
    }
    QVERIFY(!Tarlink.isOpen());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(callOnDevice(CameraCalls[call].call), int(ERROR_INVALID_CALL));
    QVERIFY2(timer.elapsed() < IdleDeadlineMs, qPrintable(QString::number(timer.elapsed())));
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
