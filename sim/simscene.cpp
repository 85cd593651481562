/*
 * Works out the colour of a world point at a given time: objects moved along sine paths, in front
 * of a flat or tiled background. placedAt() fixes the object positions for one moment, and
 * objectAt() and colourAt() then test points against that list, so the sines are computed once per
 * picture and not per pixel. Light and noise are settings that the scene keeps for others to
 * apply; colourAt() returns the colour without them.
 */
#include "simscene.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double TwoPi = 6.283185307179586;

double swing(double amplitude, double periodMs, double phase, qint64 timeMs)
{
    // A period of 0 would divide by zero below, so the value rests where the phase puts it. With
    // phase 0 that is 0, which leaves an unswinging light at its base level.
    if (periodMs <= 0 || amplitude == 0)
        return amplitude * std::sin(phase);
    return amplitude * std::sin(TwoPi * double(timeMs) / periodMs + phase);
}

int clampByte(double v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5);
}

// A small fixed pattern of grain, the same for the same world point.
int grain(int x, int y)
{
    // The arithmetic is unsigned, so negative coordinates and overflow wrap in a defined way.
    // Three of the hash's top four bits give 0 ... 7 before the shift to -4.
    quint32 h = quint32(x) * 374761393u + quint32(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h >> 28) & 7) - 4; // -4 ... 3
}

} // namespace

quint16 toRgb565(const Rgb& c)
{
    // Channels must already be 0 ... 255, or they spill into their neighbours' bits. {255, 128, 8}
    // becomes 31, 32 and 1, packed as 0xFC01.
    return quint16(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

Rgb fromRgb565(quint16 pixel)
{
    const int r5 = (pixel >> 11) & 0x1f;
    const int g6 = (pixel >> 5) & 0x3f;
    const int b5 = pixel & 0x1f;
    // Filling the low bits from the top ones keeps both ends exact: 31 widens to 255 and 0 stays
    // 0, where a plain shift would stop at 248.
    return {(r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2)};
}

bool Scene::Placed::contains(double px, double py) const
{
    const double dx = px - x;
    const double dy = py - y;
    if (shape == Shape::Disc)
        return dx * dx + dy * dy <= size * size;
    return std::abs(dx) <= size && std::abs(dy) <= size;
}

Scene::Scene(Rgb background)
    : m_background(background)
{
}

Scene Scene::standard()
{
    // Slow paths: at most about 8 pixels a second, so an object takes about a minute to
    // cross the picture, and a quick frame and the bitmap after it show it in nearly one place.
    Scene scene({150, 140, 125});
    scene.setTextured(true);
    scene.setNoise(2);
    // Indoor light: warm, and a little brighter and darker as clouds pass the window.
    scene.setLight(0.8, 0.15, 40000, {1.12, 1.0, 0.82});

    Object green;
    green.shape = Shape::Box;
    green.colour = {40, 170, 70};
    green.size = 32;
    green.path = {200, 330, 120, 80, 94000, 63000, 0.0, 1.2};
    scene.addObject(green);

    Object blue;
    blue.shape = Shape::Disc;
    blue.colour = {40, 70, 200};
    blue.size = 28;
    blue.path = {470, 150, 110, 90, 86000, 71000, 2.0, 0.4};
    scene.addObject(blue);

    Object red;
    red.shape = Shape::Disc;
    red.colour = {210, 35, 45};
    red.size = 36;
    red.path = {320, 240, 180, 120, 141000, 94000, 0.0, 0.7};
    scene.addObject(red);
    return scene;
}

QList<Scene::Placed> Scene::placedAt(qint64 timeMs) const
{
    QList<Placed> placed;
    placed.reserve(m_objects.size());
    for (const Object& o : m_objects) {
        Placed p;
        p.shape = o.shape;
        p.colour = o.colour;
        p.size = o.size;
        p.x = o.path.centreX + swing(o.path.amplitudeX, o.path.periodXMs, o.path.phaseX, timeMs);
        p.y = o.path.centreY + swing(o.path.amplitudeY, o.path.periodYMs, o.path.phaseY, timeMs);
        placed.append(p);
    }
    return placed;
}

void Scene::setLight(double base, double swingAmount, double periodMs, std::array<double, 3> tint)
{
    m_lightBase = base;
    m_lightSwing = swingAmount;
    m_lightPeriodMs = periodMs;
    m_tint = tint;
}

double Scene::lightLevel(qint64 timeMs) const
{
    // The standard scene runs from 0.65 to 0.95. The automatic gain divides by this level, so it
    // has to stay above zero.
    return m_lightBase + swing(m_lightSwing, m_lightPeriodMs, 0.0, timeMs);
}

Rgb Scene::background(double x, double y) const
{
    if (!m_textured)
        return m_background;
    // Tiles of 40 with grey joints, a soft fall-off towards the floor, and grain.
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    // The remainder takes the sign of the dividend, so the second step brings it back to 0 ... 39:
    // for -1 it gives -1, then 39.
    const int tx = ((ix % 40) + 40) % 40;
    const int ty = ((iy % 40) + 40) % 40;
    if (tx < 2 || ty < 2)
        return {95, 92, 88};
    // Taking tx and ty off first makes both divisions exact for negative points too, so the light
    // and dark tiles alternate evenly across zero.
    const int tile = (((ix - tx) / 40 + (iy - ty) / 40) & 1) ? 8 : -8;
    // The factor is 1 at y = 0 and 0.85 at y = 480; the clamp holds it between 1.15 and 0.7 when
    // the view moves far up or down.
    const double shade = 1.0 - 0.15 * std::clamp(y / 480.0, -1.0, 2.0);
    const int g = grain(ix, iy);
    return {clampByte((m_background.r + tile) * shade + g), clampByte((m_background.g + tile) * shade + g),
            clampByte((m_background.b + tile) * shade + g)};
}

int Scene::objectAt(const QList<Placed>& placed, double x, double y)
{
    // Objects are stored back to front, so the search from the end meets the frontmost one first.
    for (qsizetype i = placed.size() - 1; i >= 0; --i) {
        if (placed[i].contains(x, y))
            return int(i);
    }
    return -1;
}

Rgb Scene::colourAt(const QList<Placed>& placed, const Scene& scene, double x, double y)
{
    const int object = objectAt(placed, x, y);
    return object >= 0 ? placed[object].colour : scene.background(x, y);
}

} // namespace sim
