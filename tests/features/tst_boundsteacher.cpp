// Bounds taught by examples: the search for the best box on the RGB565 steps, and the
// teacher that gathers samples from pictures, tells when nothing separates and why.
#include "colour/boundsteacher.h"
#include "testsupport.h"

#include <QTest>

#include <random>

using BoundsSearch::Box;
using BoundsSearch::ColourCounts;
using BoundsSearch::Point;
using BoundsSearch::Search;
using BoundsTeacher::Advice;
using BoundsTeacher::Sample;

Q_DECLARE_METATYPE(Box)

namespace {

constexpr uint16_t rgb565(int r5, int g6, int b5)
{
    return uint16_t((r5 << 11) | (g6 << 5) | b5);
}

// `count` pixels spread evenly over the steps of a box.
void addCluster(ColourCounts* counts, const Box& box, int count, std::mt19937* random)
{
    const auto pick = [&](int low, int high) { return low + int((*random)() % unsigned(high - low + 1)); };
    for (int i = 0; i < count; ++i)
        counts->add(rgb565(pick(box.redMin, box.redMax), pick(box.greenMin, box.greenMax),
                           pick(box.blueMin, box.blueMax)));
}

// A picture of one colour with boxes of others painted on it.
struct Paint {
    QRect area;
    uint16_t colour;
};
QImage picture(uint16_t background, const QList<Paint>& paints, QSize size = {80, 60})
{
    QImage image(size, QImage::Format_RGB16);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<uint16_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = background;
            for (const Paint& paint : paints) {
                if (paint.area.contains(x, y))
                    line[x] = paint.colour;
            }
        }
    }
    return image;
}

Sample include(int frame, const QImage& image, const QRect& box)
{
    return {Sample::Kind::Include, frame, image, box};
}

Sample exclude(int frame, const QImage& image, const QRect& box)
{
    return {Sample::Kind::Exclude, frame, image, box};
}

} // namespace

namespace BoundsSearch {
char* toString(const Box& b)
{
    return QTest::toString(QStringLiteral("r %1-%2 g %3-%4 b %5-%6")
                               .arg(b.redMin).arg(b.redMax).arg(b.greenMin).arg(b.greenMax).arg(b.blueMin).arg(b.blueMax));
}
} // namespace BoundsSearch

class TestBoundsTeacher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void stepsAndBounds();
    void separableClusters_data();
    void separableClusters();
    void overlappingClustersAgainstBruteForce_data();
    void overlappingClustersAgainstBruteForce();
    void curveRunsFromStrictToGenerous();
    void samplesFromTwoFramesCombine();
    void withoutExcludeSamplesTheRestIsBackground();
    void nothingSeparates_data();
    void nothingSeparates();
    void noObjectNoBounds();
};

void TestBoundsTeacher::stepsAndBounds()
{
    const Box box{26, 27, 10, 12, 0, 31};
    QCOMPARE(BoundsSearch::boundsOf(box), (ColourBounds::Bounds{208, 223, 40, 51, 0, 255}));
    QCOMPARE(BoundsSearch::boxOf(BoundsSearch::boundsOf(box)), box);
    // Bounds inside a step meet it, as a preview marks it.
    QCOMPARE(BoundsSearch::boxOf({100, 110, 0, 255, 0, 255}), (Box{12, 13, 0, 63, 0, 31}));
}

void TestBoundsTeacher::separableClusters_data()
{
    QTest::addColumn<Box>("object");
    QTest::addColumn<QList<Box>>("background");
    const Box object{20, 22, 30, 34, 5, 7};
    QTest::newRow("background far off") << object << QList<Box>{{2, 6, 2, 10, 20, 28}};
    // Right against the object on every side: one step off is enough.
    QTest::newRow("neighbours on every side")
        << object
        << QList<Box>{{19, 19, 30, 34, 5, 7}, {23, 23, 30, 34, 5, 7}, {20, 22, 29, 29, 5, 7},
                      {20, 22, 35, 35, 5, 7}, {20, 22, 30, 34, 4, 4}, {20, 22, 30, 34, 8, 8}};
    QTest::newRow("wrapped in a shell") << object << QList<Box>{{18, 24, 28, 36, 3, 9}};
    QTest::newRow("at the ends of the range") << Box{0, 1, 62, 63, 30, 31} << QList<Box>{{2, 31, 0, 61, 0, 29}};
}

