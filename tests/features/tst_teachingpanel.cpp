// The teaching panel on its own: samples marked on pictures, the lesson learnt from them in
// the background, the slider along the curve, the explanation, Apply and its check.
#include "colour/teachingpanel.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <optional>

using BoundsTeacher::Sample;
using ColourBounds::Bounds;

namespace {
constexpr QRgb Wall = 0xff848284;  // red 16, green 32, blue 16
constexpr QRgb Red = 0xffd6284a;   // red 26, green 10, blue 9
constexpr QRgb Darker = 0xffc6284a; // red 24: the ball in the next picture's light

// A wall with a ball at 30, 20 (16 x 16) and, when asked, a patch of the ball's colour.
QImage picture(QRgb ball, bool patch = false)
{
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Wall);
    for (int y = 20; y < 36; ++y)
        for (int x = 30; x < 46; ++x)
            image.setPixel(x, y, ball);
    if (patch) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                image.setPixel(x, y, ball);
    }
    return image;
}

struct Fixture {
    QImage shownPicture;
    QRect selection;
    QList<Bounds> shown;
    int applied = 0;
    bool applyStarts = true;
    // What the camera's bitmap compares as while Apply runs, as it does outside the live view.
    std::optional<ColourPreview::Comparison> answer;
    TeachingPanel panel{{[this] { return shownPicture; }, [this] { return selection; },
                         [this](const Bounds& b) { shown.append(b); },
                         [this] {
                             ++applied;
                             if (answer)
                                 panel.bitmapCompared(*answer);
                             return applyStarts;
                         }}};

    Fixture() { panel.markButton()->setChecked(true); }

    void show(const QImage& picture)
    {
        shownPicture = picture;
        panel.pictureChanged();
    }

    // Waits for the lesson of the samples as they are now.
    bool learn()
    {
        QSignalSpy spy(&panel, &TeachingPanel::learnt);
        return QTest::qWaitFor([&] { return !panel.isLearning() && !spy.isEmpty(); }, 10000);
    }
};
} // namespace

class TestTeachingPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Counts with thousands parted, as the test expects them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { failOnAnyWarning(); }
    void samplesFromTwoPictures();
    void sliderFromStrictToGenerous();
    void explainsWhenNothingSeparates();
    void removingSamples();
    void dragsOnlyWhileMarking();
    void addButtonsTakeTheSelection();
    void applyThenCheck();
};

// A box on the ball in each of two pictures, under two lights, and one on the wall: the
// list shows them, and the bounds shown take in the ball in both.
void TestTeachingPanel::samplesFromTwoPictures()
{
    Fixture f;
    QVERIFY(f.panel.sampleList()->count() == 0);
    QVERIFY(f.panel.summaryLabel()->text().contains("Mark Samples"));
    // Pictures that got no sample are not counted.
    f.show(picture(Darker));
    f.show(picture(Darker));
    f.show(picture(Red));
    f.panel.boxDrawn({32, 22, 8, 8}, false);
    f.panel.boxDrawn({60, 0, 20, 60}, true);
    f.show(picture(Darker));
    f.panel.boxDrawn({34, 24, 8, 8}, false);
    QVERIFY(f.learn());

    QCOMPARE(f.panel.sampleList()->count(), 3);
    QCOMPARE(f.panel.sampleList()->item(0)->text(), QStringLiteral("Object 1, picture 1\n64 pixels"));
    QCOMPARE(f.panel.sampleList()->item(1)->text(), QStringLiteral("Background 2, picture 1\n1,200 pixels"));
    QCOMPARE(f.panel.sampleList()->item(2)->text(), QStringLiteral("Object 3, picture 2\n64 pixels"));
    QVERIFY(!f.panel.sampleList()->item(0)->icon().isNull());
    QCOMPARE(f.panel.lesson().objectPixels, 128);
    QVERIFY(f.panel.lesson().separates);
    QVERIFY(!f.shown.isEmpty());
    const Bounds bounds = f.shown.last();
    QCOMPARE(bounds, (Bounds{192, 215, 40, 43, 72, 79}));
    QVERIFY(f.panel.summaryLabel()->text().startsWith("Takes in 100 % of the object (128 pixels)"));
    QVERIFY(f.panel.explanationLabel()->isHidden());
}

