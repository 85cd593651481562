// How well colour bounds taught from one box on an object mark that object, on pictures of
// the simulated camera whose true object masks are known, one figure a line as NAME VALUE UNIT.
//
// Every scene shows one of the simulated scene's objects at the middle of a 640 x 480 frame,
// under dim, indoor or bright light with the automatic controls off, with sensor noise, on
// a plain wall or on the tiled wall with the other objects about. One include box inside the
// object, half its size, is the only mark. Side by side: the bounds of Track Selection at
// level 50 (the mean of the box's pixels plus or minus the level's multiple of their spread)
// and the teacher's at its default spill. For each, the share of the object's pixels they
// mark and the share of all other pixels, as median and worst over the scenes.
//
// Goal: the teacher marks at least 95 % of the object with at most 1 % of the rest on every
// scene where some box can (found from the true masks), and is never worse than the formula
// on both counts at once. Also the time the teacher takes for a frame's samples, and for a
// picture of random colours in both the object and the background, the hardest case there is.
#include "colour/boundsteacher.h"
#include "colour/colourbounds.h"
#include "simscene.h"
#include "simsensor.h"
#include "tarsic4_qimage.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using ColourBounds::Bounds;

constexpr int Width = sim::Picture::Width;
constexpr int Height = sim::Picture::Height;

void figure(const QByteArray& name, double value, const char* unit)
{
    std::printf("%s %.6g %s\n", name.constData(), value, unit);
    std::fflush(stdout);
}

// A dim picture is a noisy one: the sensor's own noise against less light.
struct Light {
    const char* name;
    double level;
    int noise; // levels either way
};
constexpr Light Lights[] = {{"dim", 0.45, 14}, {"indoor", 0.8, 9}, {"bright", 1.15, 6}};

struct Scene {
    QByteArray name;
    QImage frame;              // RGB565, as the camera sends it
    QImage shown;              // as the window shows it
    std::vector<bool> object;  // true where the frame shows the object
    QRect includeBox;
};

// Things of many colours on the busy wall, some close to an object's own: an orange, a
// mustard, a purple, a teal, a brown, a pink, an olive, a navy, a crimson and a mint one.
constexpr sim::Rgb Clutter[] = {{230, 120, 40}, {200, 180, 60}, {120, 60, 160}, {40, 150, 150}, {110, 70, 40},
                                {220, 110, 150}, {90, 130, 50}, {60, 60, 120},  {170, 40, 90},  {60, 200, 120}};

// The target object at the middle; on the busy wall the others and the clutter stand around it.
Scene makeScene(int target, const Light& light, bool busy)
{
    const sim::Scene standard = sim::Scene::standard();
    const QList<sim::Scene::Object>& objects = standard.objects();
    sim::Scene scene({150, 140, 125});
    scene.setTextured(busy);
    scene.setNoise(light.noise);
    scene.setLight(light.level, 0, 0, standard.lightTint());
    if (busy) {
        // A ring of places around the middle, one for each thing.
        QList<sim::Scene::Object> things;
        for (int i = 0; i < objects.size(); ++i) {
            if (i != target)
                things.append(objects[i]);
        }
        for (const sim::Rgb& colour : Clutter) {
            sim::Scene::Object thing;
            thing.shape = things.size() % 2 ? sim::Scene::Shape::Disc : sim::Scene::Shape::Box;
            thing.colour = colour;
            thing.size = 26;
            things.append(thing);
        }
        for (int i = 0; i < things.size(); ++i) {
            const double angle = 6.283185307179586 * i / things.size();
            things[i].path = {Width / 2.0 + 230 * std::cos(angle), Height / 2.0 + 170 * std::sin(angle), 0, 0, 0, 0, 0, 0};
            scene.addObject(things[i]);
        }
    }
    sim::Scene::Object object = objects[target];
    object.path = {Width / 2.0, Height / 2.0, 0, 0, 0, 0, 0, 0};
    scene.addObject(object);
    const int index = scene.objects().size() - 1;

    sim::SensorRegisters registers;
    registers.setAutoGain(false);
    registers.setAutoWhite(false);
    const sim::Picture picture(scene, 0, registers, 0, 0, 1);

    Scene result;
    static const char* const names[] = {"green", "blue", "red"};
    result.name = (target < 3 ? QByteArray(names[target]) : "object" + QByteArray::number(target + 1)) + '_'
        + light.name + '_' + (busy ? "busy" : "plain");
    result.frame = QImage(Width, Height, QImage::Format_RGB16);
    result.object.resize(size_t(Width) * Height);
    for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<uint16_t*>(result.frame.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            line[x] = sim::toRgb565(picture.sensorPixel(x, y));
            result.object[size_t(y) * Width + size_t(x)] = picture.objectAt(x, y) == index;
        }
    }
    result.shown = tarsic4::frameImage(reinterpret_cast<const uint16_t*>(result.frame.constBits()), Width, Height);
    const int half = int(object.size / 2);
    result.includeBox = QRect(Width / 2 - half, Height / 2 - half, 2 * half, 2 * half);
    return result;
}

struct Marks {
    double object = 0; // share of the object's pixels marked
    double other = 0;  // share of all other pixels marked
};