// All of the object in, none of the background: the box is the object's own steps.
void TestBoundsTeacher::separableClusters()
{
    QFETCH(Box, object);
    QFETCH(QList<Box>, background);
    std::mt19937 random(3);
    ColourCounts in, out;
    addCluster(&in, object, 2000, &random);
    // The shell's inside is left empty: its object pixels are taken out again below.
    for (const Box& box : background)
        addCluster(&out, box, 5000, &random);
    ColourCounts shellFree;
    for (int p = 0; p < 65536; ++p) {
        const uint16_t pixel = uint16_t(p);
        const int r = ColourBounds::red5(pixel), g = ColourBounds::green6(pixel), b = ColourBounds::blue5(pixel);
        const bool inObject = r >= object.redMin && r <= object.redMax && g >= object.greenMin && g <= object.greenMax
            && b >= object.blueMin && b <= object.blueMax;
        if (!inObject && out.count(pixel))
            shellFree.add(pixel, out.count(pixel));
    }
    const Point best = Search(in, shellFree).best(0.0);
    QCOMPARE(best.box, object);
    QCOMPARE(best.coverage, 1.0);
    QCOMPARE(best.excluded, 0);
}

void TestBoundsTeacher::overlappingClustersAgainstBruteForce_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<double>("spill");
    for (int seed = 1; seed <= 12; ++seed) {
        for (double spill : {0.0, 0.005, 0.05, 0.3}) {
            QTest::addRow("seed %d, spill %g %%", seed, spill * 100) << seed << spill;
        }
    }
}

// Clusters that overlap on a coarse grid of steps, where every box can be tried: the search
// stays within the spill and takes in as much as the best box there is.
void TestBoundsTeacher::overlappingClustersAgainstBruteForce()
{
    QFETCH(int, seed);
    QFETCH(double, spill);
    std::mt19937 random{unsigned(seed)};
    const Box grid{10, 15, 20, 27, 3, 8};
    // Boxes anywhere on the grid: two of object, two of background, and a few stray pixels.
    const auto somewhere = [&] {
        const auto range = [&](int low, int high) {
            const int a = low + int(random() % unsigned(high - low + 1));
            const int b = low + int(random() % unsigned(high - low + 1));
            return std::pair{std::min(a, b), std::max(a, b)};
        };
        const auto [r0, r1] = range(grid.redMin, grid.redMax);
        const auto [g0, g1] = range(grid.greenMin, grid.greenMax);
        const auto [b0, b1] = range(grid.blueMin, grid.blueMax);
        return Box{r0, r1, g0, g1, b0, b1};
    };
    ColourCounts in, out;
    addCluster(&in, somewhere(), 300, &random);
    addCluster(&in, somewhere(), 150, &random);
    addCluster(&in, grid, 20, &random);
    addCluster(&out, somewhere(), 600, &random);
    addCluster(&out, somewhere(), 300, &random);
    const Search search(in, out);
    const qint64 limit = qint64(spill * double(out.total()) + 1e-6);

    qint64 bestIncluded = -1;
    for (int r0 = grid.redMin; r0 <= grid.redMax; ++r0)
        for (int r1 = r0; r1 <= grid.redMax; ++r1)
            for (int g0 = grid.greenMin; g0 <= grid.greenMax; ++g0)
                for (int g1 = g0; g1 <= grid.greenMax; ++g1)
                    for (int b0 = grid.blueMin; b0 <= grid.blueMax; ++b0)
                        for (int b1 = b0; b1 <= grid.blueMax; ++b1) {
                            const Point p = search.measure({r0, r1, g0, g1, b0, b1});
                            if (p.excluded <= limit)
                                bestIncluded = std::max(bestIncluded, p.included);
                        }

    const Point best = search.best(spill);
    QVERIFY2(best.excluded <= limit, qPrintable(QStringLiteral("%1 > %2").arg(best.excluded).arg(limit)));
    QCOMPARE(best.included, bestIncluded);
    // What it says it takes in is what the box takes in.
    const Point measured = search.measure(best.box);
    QCOMPARE(measured.included, best.included);
    QCOMPARE(measured.excluded, best.excluded);
}

