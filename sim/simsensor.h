#pragma once

#include "simscene.h"

#include <array>
#include <utility>

namespace sim {

// The image sensor's register file. The camera's own commands (auto gain, mirror,
// brightness, ...) work through these registers too, so CR reads back what they set.
//
// Map (ours): 0x00 gain (16 = 1x), 0x01 blue gain and 0x02 red gain (64 = 1x); the
// automatic controls keep these up to date while they are on, and switching one off
// returns its gains to 1x. 0x0A/0x0B product id (read-only). 0x13 bit 0 auto gain,
// bit 1 auto white balance. 0x1E bit 0 mirror, bit 1 flip. 0x3A bit 0 black and white,
// bit 1 negative, bit 2 colour bars. 0x55 brightness and 0x56 contrast, signed.
// Every other register is plain storage, 0 after power-up.
class SensorRegisters
{
public:
    enum Address {
        Gain = 0x00,
        BlueGain = 0x01,
        RedGain = 0x02,
        ProductHigh = 0x0A,
        ProductLow = 0x0B,
        AutoControl = 0x13,
        Readout = 0x1E,
        Effects = 0x3A,
        Brightness = 0x55,
        Contrast = 0x56,
    };
    enum Bit {
        AutoGainBit = 0x01,
        AutoWhiteBit = 0x02,
        MirrorBit = 0x01,
        FlipBit = 0x02,
        MonochromeBit = 0x01,
        NegativeBit = 0x02,
        ColourBarsBit = 0x04,
    };
    static constexpr int UnityGain = 16;
    static constexpr int UnityColourGain = 64;

    SensorRegisters() { reset(); }
    void reset();

    int read(int address) const { return m_values[address & 0xff]; }
    // Bits of value under mask replace those of the register; read-only registers keep theirs.
    void write(int address, int value, int mask);

    bool flag(Address address, Bit bit) const { return m_values[address] & bit; }
    void setFlag(Address address, Bit bit, bool on);
    int signedValue(Address address) const { return qint8(quint8(m_values[address])); }
    void setSignedValue(Address address, int value) { m_values[address] = quint8(qint8(value)); }

    bool autoGain() const { return flag(AutoControl, AutoGainBit); }
    bool autoWhite() const { return flag(AutoControl, AutoWhiteBit); }
    void setAutoGain(bool on);
    void setAutoWhite(bool on);

private:
    std::array<quint8, 256> m_values{};
};

// One still picture as the sensor reads it out: the scene at one moment, seen through the
// light, the camera's gains and its effects. Pixels are addressed on the 640 x 480 sensor.
class Picture
{
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;

    // Frames with different noise seeds get different sensor noise.
    Picture(const Scene& scene, qint64 timeMs, const SensorRegisters& registers, double viewX, double viewY,
            quint32 noiseSeed = 0);

    Rgb sensorPixel(int sx, int sy) const;
    // A pixel of a picture scaled down by the shifts: the sensor keeps every (1 << h)-th
    // column and every (1 << v)-th row, starting with the first.
    Rgb pixel(int x, int y, int hShift, int vShift) const { return sensorPixel(x << hShift, y << vShift); }
    // Which of the scene's objects a sensor pixel shows, by its index in the scene, or -1
    // for the background (and for the colour bars, which show none).
    int objectAt(int sx, int sy) const;

private:
    // The world point a sensor pixel's centre looks at.
    std::pair<double, double> worldPoint(int sx, int sy) const;

    Scene m_scene;
    QList<Scene::Placed> m_placed;
    std::array<double, 3> m_factor{}; // light, tint and gains together
    double m_contrast = 1;
    int m_brightness = 0;
    bool m_mirror = false, m_flip = false, m_monochrome = false, m_negative = false, m_bars = false;
    double m_viewX = 0, m_viewY = 0;
    quint32 m_noiseSeed = 0;
};

// The automatic controls' gains for the light at this moment, as register values.
void followLight(SensorRegisters& registers, const Scene& scene, qint64 timeMs);

} // namespace sim
