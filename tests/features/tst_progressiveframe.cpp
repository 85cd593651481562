// A frame that fills in: the window is told of new columns once until it looks, and not again
// until its hold has passed since that look; a look converts only the columns that came.
#include "viewing/progressiveframe.h"
#include "testsupport.h"

#include <QTest>

#include <thread>

class ProgressiveFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void toldOnceUntilLookedAndHeldAfterALook()
    {
        ProgressiveFrame frame;
        frame.start(8, 2);
        int told = 0;
        const Tarsic4ProgressObserver column = frame.deviceObserver([&] { ++told; }, 500);
        const auto columnsDone = [&](unsigned long done) { column({Tarsic4Progress::Frame, done, 8, 0, 230400}); };

        // The first columns at once, later ones not until the window has looked.
        columnsDone(1);
        QCOMPARE(told, 1);
        columnsDone(2);
        columnsDone(3);
        QCOMPARE(told, 1);
        QVERIFY(frame.update());
        QCOMPARE(frame.columnsShown(), 3);

        // Looked just now: held back however many come.
        columnsDone(4);
        columnsDone(5);
        QCOMPARE(told, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        columnsDone(6);
        QCOMPARE(told, 2);
        columnsDone(7);
        QCOMPARE(told, 2);

        // Other operations' reports are not columns.
        column({Tarsic4Progress::Bitmap, 1, 4800, 0, 230400});
        QCOMPARE(frame.columnsReceived(), 7);
    }

    void aLookConvertsOnlyNewColumns()
    {
        ProgressiveFrame frame;
        frame.start(4, 2);
        uint16_t* pixels = frame.pixelBuffer();
        std::fill(pixels, pixels + 8, uint16_t(0xffff));
        const Tarsic4ProgressObserver column = frame.deviceObserver();
        QVERIFY(!frame.update());
        column({Tarsic4Progress::Frame, 2, 4, 0, 230400});
        QVERIFY(frame.update());
        QVERIFY(!frame.update());
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(frame.image().pixel(1, y), qRgb(255, 255, 255));
            QCOMPARE(frame.image().pixel(2, y), qRgb(0, 0, 0));
        }
        frame.complete();
        QCOMPARE(frame.image().pixel(3, 1), qRgb(255, 255, 255));

        // An observer of the frame before writes into its own counter, not the new frame's.
        frame.start(4, 2);
        column({Tarsic4Progress::Frame, 4, 4, 0, 230400});
        QCOMPARE(frame.columnsReceived(), 0);
        QVERIFY(!frame.update());
    }
};

QTEST_GUILESS_MAIN(ProgressiveFrameTest)
#include "tst_progressiveframe.moc"