void TestBoundsTeacher::curveRunsFromStrictToGenerous()
{
    std::mt19937 random(9);
    ColourCounts in, out;
    addCluster(&in, {10, 14, 20, 28, 3, 7}, 3000, &random);
    addCluster(&out, {12, 18, 24, 34, 5, 11}, 6000, &random);
    const Search search(in, out);
    const QList<Point> curve = search.curve();
    QCOMPARE(curve.size(), BoundsSearch::curveLimits().size());
    QCOMPARE(curve.first().excluded, 0);
    QCOMPARE(curve.last().coverage, 1.0);
    for (int i = 1; i < curve.size(); ++i) {
        QVERIFY(curve[i].included >= curve[i - 1].included);
        QVERIFY(curve[i].spill <= curve[i].spillLimit + 1e-9);
    }
    // The curve's point at a limit is the answer for that limit alone.
    const int middle = int(BoundsSearch::curveLimits().indexOf(0.005));
    QCOMPARE(search.best(0.005).included, curve[middle].included);
}

// The object under two lights, one picture each: bounds from both pictures take it in
// under either; from one picture only under that one's.
void TestBoundsTeacher::samplesFromTwoFramesCombine()
{
    const uint16_t wall = rgb565(4, 8, 4);
    const uint16_t dimRed = rgb565(18, 6, 4), brightRed = rgb565(26, 10, 7);
    const uint16_t orange = rgb565(30, 30, 4); // beyond the bright red, in the second picture only
    const QRect ball(30, 20, 10, 10);
    const QImage dim = picture(wall, {{ball, dimRed}});
    const QImage bright = picture(wall, {{ball, brightRed}, {{0, 0, 20, 20}, orange}});
    const QList<Sample> both = {include(1, dim, ball), include(2, bright, ball), exclude(1, dim, {0, 40, 20, 20}),
                                exclude(2, bright, {0, 0, 20, 20})};

    const BoundsTeacher::Lesson lesson = BoundsTeacher::teach(both);
    QCOMPARE(lesson.objectPixels, 200);
    QCOMPARE(lesson.backgroundPixels, 800);
    QVERIFY(lesson.separates);
    QCOMPARE(lesson.chosen.box, (Box{18, 26, 6, 10, 4, 7}));
    QCOMPARE(lesson.chosen.excluded, 0);

    const BoundsTeacher::Lesson first = BoundsTeacher::teach({both[0], both[2]});
    QVERIFY(ColourBounds::contains(first.chosen.bounds(), dimRed));
    QVERIFY(!ColourBounds::contains(first.chosen.bounds(), brightRed));
}

// With no exclude sample, what lies away from the object boxes is background; what lies
// just around them is left out, since the object goes on past a box drawn inside it.
void TestBoundsTeacher::withoutExcludeSamplesTheRestIsBackground()
{
    const uint16_t wall = rgb565(16, 32, 16), red = rgb565(26, 10, 7), darkRed = rgb565(24, 10, 7);
    const QRect ball(30, 20, 20, 20);
    const QRect box(35, 25, 10, 10); // inside the ball
    // A dark red patch far off, and a darker rim of the ball just outside the box.
    const QImage image = picture(wall, {{{0, 0, 10, 10}, darkRed}, {ball, darkRed}, {ball.adjusted(4, 4, -4, -4), red}});
    const BoundsTeacher::Lesson lesson = BoundsTeacher::teach({include(1, image, box)});
    QVERIFY(lesson.implicitBackground);
    QVERIFY(lesson.separates);
    QVERIFY(ColourBounds::contains(lesson.chosen.bounds(), red));
    QVERIFY(!ColourBounds::contains(lesson.chosen.bounds(), darkRed));
    QVERIFY(!ColourBounds::contains(lesson.chosen.bounds(), wall));
    // The ball's rim is within the margin: no background pixel of it is counted.
    const int margin = BoundsTeacher::backgroundMargin(box);
    const QRect kept = box.adjusted(-margin, -margin, margin, margin) & image.rect();
    QCOMPARE(lesson.backgroundPixels, qint64(80 * 60) - kept.width() * kept.height());
}