Marks marks(const Scene& scene, const Bounds& bounds)
{
    qint64 object = 0, objectMarked = 0, other = 0, otherMarked = 0;
    for (int y = 0; y < Height; ++y) {
        const auto* line = reinterpret_cast<const uint16_t*>(scene.frame.constScanLine(y));
        for (int x = 0; x < Width; ++x) {
            const bool marked = ColourBounds::contains(bounds, line[x]);
            if (scene.object[size_t(y) * Width + size_t(x)]) {
                ++object;
                objectMarked += marked;
            } else {
                ++other;
                otherMarked += marked;
            }
        }
    }
    return {object ? double(objectMarked) / double(object) : 0.0, other ? double(otherMarked) / double(other) : 0.0};
}

// Whether any box on the steps marks at least 95 % of the object and at most 1 % of the rest.
bool someBoxCan(const Scene& scene)
{
    BoundsSearch::ColourCounts object, other;
    for (int y = 0; y < Height; ++y) {
        const auto* line = reinterpret_cast<const uint16_t*>(scene.frame.constScanLine(y));
        for (int x = 0; x < Width; ++x)
            (scene.object[size_t(y) * Width + size_t(x)] ? object : other).add(line[x]);
    }
    return BoundsSearch::Search(object, other).best(0.01).coverage >= 0.95;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void summary(const char* who, const std::vector<Marks>& all)
{
    std::vector<double> object, other;
    for (const Marks& m : all) {
        object.push_back(100 * m.object);
        other.push_back(100 * m.other);
    }
    figure(QByteArray("teach_") + who + "_object_median", median(object), "%");
    figure(QByteArray("teach_") + who + "_object_worst", *std::min_element(object.begin(), object.end()), "%");
    figure(QByteArray("teach_") + who + "_other_median", median(other), "%");
    figure(QByteArray("teach_") + who + "_other_worst", *std::max_element(other.begin(), other.end()), "%");
}

// Random colours everywhere: every step is used, so no bound prunes the search. The time for
// the default spill alone, and for the whole curve with it.
std::pair<double, double> hardestSearchMs()
{
    std::mt19937 random(1);
    BoundsSearch::ColourCounts object, background;
    for (int i = 0; i < 100000; ++i)
        object.add(uint16_t(random()));
    for (int i = 0; i < Width * Height - 100000; ++i)
        background.add(uint16_t(random()));
    QElapsedTimer timer;
    timer.start();
    const BoundsSearch::Search search(object, background);
    search.best(BoundsTeacher::DefaultSpill);
    const double best = timer.nsecsElapsed() / 1e6;
    timer.start();
    search.curve();
    return {best, timer.nsecsElapsed() / 1e6};
}

// The red ball on the busy wall under all three lights, a box on it in each picture: the
// object's colours spread along the whole range of brightness.
double threeLightsMs()
{
    QList<BoundsTeacher::Sample> samples;
    int frame = 0;
    for (const Light& light : Lights) {
        const Scene scene = makeScene(2, light, true);
        samples.append({BoundsTeacher::Sample::Kind::Include, ++frame, scene.frame, scene.includeBox});
    }
    QElapsedTimer timer;
    timer.start();
    BoundsTeacher::teach(samples);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    std::vector<Marks> formula, teacher;
    std::vector<double> teachMs, curveMs;
    int possible = 0, met = 0, worseOnBoth = 0;
    const int objects = int(sim::Scene::standard().objects().size());
    for (int target = 0; target < objects; ++target) {
        for (const Light& light : Lights) {
            for (bool busy : {false, true}) {
                const Scene scene = makeScene(target, light, busy);
                const Marks byFormula = marks(scene, ColourBounds::ofSpread(scene.shown.copy(scene.includeBox), 50));

                QElapsedTimer timer;
                timer.start();
                const BoundsTeacher::Lesson lesson
                    = BoundsTeacher::teach({{BoundsTeacher::Sample::Kind::Include, 1, scene.frame, scene.includeBox}});
                teachMs.push_back(timer.nsecsElapsed() / 1e6);
                const Marks byTeacher = marks(scene, lesson.chosen.bounds());

                formula.push_back(byFormula);
                teacher.push_back(byTeacher);
                figure("scene_" + scene.name + "_formula_object", 100 * byFormula.object, "%");
                figure("scene_" + scene.name + "_formula_other", 100 * byFormula.other, "%");
                figure("scene_" + scene.name + "_teacher_object", 100 * byTeacher.object, "%");
                figure("scene_" + scene.name + "_teacher_other", 100 * byTeacher.other, "%");
                if (someBoxCan(scene)) {
                    ++possible;
                    met += byTeacher.object >= 0.95 && byTeacher.other <= 0.01;
                }
                worseOnBoth += byTeacher.object < byFormula.object && byTeacher.other > byFormula.other;
            }
        }
    }
    summary("formula", formula);
    summary("teacher", teacher);
    figure("teach_scenes", double(formula.size()), "scenes");
    figure("teach_goal_possible", possible, "scenes");
    figure("teach_goal_met", met, "scenes");
    figure("teach_worse_on_both", worseOnBoth, "scenes");
    figure("teach_time_median", median(teachMs), "ms");
    figure("teach_time_worst", *std::max_element(teachMs.begin(), teachMs.end()), "ms");
    figure("teach_time_three_lights", threeLightsMs(), "ms");
    const auto [best, curve] = hardestSearchMs();
    figure("teach_search_random_colours", best, "ms");
    figure("teach_curve_random_colours", curve, "ms");
    return 0;
}
