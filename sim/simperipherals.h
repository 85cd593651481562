#pragma once

#include <QList>
#include <QtGlobal>

#include <array>

namespace sim {

struct TrackingResult;

// The pan and tilt servos the camera sits on. A pulse length of 1500 us looks straight
// ahead; each microsecond more turns the view by 0.4 sensor pixels (right for pan, down
// for tilt). Automatic control steers a servo from every tracking result, so that the
// tracked object moves toward the middle of the 160 x 120 image:
//   step = (P * error + D * (error - previous error)) / 100 us, negated when reversed.
class Servos
{
public:
    static constexpr int Pan = 0;
    static constexpr int Tilt = 1;
    static constexpr int MinPulse = 750;
    static constexpr int MaxPulse = 2250;
    static constexpr int Centre = 1500;
    static constexpr int MaxGain = 1000;
    static constexpr double PixelsPerMicrosecond = 0.4;

    struct Servo {
        int pulse = Centre;
        bool active = false; // driven with pulses
        bool automatic = false;
        bool reversed = false;
        int proportionalGain = 400;
        int derivativeGain = 100;
        int previousError = 0;
    };

    Servo& servo(int which) { return m_servos[size_t(which)]; }
    const Servo& servo(int which) const { return m_servos[size_t(which)]; }
    void reset() { m_servos = {}; }

    // How far the view is turned, in sensor pixels.
    double viewX() const { return (m_servos[Pan].pulse - Centre) * PixelsPerMicrosecond; }
    double viewY() const { return (m_servos[Tilt].pulse - Centre) * PixelsPerMicrosecond; }

    void steer(const TrackingResult& result);

private:
    std::array<Servo, 2> m_servos{};
};

// The pan and tilt pins as plain I/O: an input reads what is outside (pulled high unless
// something drives it), an output reads back its own level.
class Pins
{
public:
    struct Pin {
        bool output = false;
        bool level = false;    // driven level while an output
        bool external = true;  // level on the wire while an input
        bool read() const { return output ? level : external; }
    };
    Pin& pin(int which) { return m_pins[size_t(which)]; }
    const Pin& pin(int which) const { return m_pins[size_t(which)]; }
    void reset();
    // Bit 0 pan, bit 1 tilt.
    int inputs() const { return int(m_pins[0].read()) | (int(m_pins[1].read()) << 1); }

private:
    std::array<Pin, 2> m_pins{};
};

// The user button. Presses are scripted as intervals on the camera's clock.
// GB: 1 while held. GD: milliseconds held so far while held, else the length of the last
// press (0 before any). GP / GR: 1 when a press began / ended since the last GP / GR.
class Button
{
public:
    // A press from now on; one already scripted is finished first.
    void press(qint64 nowMs, qint64 durationMs);
    void resetLatches(qint64 nowMs);

    bool held(qint64 nowMs) const;
    qint64 duration(qint64 nowMs) const;
    bool takePressed(qint64 nowMs);
    bool takeReleased(qint64 nowMs);

private:
    struct Press {
        qint64 start = 0, end = 0;
        bool pressReported = false;
        bool releaseReported = false;
    };
    void prune();
    QList<Press> m_presses;
};

// The LED: off; on at a blink frequency in Hz (0 steady); or, at -1, lit while tracking
// finds pixels.
class Led
{
public:
    static constexpr qint64 MaxFrequency = 10000000;
    static constexpr qint64 FollowsTracking = -1;

    void reset() { m_on = true; m_frequency = 0; }
    void switchOff() { m_on = false; }
    void switchOn(qint64 frequency) { m_on = true; m_frequency = frequency; }
    bool isOn() const { return m_on; }
    qint64 frequency() const { return m_frequency; }
    void setTracking(bool found) { m_tracking = found; }
    bool isLit(qint64 nowMs) const;

private:
    bool m_on = true;
    qint64 m_frequency = 0;
    bool m_tracking = false;
};

// The analogue video output.
struct Monitor {
    bool on = true;
    bool frozen = true;
    bool pal = false;
};

} // namespace sim