// The slider's points run from no spill to every object pixel, and each shows its bounds.
void TestTeachingPanel::sliderFromStrictToGenerous()
{
    Fixture f;
    f.show(picture(Red, true));
    f.panel.boxDrawn({30, 20, 16, 16}, false);
    f.panel.boxDrawn({0, 0, 40, 40}, true); // the patch and a corner of the ball
    QVERIFY(f.learn());
    QCOMPARE(f.panel.position(), int(BoundsSearch::curveLimits().indexOf(0.005)));

    f.panel.setPosition(0);
    QCOMPARE(f.panel.shownPoint().excluded, 0);
    f.panel.setPosition(f.panel.slider()->maximum());
    QCOMPARE(f.panel.shownPoint().coverage, 1.0);
    QVERIFY(ColourBounds::contains(f.shown.last(), 0xd000 | (10 << 5) | 9)); // red 26, green 10, blue 9
    QVERIFY(f.panel.explanationLabel()->isHidden());
    QVERIFY(f.panel.summaryLabel()->text().contains("of the background (1,600 pixels)"));
}

// The ball's colour on the wall too: the panel says no bounds separate them, selects the
// background sample that shares the colour and suggests what may help.
void TestTeachingPanel::explainsWhenNothingSeparates()
{
    Fixture f;
    f.show(picture(Red, true));
    f.panel.boxDrawn({32, 22, 8, 8}, false);
    f.panel.boxDrawn({60, 0, 20, 60}, true);
    f.panel.boxDrawn({0, 0, 25, 25}, true);
    QVERIFY(f.learn());
    QVERIFY(!f.panel.lesson().separates);
    QVERIFY(!f.panel.explanationLabel()->isHidden());
    const QString text = f.panel.explanationLabel()->text();
    QVERIFY2(text.contains("sample 3 (background, picture 1)"), qPrintable(text));
    QVERIFY2(text.contains("What may help: a darker or plainer background"), qPrintable(text));
    QCOMPARE(f.panel.sampleList()->currentRow(), 2);
    // No bounds take in any of the object within the spill: nothing to apply.
    QVERIFY(!f.panel.applyButton()->isEnabled());
}

void TestTeachingPanel::removingSamples()
{
    Fixture f;
    f.show(picture(Red, true));
    f.panel.boxDrawn({32, 22, 8, 8}, false);
    f.panel.boxDrawn({60, 0, 20, 60}, true);
    f.panel.boxDrawn({0, 0, 25, 25}, true);
    QVERIFY(f.learn());
    QVERIFY(!f.panel.lesson().separates);

    // The colliding sample selected and Delete pressed: the lesson is learnt again without it.
    f.panel.sampleList()->setCurrentRow(2);
    QSignalSpy spy(&f.panel, &TeachingPanel::learnt);
    QTest::keyClick(f.panel.sampleList(), Qt::Key_Delete);
    QVERIFY(QTest::qWaitFor([&] { return !spy.isEmpty() && !f.panel.isLearning(); }, 10000));
    QCOMPARE(f.panel.samples().size(), 2);
    QVERIFY(f.panel.lesson().separates);

    f.panel.clearSamples();
    QCOMPARE(f.panel.sampleList()->count(), 0);
    QCOMPARE(f.panel.lesson().objectPixels, 0);
    QVERIFY(!f.panel.applyButton()->isEnabled());
}

void TestTeachingPanel::dragsOnlyWhileMarking()
{
    Fixture f;
    f.show(picture(Red));
    f.panel.markButton()->setChecked(false);
    QVERIFY(!f.panel.isMarking());
    f.panel.boxDrawn({32, 22, 8, 8}, false);
    QVERIFY(f.panel.samples().isEmpty());
    f.panel.markButton()->setChecked(true);
    f.panel.boxDrawn({32, 22, 8, 8}, false);
    QCOMPARE(f.panel.samples().size(), 1);
}

