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

    // A joined throttle's redraw goes with its leader's: held back however long ago its last
    // one was, answered within the leader's redraw once its own interval has passed, and on
    // its own should the leader fall silent.
    void joinedRedrawsGoWithTheLeader()
    {
        QStringList order;
        // The leader's interval only sets how long a silent leader is waited for: long, so that
        // a slow machine's waits stay well inside it.
        RedrawThrottle leader(500, [&] { order.append(QStringLiteral("leader")); });
        RedrawThrottle follower(200, [&] { order.append(QStringLiteral("follower")); });
        follower.join(&leader);

        follower.request();
        QVERIFY(order.isEmpty());
        QVERIFY(follower.pending());
        leader.redrawNow();
        QCOMPARE(order, (QStringList{"leader", "follower"}));

        // Within the follower's interval the leader redraws alone; the request waits for a
        // later redraw of the leader's.
        order.clear();
        follower.request();
        leader.redrawNow();
        QCOMPARE(order, QStringList{"leader"});
        QVERIFY(follower.pending());
        QTest::qWait(250);
        order.clear();
        leader.redrawNow();
        QCOMPARE(order, (QStringList{"leader", "follower"}));

        // The leader silent: answered alone, two of the leader's intervals after it was due.
        QTest::qWait(250);
        order.clear();
        QElapsedTimer clock;
        clock.start();
        follower.request();
        QTRY_COMPARE(order, QStringList{"follower"});
        QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));

        // Apart again, or the leader gone: a request long after the last redraw is at once.
        QTest::qWait(250);
        follower.join(nullptr);
        order.clear();
        follower.request();
        QCOMPARE(order, QStringList{"follower"});
        {
            RedrawThrottle shortLived(50, [] {});
            follower.join(&shortLived);
        }
        QTest::qWait(250);
        order.clear();
        follower.request();
        QCOMPARE(order, QStringList{"follower"});
    }
};

QTEST_GUILESS_MAIN(RedrawThrottleTest)
#include "tst_redrawthrottle.moc"
