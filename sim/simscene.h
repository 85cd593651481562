#pragma once

#include <QList>
#include <QtGlobal>

#include <array>

namespace sim {

// An 8-bit colour.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;

    int operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : b; }
    friend bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }
};

// Frames go out as RGB565; the host widens them again by repeating the top bits.
quint16 toRgb565(const Rgb& c);
Rgb fromRgb565(quint16 pixel);

// What is in front of the camera: a background and objects that drift on slow paths,
// in world coordinates where the camera looking straight ahead sees 0 ... 640 by 0 ... 480.
// Time is in milliseconds.
class Scene
{
public:
    enum class Shape { Disc, Box };

    // Centre + amplitude * sin(2 pi t / period + phase) on each axis; a period of 0 holds still.
    struct Path {
        double centreX = 0, centreY = 0;
        double amplitudeX = 0, amplitudeY = 0;
        double periodXMs = 0, periodYMs = 0;
        double phaseX = 0, phaseY = 0;
    };

    struct Object {
        Shape shape = Shape::Disc;
        Rgb colour;
        double size = 10; // radius of a disc, half the side of a box
        Path path;
    };

    // An object where it is at one moment.
    struct Placed {
        Shape shape = Shape::Disc;
        Rgb colour;
        double x = 0, y = 0, size = 0;
        bool contains(double px, double py) const;
    };

    // A flat background under steady white light.
    explicit Scene(Rgb background = {128, 128, 128});
    // The picture a user sees: three objects over a tiled wall, in slowly changing warm light.
    static Scene standard();

    void addObject(const Object& object) { m_objects.append(object); }
    const QList<Object>& objects() const { return m_objects; }
    // Back to front.
    QList<Placed> placedAt(qint64 timeMs) const;

    void setTextured(bool on) { m_textured = on; }
    // The sensor's noise: each channel of each pixel off by up to this many levels, anew
    // every frame.
    void setNoise(int levels) { m_noise = levels; }
    int noise() const { return m_noise; }
    // Light level base + swing * sin(2 pi t / period), tinted per channel.
    void setLight(double base, double swing, double periodMs, std::array<double, 3> tint);
    double lightLevel(qint64 timeMs) const;
    const std::array<double, 3>& lightTint() const { return m_tint; }

    // The scene's own colour at a world point (before light, lens and processing).
    Rgb background(double x, double y) const;
    static Rgb colourAt(const QList<Placed>& placed, const Scene& scene, double x, double y);
    // Which object is seen at a world point: its index in `placed` (the frontmost where
    // they overlap), or -1 for the background.
    static int objectAt(const QList<Placed>& placed, double x, double y);

private:
    QList<Object> m_objects;
    Rgb m_background;
    bool m_textured = false;
    int m_noise = 0;
    double m_lightBase = 1;
    double m_lightSwing = 0;
    double m_lightPeriodMs = 0;
    std::array<double, 3> m_tint{1.0, 1.0, 1.0};
};

} // namespace sim
