/*
 * Turns a scene into sensor pixels under the control of a register file. Picture's constructor
 * copies the scene, places its objects for one moment and boils light, gains and effect bits down
 * to a few members, so later register writes leave an existing picture unchanged. sensorPixel()
 * then finds the world point, scales its colour, adds noise, applies contrast and brightness, and
 * last the monochrome and negative effects. followLight() is separate: it writes the automatic
 * gains into the registers for reading back, while Picture computes its own.
 */
#include "simsensor.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr quint8 ProductId[2] = {0x54, 0x34};

int clampByte(double v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5);
}

// -levels ... levels, evenly, from a hash of the pixel, the channel and the frame.
int sensorNoise(int sx, int sy, int channel, quint32 seed, int levels)
{
    quint32 h = quint32(sx) * 73856093u ^ quint32(sy) * 19349663u ^ quint32(channel) * 83492791u ^ seed * 2654435761u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The levels must not be negative. For 2 levels the remainder is 0 ... 4, giving -2 ... 2; the
    // same pixel, channel and seed give the same noise again.
    return int(h % quint32(2 * levels + 1)) - levels;
}

} // namespace

void SensorRegisters::reset()
{
    m_values.fill(0);
    m_values[ProductHigh] = ProductId[0];
    m_values[ProductLow] = ProductId[1];
    m_values[Gain] = UnityGain;
    m_values[BlueGain] = UnityColourGain;
    m_values[RedGain] = UnityColourGain;
    m_values[AutoControl] = AutoGainBit | AutoWhiteBit;
}

void SensorRegisters::write(int address, int value, int mask)
{
    // The address is wrapped before the read-only test, so 0x10A is refused just as 0x0A is.
    address &= 0xff;
    if (address == ProductHigh || address == ProductLow)
        return;
    // Only bits under the mask change: a register holding 0x03, written with 0 under mask 0x01,
    // ends as 0x02.
    m_values[address] = quint8((m_values[address] & ~mask) | (value & mask));
}

void SensorRegisters::setFlag(Address address, Bit bit, bool on)
{
    write(address, on ? bit : 0, bit);
}

void SensorRegisters::setAutoGain(bool on)
{
    setFlag(AutoControl, AutoGainBit, on);
    // Switching on leaves the old gain in place until followLight() next runs. Switching off
    // resets it even if the control was off already, which drops a gain set by hand.
    if (!on)
        m_values[Gain] = UnityGain;
}

void SensorRegisters::setAutoWhite(bool on)
{
    setFlag(AutoControl, AutoWhiteBit, on);
    if (!on) {
        m_values[BlueGain] = UnityColourGain;
        m_values[RedGain] = UnityColourGain;
    }
}

void followLight(SensorRegisters& registers, const Scene& scene, qint64 timeMs)
{
    if (registers.autoGain()) {
        // A light level of 0.8 gives 16 / 0.8 = 20 in the register.
        const double gain = SensorRegisters::UnityGain / scene.lightLevel(timeMs);
        registers.write(SensorRegisters::Gain, std::clamp(int(gain + 0.5), 0, 255), 0xff);
    }
    if (registers.autoWhite()) {
        const auto& tint = scene.lightTint();
        // Green is the reference and has no register. A red tint of 1.12 gives 57 and a blue tint
        // of 0.82 gives 78.
        const auto colourGain = [](double t) { return std::clamp(int(SensorRegisters::UnityColourGain / t + 0.5), 0, 255); };
        registers.write(SensorRegisters::RedGain, colourGain(tint[0]), 0xff);
        registers.write(SensorRegisters::BlueGain, colourGain(tint[2]), 0xff);
    }
}