// A box selected with the mouse or the keyboard is added with the buttons, whatever Mark
// Samples says; with none selected the panel says what to do.
void TestTeachingPanel::addButtonsTakeTheSelection()
{
    Fixture f;
    f.panel.markButton()->setChecked(false);
    f.show(picture(Red));
    f.panel.addObjectButton()->click();
    QVERIFY(f.panel.samples().isEmpty());
    QVERIFY(f.panel.summaryLabel()->text().startsWith("Select a box on the picture first"));
    f.selection = {32, 22, 8, 8};
    f.panel.addObjectButton()->click();
    f.selection = {60, 0, 20, 60};
    f.panel.addBackgroundButton()->click();
    QVERIFY(f.learn());
    QCOMPARE(f.panel.samples().size(), 2);
    QCOMPARE(f.panel.samples()[0].kind, Sample::Kind::Include);
    QCOMPARE(f.panel.samples()[1].kind, Sample::Kind::Exclude);
    QVERIFY(f.panel.lesson().separates);
    QVERIFY(!f.panel.lesson().implicitBackground);
}

// Apply sends the bounds shown; the next bitmap's comparison is the check, and only that one.
void TestTeachingPanel::applyThenCheck()
{
    Fixture f;
    f.show(picture(Red));
    f.panel.boxDrawn({32, 22, 8, 8}, false);
    QVERIFY(f.learn());
    QVERIFY(f.panel.applyButton()->isEnabled());
    ColourPreview::Comparison comparison;
    comparison.both = 12;
    comparison.cameraOnly = 1;
    comparison.previewOnly = 2;
    comparison.neither = 4785;
    f.panel.bitmapCompared(comparison); // before any Apply: no check
    QVERIFY(f.panel.checkLabel()->text().isEmpty());

    f.panel.applyButton()->click();
    QCOMPARE(f.applied, 1);
    QCOMPARE(f.shown.last(), (Bounds{208, 215, 40, 43, 72, 79}));
    QVERIFY(f.panel.checkLabel()->text().contains("waiting"));
    f.panel.bitmapCompared(comparison);
    QCOMPARE(f.panel.checkLabel()->text(),
             QStringLiteral("The camera's bitmap agrees with the prediction in 4797 of 4800 cells: 12 marked by "
                            "both, 1 only by the camera, 2 only by the prediction."));

    // An Apply that could not start waits for no bitmap.
    f.applyStarts = false;
    f.panel.applyButton()->click();
    QVERIFY(f.panel.checkLabel()->text().isEmpty());
    comparison.both = 99;
    f.panel.bitmapCompared(comparison);
    QVERIFY(f.panel.checkLabel()->text().isEmpty());

    // The bitmap that comes while Apply runs is the check.
    f.applyStarts = true;
    comparison.both = 13;
    comparison.neither = 4784;
    f.answer = comparison;
    f.panel.applyButton()->click();
    QVERIFY2(f.panel.checkLabel()->text().contains("13 marked by both"), qPrintable(f.panel.checkLabel()->text()));
    QVERIFY(!f.panel.checkLabel()->text().contains("moved"));

    // As many marks as predicted, none in the same place: the scene moved after the picture.
    f.answer = ColourPreview::Comparison{0, 64, 64, 4672, {}};
    f.panel.applyButton()->click();
    QVERIFY2(f.panel.checkLabel()->text().contains("moved since the picture was taken"),
             qPrintable(f.panel.checkLabel()->text()));

    // Another sample: the check was of the bounds before it.
    f.panel.boxDrawn({0, 0, 10, 10}, true);
    QVERIFY(f.panel.checkLabel()->text().isEmpty());
}

QTEST_MAIN(TestTeachingPanel)
#include "tst_teachingpanel.moc"
