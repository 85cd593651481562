// The camera's inputs and outputs: servos and their automatic control, the pan and tilt
// pins, the user button, the LED and the monitor output.
#include "simcamera.h"

namespace sim {

// Queries take no arguments and answer with a number; settings check their words before changing
// any state. The handlers reach the camera's parts through this, so they act on the state at the
// time of the command.
void Camera::addIoCommands()
{
    CommandTable& t = m_commands;

    t.addQuery("GB", [this] { return m_button.held(now()) ? 1 : 0; });
    t.addQuery("GD", [this] { return m_button.duration(now()); });
    t.addQuery("GP", [this] { return m_button.takePressed(now()) ? 1 : 0; });
    t.addQuery("GR", [this] { return m_button.takeReleased(now()) ? 1 : 0; });

    // Direction 1 makes a pin an output; SO takes both pins as bits (0 pan, 1 tilt).
    t.addQuery("PI", [this] { return m_pins.pin(0).read() ? 1 : 0; });
    t.addQuery("TI", [this] { return m_pins.pin(1).read() ? 1 : 0; });
    t.addQuery("GI", [this] { return m_pins.inputs(); });
    // Returns true so that it can end a setting's handler directly and be chained with && in SO.
    const auto setPin = [this](int which, bool output, bool level) {
        m_pins.pin(which).output = output;
        m_pins.pin(which).level = level;
        return true;
    };
    t.addSetting("PO", 2, 0, 1, [setPin](const QList<int>& v) { return setPin(0, v[0], v[1]); });
    t.addSetting("TO", 2, 0, 1, [setPin](const QList<int>& v) { return setPin(1, v[0], v[1]); });
    // The first word holds the directions and the second the levels. "SO 1 2" makes pin 0 an
    // output with level 0, and pin 1 an input with level 1.
    t.addSetting("SO", 2, 0, 3, [setPin](const QList<int>& v) {
        return setPin(0, v[0] & 1, v[1] & 1) && setPin(1, v[0] >> 1, v[1] >> 1);
    });

    // With a count of 0 there is no word to test, so the range is unused, but an extra word is
    // still rejected.
    t.addSetting("L0", 0, 0, 0, [this](const QList<int>&) {
        m_led.switchOff();
        return true;
    });
    t.addSetting("L1", 1, Led::FollowsTracking, Led::MaxFrequency, [this](const QList<int>& v) {
        m_led.switchOn(v[0]);
        return true;
    });

    t.add("GS", [this](const Args& args, Reply& reply) {
        const std::optional<QList<int>> v = toIntegers(args, 1, Servos::Pan, Servos::Tilt);
        if (!v) {
            reply.nck();
            return;
        }
        reply.value(m_servos.servo(v->first()).pulse);
    });
    t.addSetting("SS", 3, 0, Servos::MaxPulse, [this](const QList<int>& v) {
        // The shared range 0 ... MaxPulse is too wide for the servo number and the active flag,
        // and lets through pulses below MinPulse. These tests come before the first assignment, so
        // a rejected command leaves the servo untouched. The pulse must be valid even when the
        // servo is being switched off.
        if (v[0] > Servos::Tilt || v[1] > 1 || v[2] < Servos::MinPulse)
            return false;
        Servos::Servo& s = m_servos.servo(v[0]);
        s.active = v[1];
        s.pulse = v[2];
        return true;
    });
    const auto automatic = [this](int which) {
        return [this, which](const QList<int>& v) {
            Servos::Servo& s = m_servos.servo(which);
            s.automatic = v[0];
            s.reversed = v[1];
            // Steering starts afresh, without the error left from an earlier run.
            s.previousError = 0;
            // Switching automatic control off does not clear active, so the servo stays driven at
            // its last pulse.
            if (s.automatic)
                s.active = true; // steering drives the servo
            return true;
        };
    };
    t.addSetting("AP", 2, 0, 1, automatic(Servos::Pan));
    t.addSetting("AT", 2, 0, 1, automatic(Servos::Tilt));
    // The words are the proportional gain, then the derivative gain. Setting them leaves
    // previousError and the automatic flag alone.
    const auto gains = [this](int which) {
        return [this, which](const QList<int>& v) {
            m_servos.servo(which).proportionalGain = v[0];
            m_servos.servo(which).derivativeGain = v[1];
            return true;
        };
    };
    t.addSetting("PP", 2, 0, Servos::MaxGain, gains(Servos::Pan));
    t.addSetting("TP", 2, 0, Servos::MaxGain, gains(Servos::Tilt));

    // Changes only the on flag; the frozen and pal settings survive until M1.
    t.addSetting("M0", 0, 0, 0, [this](const QList<int>&) {
        m_monitor.on = false;
        return true;
    });
    t.addSetting("M1", 0, 0, 0, [this](const QList<int>&) {
        m_monitor.on = true;
        return true;
    });
    t.addSetting("MF", 1, 0, 1, [this](const QList<int>& v) {
        m_monitor.frozen = v[0];
        return true;
    });
    t.addSetting("MS", 1, 0, 1, [this](const QList<int>& v) {
        m_monitor.pal = v[0];
        return true;
    });
}

} // namespace sim