Picture::Picture(const Scene& scene, qint64 timeMs, const SensorRegisters& registers, double viewX, double viewY,
                 quint32 noiseSeed)
    : m_scene(scene)
    , m_placed(scene.placedAt(timeMs))
    , m_viewX(viewX)
    , m_viewY(viewY)
    , m_noiseSeed(noiseSeed)
{
    using R = SensorRegisters;
    // The automatic controls cancel the light exactly; manual gains come from the registers.
    const double light = scene.lightLevel(timeMs);
    const auto& tint = scene.lightTint();
    // Reading the rounded register here would leave an error: at light 0.95 it holds 17, which
    // makes the picture about 1% too bright.
    const double gain = registers.autoGain() ? 1.0 / light : registers.read(R::Gain) / double(R::UnityGain);
    const std::array<double, 3> white = registers.autoWhite()
        ? std::array<double, 3>{1.0 / tint[0], 1.0, 1.0 / tint[2]}
        : std::array<double, 3>{registers.read(R::RedGain) / double(R::UnityColourGain), 1.0,
                                registers.read(R::BlueGain) / double(R::UnityColourGain)};
    for (int c = 0; c < 3; ++c)
        m_factor[c] = light * tint[c] * gain * white[c];
    m_brightness = std::clamp(registers.signedValue(R::Brightness), -127, 127);
    // The limits keep the factor between 1/32 and 63/32, so contrast can't reach zero or turn
    // negative.
    m_contrast = (32 + std::clamp(registers.signedValue(R::Contrast), -31, 31)) / 32.0;
    m_mirror = registers.flag(R::Readout, R::MirrorBit);
    m_flip = registers.flag(R::Readout, R::FlipBit);
    m_monochrome = registers.flag(R::Effects, R::MonochromeBit);
    m_negative = registers.flag(R::Effects, R::NegativeBit);
    m_bars = registers.flag(R::Effects, R::ColourBarsBit);
}

Rgb Picture::sensorPixel(int sx, int sy) const
{
    if (m_bars) {
        // Eight full bars, from white to black; the pattern generator bypasses the rest.
        static const Rgb bars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
        // Each bar is 80 columns wide: column 79 is still white and column 80 is yellow. The clamp
        // keeps the index within the eight entries.
        return bars[std::clamp(sx, 0, Width - 1) / (Width / 8)];
    }
    const auto [wx, wy] = worldPoint(sx, sy);
    const Rgb seen = Scene::colourAt(m_placed, m_scene, wx, wy);
    const int noise = m_scene.noise();
    int v[3];
    for (int c = 0; c < 3; ++c) {
        const int grain = noise ? sensorNoise(sx, sy, c, m_noiseSeed, noise) : 0;
        // Noise is added after the gains, so they don't amplify it, but contrast does. Contrast
        // pivots on 128: at 63/32, 148 becomes 167 and 128 stays put.
        v[c] = clampByte((seen[c] * m_factor[c] + grain - 128.0) * m_contrast + 128.0 + m_brightness);
    }
    if (m_monochrome) {
        // The weights add up to 256, so white stays 255 after the shift; the 128 rounds to
        // nearest.
        const int y = (77 * v[0] + 150 * v[1] + 29 * v[2] + 128) >> 8;
        v[0] = v[1] = v[2] = y;
    }
    if (m_negative) {
        for (int& c : v)
            c = 255 - c;
    }
    return {v[0], v[1], v[2]};
}

int Picture::objectAt(int sx, int sy) const
{
    if (m_bars)
        return -1;
    const auto [wx, wy] = worldPoint(sx, sy);
    return Scene::objectAt(m_placed, wx, wy);
}

std::pair<double, double> Picture::worldPoint(int sx, int sy) const
{
    // Mirror and flip act before the view offset is added, so they turn the picture within its
    // frame without reversing the camera's direction. Mirrored column 0 looks at column 639.
    const int wx = m_mirror ? Width - 1 - sx : sx;
    const int wy = m_flip ? Height - 1 - sy : sy;
    return {wx + 0.5 + m_viewX, wy + 0.5 + m_viewY};
}

} // namespace sim
