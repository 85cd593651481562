// Teaching a colour by examples in the workspace, as a user would on the simulated camera:
// boxes dragged on the ball and, with Shift, on the wall; the bounds shown, applied and
// checked against the camera's next bitmap.
#include "windowfixture.h"

#include "colour/colourboundstool.h"
#include "colour/teachingpanel.h"
#include "simcamera.h"
#include "viewing/liveview.h"

#include <QGraphicsView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

class TeachingTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }
    void teachApplyAndCheck();
    void samplesOfTwoPictures();
    void samplesOfLivePictures();

private:
    TeachingPanel* panel() const { return window->teaching; }
    QPoint viewPoint(const QPointF& framePoint) const { return ui()->imageView->mapFromScene(framePoint); }
    void drag(const QRectF& box, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* viewport = ui()->imageView->viewport();
        const QPoint from = viewPoint(box.topLeft()), to = viewPoint(box.bottomRight());
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, to);
    }
    bool learnt()
    {
        return QTest::qWaitFor([this] { return !panel()->isLearning(); }, 10000);
    }
    // A 160 x 120 frame of the scene held still, and where the red ball is in it.
    QRectF sendFrameOfTheBall()
    {
        simulator->withCamera([](sim::Camera& c) { c.holdScene(5000); });
        ui()->sfHResComboBox->setCurrentIndex(2);
        ui()->sfVResComboBox->setCurrentIndex(2);
        ui()->actionSend_Frame->trigger();
        const sim::Scene::Placed ball =
            simulator->withCamera([](sim::Camera& c) { return c.scene().placedAt(c.sceneTime()).last(); });
        // Sensor pixels to the frame's, a quarter as many each way; half the ball's width.
        const double half = ball.size / 4 / 2;
        return {ball.x / 4 - half, ball.y / 4 - half, 2 * half, 2 * half};
    }
    ColourBounds::Bounds spinBoxes() const
    {
        return {ui()->redMinSpinBox->value(),   ui()->redMaxSpinBox->value(),  ui()->greenMinSpinBox->value(),
                ui()->greenMaxSpinBox->value(), ui()->blueMinSpinBox->value(), ui()->blueMaxSpinBox->value()};
    }
};

void TeachingTest::teachApplyAndCheck()
{
    connectToSimulator();
    const QRectF ball = sendFrameOfTheBall();
    QCOMPARE(answers->describe(), QString());

    // Without Mark Samples a drag is only a selection.
    drag(ball.adjusted(1, 1, -1, -1));
    QVERIFY(panel()->samples().isEmpty());
    panel()->markButton()->click();
    drag(ball);
    drag({2, 2, 22, 16}, Qt::ShiftModifier); // the wall at the top left, away from every object
    QVERIFY(learnt());
    QCOMPARE(panel()->samples().size(), 2);
    QCOMPARE(panel()->samples()[0].kind, BoundsTeacher::Sample::Kind::Include);
    QCOMPARE(panel()->samples()[1].kind, BoundsTeacher::Sample::Kind::Exclude);
    QCOMPARE(panel()->sampleList()->count(), 2);
    QVERIFY(panel()->lesson().separates);
    // The bounds shown are the lesson's, and the preview marks what they take in.
    const ColourBounds::Bounds taught = panel()->shownPoint().bounds();
    QCOMPARE(spinBoxes(), taught);
    const QImage& frame = window->colourBounds->frame565();
    const QPoint middle = ball.center().toPoint();
    QVERIFY(ColourBounds::contains(taught, reinterpret_cast<const uint16_t*>(frame.constScanLine(middle.y()))[middle.x()]));
    QVERIFY(window->colourBounds->preview().frame.within > 20);

    // Apply: the camera holds them, and its next bitmap is checked against the prediction.
    panel()->applyButton()->click();
    QCOMPARE(answers->describe(), QString());
    const sim::Bounds held = simulator->withCamera([](sim::Camera& c) { return c.tracking().bounds; });
    QCOMPARE((ColourBounds::Bounds{held.min[0], held.max[0], held.min[1], held.max[1], held.min[2], held.max[2]}),
             taught);
    const QString check = panel()->checkLabel()->text();
    const QRegularExpressionMatch agreed =
        QRegularExpression(QStringLiteral("agrees with the prediction in (\\d+) of 4800 cells: (\\d+) marked by both"))
            .match(check);
    QVERIFY2(agreed.hasMatch(), qPrintable(check));
    // The ball's cells marked by both; a few at its rim may differ.
    QVERIFY2(agreed.captured(1).toInt() >= 4700 && agreed.captured(2).toInt() > 20, qPrintable(check));
}