void TestBoundsTeacher::nothingSeparates_data()
{
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<int>("collidingSample");
    QTest::addColumn<QList<Advice>>("advice");

    const uint16_t wall = rgb565(10, 20, 10), red = rgb565(26, 10, 7), darkRed = rgb565(6, 2, 1);
    const QRect ball(30, 20, 20, 20);
    // The wall behind the object has its colour: a patch of it, or every second pixel of it.
    const QImage patch = picture(wall, {{ball, red}, {{0, 0, 20, 20}, red}});
    QList<Paint> dots;
    for (int y = 0; y < 60; y += 2)
        for (int x = (y / 2) % 2; x < 30; x += 4)
            dots.append({{x, y, 1, 1}, red});
    dots.append({ball, red});
    const QImage speckled = picture(wall, dots);
    const QImage dark = picture(wall, {{ball, darkRed}, {{0, 0, 20, 20}, darkRed}});
    const QImage lighter = picture(wall, {{ball, rgb565(28, 12, 8)}});

    QTest::newRow("a patch of the object's colour")
        << QList<Sample>{include(1, patch, ball), exclude(1, patch, {60, 0, 20, 20}), exclude(1, patch, {0, 0, 25, 25})}
        << 2 << QList<Advice>{Advice::PlainerBackground};
    QTest::newRow("scattered pixels of it")
        << QList<Sample>{include(1, speckled, ball), exclude(1, speckled, {0, 0, 30, 60})} << 1
        << QList<Advice>{Advice::PlainerBackground, Advice::NoiseFilter};
    QTest::newRow("a dark object") << QList<Sample>{include(1, dark, ball), exclude(1, dark, {0, 0, 20, 20})} << 1
                                   << QList<Advice>{Advice::PlainerBackground, Advice::MoreLight};
    QTest::newRow("its colour changes between pictures")
        << QList<Sample>{include(1, patch, ball), include(2, lighter, ball), exclude(1, patch, {0, 0, 20, 20})} << 2
        << QList<Advice>{Advice::PlainerBackground, Advice::WhiteBalanceOff};
    QTest::newRow("no background marked") << QList<Sample>{include(1, patch, ball)} << -1
                                          << QList<Advice>{Advice::MarkBackground, Advice::PlainerBackground};
}

// The object's colours lie among the background's: the teacher says so, names the sample
// that takes most of the object's colours and suggests what may help.
void TestBoundsTeacher::nothingSeparates()
{
    QFETCH(QList<Sample>, samples);
    QFETCH(int, collidingSample);
    QFETCH(QList<Advice>, advice);
    const BoundsTeacher::Lesson lesson = BoundsTeacher::teach(samples);
    QVERIFY(!lesson.separates);
    QVERIFY(lesson.chosen.coverage < BoundsTeacher::GoodCoverage);
    QVERIFY(lesson.chosen.spill <= BoundsTeacher::DefaultSpill);
    QCOMPARE(lesson.collision.sample, collidingSample);
    QVERIFY(lesson.collision.pixels > 0);
    QVERIFY(lesson.collision.share > 0 && lesson.collision.share <= 1);
    QCOMPARE(lesson.advice, advice);
}

void TestBoundsTeacher::noObjectNoBounds()
{
    const QImage image = picture(rgb565(1, 2, 3), {});
    const BoundsTeacher::Lesson lesson = BoundsTeacher::teach({exclude(1, image, {0, 0, 10, 10}), include(1, image, {})});
    QCOMPARE(lesson.objectPixels, 0);
    QVERIFY(!lesson.separates);
    QVERIFY(!ColourBounds::contains(lesson.chosen.bounds(), rgb565(1, 2, 3)));
    QCOMPARE(lesson.chosen.excluded, 0);
}

QTEST_GUILESS_MAIN(TestBoundsTeacher)
#include "tst_boundsteacher.moc"
