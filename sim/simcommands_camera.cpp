// The image sensor's commands: automatic controls, readout, effects, test bars,
// brightness, contrast and raw registers. All of them go through the register file.
#include "simcamera.h"

namespace sim {

// Registers handlers that capture this, so the camera has to stay at the same address while its
// table is in use.
void Camera::addCameraCommands()
{
    using R = SensorRegisters;
    // Registers a command that takes exactly one word, 0 or 1; "AG 2" is rejected before the
    // setter runs. The setter is captured by value because the handler outlives this call.
    const auto flag = [this](const QByteArray& name, std::function<void(bool)> set) {
        m_commands.addSetting(name, 1, 0, 1, [set](const QList<int>& v) {
            set(v[0]);
            return true;
        });
    };
    flag("AG", [this](bool on) { m_registers.setAutoGain(on); });
    flag("AW", [this](bool on) { m_registers.setAutoWhite(on); });
    flag("HM", [this](bool on) { m_registers.setFlag(R::Readout, R::MirrorBit, on); });
    flag("VF", [this](bool on) { m_registers.setFlag(R::Readout, R::FlipBit, on); });
    flag("BW", [this](bool on) { m_registers.setFlag(R::Effects, R::MonochromeBit, on); });
    flag("NG", [this](bool on) { m_registers.setFlag(R::Effects, R::NegativeBit, on); });
    flag("TM", [this](bool on) { m_registers.setFlag(R::Effects, R::ColourBarsBit, on); });

    // The range check comes first, so a rejected value such as 128 leaves the register unchanged.
    m_commands.addSetting("CB", 1, -127, 127, [this](const QList<int>& v) {
        m_registers.setSignedValue(R::Brightness, v[0]);
        return true;
    });
    m_commands.addSetting("CC", 1, -31, 31, [this](const QList<int>& v) {
        m_registers.setSignedValue(R::Contrast, v[0]);
        return true;
    });
    // One range serves all three words, each of which is limited to 0 ... 255 before write() sees
    // it.
    m_commands.addSetting("CW", 3, 0, 255, [this](const QList<int>& v) {
        m_registers.write(v[0], v[1], v[2]);
        return true;
    });
    // Uses add() directly because addQuery() accepts no arguments and addSetting() sends no value
    // back.
    m_commands.add("CR", [this](const Args& args, Reply& reply) {
        const std::optional<QList<int>> v = toIntegers(args, 1, 0, 255);
        if (!v) {
            reply.nck();
            return;
        }
        followLight(m_registers, m_scene, sceneTime()); // the automatic gains as they are now
        reply.value(m_registers.read(v->first()));
    });
}

} // namespace sim