// A sample on each of two frames: both count, each named by its picture.
void TeachingTest::samplesOfTwoPictures()
{
    connectToSimulator();
    panel()->markButton()->click();
    const QRectF first = sendFrameOfTheBall();
    drag(first);
    simulator->withCamera([](sim::Camera& c) { c.holdScene(9000); });
    ui()->actionSend_Frame->trigger();
    const sim::Scene::Placed ball =
        simulator->withCamera([](sim::Camera& c) { return c.scene().placedAt(c.sceneTime()).last(); });
    drag({ball.x / 4 - 2, ball.y / 4 - 2, 4, 4});
    QVERIFY(learnt());
    QCOMPARE(panel()->samples().size(), 2);
    QVERIFY(panel()->samples()[0].frame != panel()->samples()[1].frame);
    QVERIFY2(panel()->sampleList()->item(1)->text().startsWith(QStringLiteral("Object 2, picture 2")),
             qPrintable(panel()->sampleList()->item(1)->text()));
    // No background marked: the rest of each picture is.
    QVERIFY(panel()->lesson().implicitBackground);
    QVERIFY(panel()->lesson().separates);
}

// Boxes dragged on two live pictures while the live view runs: each keeps its own picture,
// as small as the live view's.
void TeachingTest::samplesOfLivePictures()
{
    connectToSimulator();
    panel()->markButton()->click();
    LiveView* live = window->liveView;
    int firstAt = -1;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (firstAt < 0 && live->framesShown() >= 1) {
            firstAt = live->framesShown();
            drag({10, 10, 20, 15});
        } else if (firstAt >= 0 && panel()->samples().size() == 1 && live->framesShown() >= firstAt + 2) {
            drag({40, 30, 10, 10}, Qt::ShiftModifier);
        }
        // However the test goes, the live view ends.
        if ((panel()->samples().size() == 2 || live->framesShown() > 40) && live->isRunning())
            live->stop();
    });
    looker.start(5);
    live->action()->trigger();
    looker.stop();
    QVERIFY(!live->isRunning());
    QVERIFY(learnt());
    QCOMPARE(answers->describe(), QString());

    const QList<BoundsTeacher::Sample>& samples = panel()->samples();
    QCOMPARE(samples.size(), 2);
    QVERIFY(samples[0].frame != samples[1].frame);
    for (const BoundsTeacher::Sample& sample : samples)
        QCOMPARE(sample.picture.size(), live->resolution());
    // The box as dragged, give or take the pixel each edge lands on.
    const QRect area = samples[0].area();
    QVERIFY2(QRect(8, 8, 24, 19).contains(area) && area.contains(QRect(12, 12, 16, 11)),
             qPrintable(QStringLiteral("%1,%2 %3 x %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
    QCOMPARE(samples[1].kind, BoundsTeacher::Sample::Kind::Exclude);
    QVERIFY2(panel()->sampleList()->item(1)->text().startsWith(QStringLiteral("Background 2, picture 2")),
             qPrintable(panel()->sampleList()->item(1)->text()));
}

QTEST_MAIN(TeachingTest)
#include "tst_teaching.moc"
