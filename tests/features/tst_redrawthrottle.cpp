#include "common/redrawthrottle.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>

class RedrawThrottleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    // A burst of requests: the first redraws at once, the rest make one redraw, not earlier
    // than the interval, which sees the latest state.
    void burstCoalescesIntoOneLateRedraw()
    {
        int state = 0;
        QList<int> drawn;
        QElapsedTimer clock;
        qint64 lateAt = -1;
        RedrawThrottle throttle(100, [&] {
            drawn.append(state);
            if (drawn.size() == 2)
                lateAt = clock.elapsed();
        });
        clock.start();
        for (int i = 1; i <= 5; ++i) {
            state = i;
            throttle.request();
        }
        QCOMPARE(drawn, QList<int>{1});
        QVERIFY(throttle.pending());
        QTRY_COMPARE(drawn.size(), 2);
        QCOMPARE(drawn.last(), 5);
        QVERIFY2(lateAt >= 95, qPrintable(QString::number(lateAt)));
        // Nothing further is pending, and a request long after the last redraw is at once.
        QTest::qWait(150);
        QCOMPARE(drawn.size(), 2);
        throttle.request();
        QCOMPARE(drawn.size(), 3);
    }

    void flushAndCancel()
    {
        int redraws = 0;
        RedrawThrottle throttle(10000, [&] { ++redraws; });
        throttle.flush();
        QCOMPARE(redraws, 0);
        throttle.request();
        throttle.request();
        QCOMPARE(redraws, 1);
        throttle.flush();
        QCOMPARE(redraws, 2);
        QVERIFY(!throttle.pending());
        throttle.flush();
        QCOMPARE(redraws, 2);
        throttle.request();
        throttle.cancel();
        throttle.flush();
        QVERIFY(!throttle.pending());
        QCOMPARE(redraws, 2);
    }

    // A redraw that itself asks for another (new data arrived while drawing) gets it later.
    void requestFromInsideRedraw()
    {
        int redraws = 0;
        RedrawThrottle* self = nullptr;
        RedrawThrottle throttle(20, [&] {
            if (++redraws == 1)
                self->request();
        });
        self = &throttle;
        throttle.request();
        QCOMPARE(redraws, 1);
        QTRY_COMPARE(redraws, 2);
    }
};

QTEST_GUILESS_MAIN(RedrawThrottleTest)
#include "tst_redrawthrottle.moc"
