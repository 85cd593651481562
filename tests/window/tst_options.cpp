// The Options tab's setting controls against the simulated camera: every control's command
// and what the camera then holds, and for every control a refusal while the interface is
// busy and a command the camera rejects, after which the control and its latched member
// must show the last accepted state again.
#include "windowfixture.h"

#include "globals.h"
#include "window/busylock.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>

// Runs a table of setting controls through three kinds of outcome and compares text snapshots of
// the window and the camera. The static list in cases() holds a row per control action, and
// addControls() pairs its indices with a Run. Then controls() connects, runs the row's
// preparation, takes both snapshots, performs the user action and compares again. The order
// matters: snapshots taken before the preparation would not hold the last accepted state that a
// failed action has to restore. Three further tests cover sequences that do not fit the table.
// They share the fixture's window, simulator and message log, and the global TarlinkMutex.
class OptionsTest;

namespace {

using R = sim::SensorRegisters;

// Compared as a whole together with the message title, so a change of wording in the window has to
// be repeated here.
const QString BusyText = QStringLiteral("Please wait until the graphical user interface is not busy");
const QString RejectedText = QStringLiteral("The Tarsic4 rejected the command");

// Joins with single spaces and gives an empty string for an empty list. That is why rows without
// latched members expect text such as "false | " with a trailing space.
QString numbers(const QList<int>& values)
{
    QStringList texts;
    for (int value : values)
        texts.append(QString::number(value));
    return texts.join(QLatin1Char(' '));
}

// The user clicks the check box of a checkable group box (the space key does what a mouse
// click on it does, without depending on the style's geometry).
void clickGroup(QGroupBox* box)
{
    // Goes through the group box's own key handling, so it toggles the box and emits clicked() as
    // well. The setChecked() used in preparations emits toggled() only.
    QTest::keyClick(box, Qt::Key_Space);
}

// One setting control: how the test gets it into position, how the user works it, what the
// window shows of it, and what the camera holds of it.
struct Case
{
    // Becomes the data row's label in all three runs, so it is also what selects a single row on
    // the command line.
    const char* name;
    // Title of the message box expected when the action is refused or rejected. The accepted run
    // does not use it.
    const char* title;
    // If this did not match what the control sends, the injected fault would not hit the command
    // and the rejected run would find no message.
    QByteArray command; // the command the camera rejects in the failure run
    // Runs after connecting and before the snapshots. It has to succeed without a message, because
    // controls() checks the log right after it, in the busy and rejected runs too.
    std::function<void(OptionsTest&)> prepare; // may be empty
    // Has to cause exactly one message in a failing run, since the whole log is compared with a
    // single title and text.
    std::function<void(OptionsTest&)> act;
    // The order here fixes the order of the values in shownAfter. Controls that the preparation
    // edits without applying are better left out unless their reset is meant to be checked.
    QStringList shown; // "objectName.property" of the controls
    // May be empty for a control without a latched member; look() tests for that before calling
    // it.
    std::function<QList<int>(MainWindow&)> latched;
    // Unlike latched, this has to be set, because held() calls it unconditionally.
    std::function<QList<int>(sim::Camera&)> camera;
    // Checked in the accepted run only; the failing runs compare with the snapshot taken before
    // the action.
    QString shownAfter;  // "shown values | latched values" once the camera accepted
    QString cameraAfter; // what the camera holds then
};

// Selects what controls() sets up around the action and which state it expects afterwards.
enum class Run { Accepted, Busy, Rejected };

} // namespace

// Lets Run be a column type of the test table. The macro has to stand at global scope, hence after
// the unnamed namespace is closed.
Q_DECLARE_METATYPE(Run)

class OptionsTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after every data row, not once per function, so a
    // row does not build on the one before it.
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    // Each control accepted, refused while another action owns the interface, and rejected
    // by the camera: a function a run, so that ctest runs them side by side.
    void accepted_data() { addControls(Run::Accepted); }
    // Qt Test pairs a slot with its table by the suffix _data. The three slots share one body,
    // which learns from the "run" column which of them it serves.
    void accepted() { controls(); }
    void busy_data() { addControls(Run::Busy); }
    void busy() { controls(); }
    void rejected_data() { addControls(Run::Rejected); }
    void rejected() { controls(); }
    void registerReadIsLatched();
    void refusedWhileACallRuns();
    void rejectedApplyWithInvertedBounds();

public:
    // The window as the user sees it: the controls' values, then the latched members.
    QString look(const Case& c) const
    {
        // Properties are turned into text by QVariant, so a check box gives "true" or "false" and
        // a spin box its decimal number. Latched states go through int and give 1 or 0. A checked
        // High button with its Low partner thus reads "false true | 0 1".
        QStringList values;
        for (const QString& path : c.shown)
            values.append(property(path).toString());
        // Calling an empty std::function would throw, so a row without latched members gets an
        // empty list instead.
        const QList<int> latched = c.latched ? c.latched(*window) : QList<int>();
        return values.join(QLatin1Char(' ')) + QLatin1String(" | ") + numbers(latched);
    }
    // Reads the simulated camera directly and sends no command, so taking the snapshot cannot use
    // up an injected fault.
    QString held(const Case& c) { return numbers(simulator->withCamera(c.camera)); }
    Ui_MainWindow* form() const { return ui(); }
    MainWindow& win() const { return *window; }
    // Changes the camera without the window taking part. Rows use it to make the two disagree, so
    // that only a command actually sent can bring them together.
    void withCamera(const std::function<void(sim::Camera&)>& f) { simulator->withCamera(f); }

private:
    static const QList<Case>& cases();
    static void addControls(Run run);
    void controls();
    // The window connected, on the Options tab.
    void connectOnOptions();
};

// The list is a function-local static, built on the first call. Later calls return the same
// object, so an index stored by addControls() still names the same row in controls(). The helpers
// below return functions of the camera or the window, which run when a snapshot is taken and not
// while the list is built.
const QList<Case>& OptionsTest::cases()
{
    using T = OptionsTest;
    // Captures address and bit by value, because the returned function outlives this call. The
    // flag reads as 1 or 0.
    const auto bit = [](R::Address address, R::Bit bit) {
        return [address, bit](sim::Camera& c) { return QList<int>{c.registers().flag(address, bit)}; };
    };
    // Index 0 is pan and 1 is tilt. Reading the active state with the pulse shows that a position
    // also switched the servo on: "1 1700" is active at 1700.
    const auto servo = [](int which) {
        return [which](sim::Camera& c) {
            const sim::Servos::Servo& s = c.servos().servo(which);
            return QList<int>{s.active, s.pulse};
        };
    };
    // Both states are read together because turning automatic mode on also carries the reversed
    // setting: with the reversed box checked beforehand, enabling pan gives "1 1".
    const auto automatic = [](int which) {
        return [which](sim::Camera& c) {
            const sim::Servos::Servo& s = c.servos().servo(which);
            return QList<int>{s.automatic, s.reversed};
        };
    };
    // Reads both axes, pan first, so a command for one axis that disturbed the other would show.
    // Applying 250 and 50 to pan has to give "250 50 400 100", with tilt still at 400 and 100.
    const auto gains = [](sim::Camera& c) {
        const sim::Servos& s = c.servos();
        return QList<int>{s.servo(0).proportionalGain, s.servo(0).derivativeGain, s.servo(1).proportionalGain,
                          s.servo(1).derivativeGain};
    };
    // Gives direction, then level. Pin 0 belongs to the pan rows and pin 1 to the tilt rows.
    const auto pin = [](int which) {
        return [which](sim::Camera& c) { return QList<int>{c.pins().pin(which).output, c.pins().pin(which).level}; };
    };
    // Reads the on state with the frequency, so a row can tell a frequency that was merely stored
    // from one that also lit the LED.
    const auto led = [](sim::Camera& c) { return QList<int>{c.led().isOn(), int(c.led().frequency())}; };
    // The camera keeps three minimums and three maximums. They are interleaved here to match the
    // order of the spin boxes, so {5, 6, 7} and {250, 251, 252} read "5 250 6 251 7 252".
    const auto bounds = [](sim::Camera& c) {
        const sim::Bounds& b = c.tracking().bounds;
        return QList<int>{b.min[0], b.max[0], b.min[1], b.max[1], b.min[2], b.max[2]};
    };
    // Corner by corner, x before y. This differs from the bounds, which go in pairs of minimum and
    // maximum.
    const auto trackingWindow = [](sim::Camera& c) {
        const sim::Window& w = c.tracking().window;
        return QList<int>{w.x1, w.y1, w.x2, w.y2};
    };
    // Takes a pointer to member, so one helper serves the boolean tracking settings and gives 1 or
    // 0.
    const auto flag = [](bool sim::TrackingSettings::*member) {
        return [member](sim::Camera& c) { return QList<int>{c.tracking().*member}; };
    };
    // The freeze box comes last although it has no latched value here, so these rows show seven
    // values before the bar and six after it.
    const QStringList parameterBoxes = {"redMinSpinBox.value",   "redMaxSpinBox.value",  "greenMinSpinBox.value",
                                        "greenMaxSpinBox.value", "blueMinSpinBox.value", "blueMaxSpinBox.value",
                                        "mfCheckBox.checked"};
    // Has to keep the order of parameterBoxes, or the two halves of the expected text would no
    // longer correspond.
    const auto parameterLatches = [](MainWindow& w) {
        return QList<int>{w.latchedRedMinValue,   w.latchedRedMaxValue,  w.latchedGreenMinValue,
                          w.latchedGreenMaxValue, w.latchedBlueMinValue, w.latchedBlueMaxValue};
    };
    const QStringList windowBoxes = {"xMinSpinBox.value", "yMinSpinBox.value", "xMaxSpinBox.value",
                                     "yMaxSpinBox.value", "mfCheckBox.checked"};
    // Same order as windowBoxes without the freeze box: both minimums, then both maximums.
    const auto windowLatches = [](MainWindow& w) {
        return QList<int>{w.latchedXMinValue, w.latchedYMinValue, w.latchedXMaxValue, w.latchedYMaxValue};
    };
    // Expects six values in the order red, green, blue with minimum before maximum. It only fills
    // the boxes; nothing reaches the camera until a button is clicked.
    const auto setParameters = [](T& t, const QList<int>& v) {
        QSpinBox* boxes[] = {t.form()->redMinSpinBox,   t.form()->redMaxSpinBox,  t.form()->greenMinSpinBox,
                             t.form()->greenMaxSpinBox, t.form()->blueMinSpinBox, t.form()->blueMaxSpinBox};
        for (int i = 0; i < 6; ++i)
            boxes[i]->setValue(v[i]);
    };
    // Expects four values: x and y minimum, then x and y maximum.
    const auto setWindow = [](T& t, const QList<int>& v) {
        QSpinBox* boxes[] = {t.form()->xMinSpinBox, t.form()->yMinSpinBox, t.form()->xMaxSpinBox,
                             t.form()->yMaxSpinBox};
        for (int i = 0; i < 4; ++i)
            boxes[i]->setValue(v[i]);
    };
    // An empty function marks a control that has no latched member to compare.
    const auto noLatch = std::function<QList<int>(MainWindow&)>();

    // The initializers follow the field order of Case. The expected values count on the state
    // right after connecting. Automatic gain, for example, starts checked, so a single click gives
    // "false | " and 0, while the mirror starts unchecked and gives "true | " and 1.
    static const QList<Case> list = {
        // Check boxes of the camera.
        {"automatic gain", "Automatic Gain Control Error", "AG", {}, [](T& t) { t.form()->agcCheckBox->click(); },
         {"agcCheckBox.checked"}, noLatch, [](sim::Camera& c) { return QList<int>{c.registers().autoGain()}; },
         "false | ", "0"},
        {"automatic white balance", "Automatic White Balance Error", "AW", {},
         [](T& t) { t.form()->awbCheckBox->click(); }, {"awbCheckBox.checked"}, noLatch,
         [](sim::Camera& c) { return QList<int>{c.registers().autoWhite()}; }, "false | ", "0"},
        {"horizontal mirror", "Horizontal Mirror Error", "HM", {}, [](T& t) { t.form()->hmCheckBox->click(); },
         {"hmCheckBox.checked"}, noLatch, bit(R::Readout, R::MirrorBit), "true | ", "1"},
        {"vertical flip", "Vertical Flip Error", "VF", {}, [](T& t) { t.form()->vfCheckBox->click(); },
         {"vfCheckBox.checked"}, noLatch, bit(R::Readout, R::FlipBit), "true | ", "1"},
        {"black and white", "Black And White Mode Error", "BW", {}, [](T& t) { t.form()->bwCheckBox->click(); },
         {"bwCheckBox.checked"}, noLatch, bit(R::Effects, R::MonochromeBit), "true | ", "1"},
        {"negative", "Negative Mode Error", "NG", {}, [](T& t) { t.form()->ngCheckBox->click(); },
         {"ngCheckBox.checked"}, noLatch, bit(R::Effects, R::NegativeBit), "true | ", "1"},
        {"test mode", "Test Mode Error", "TM", {}, [](T& t) { t.form()->tmCheckBox->click(); },
         {"tmCheckBox.checked"}, noLatch, bit(R::Effects, R::ColourBarsBit), "true | ", "1"},
        {"color tracking", "Color Tracking Error", "CT", {}, [](T& t) { t.form()->ctCheckBox->click(); },
         {"ctCheckBox.checked"}, noLatch, flag(&sim::TrackingSettings::ycbcr), "true | ", "1"},

        // Brightness and contrast; a reset fails back to the value applied before, not to 0.
        {"brightness apply", "Camera Brightness Apply Error", "CB", {},
         [](T& t) {
             // Slider, label, latched member and camera register all have to reach 20, hence "20
             // 20 | 20" and "20".
             t.form()->brightnessSlider->setValue(20);
             t.form()->brightnessApplyPushButton->click();
         },
         {"brightnessSlider.value", "brightnessValue.text"},
         [](MainWindow& w) { return QList<int>{w.latchedBrightnessValue}; },
         [](sim::Camera& c) { return QList<int>{c.registers().signedValue(R::Brightness)}; }, "20 20 | 20", "20"},
        {"brightness reset", "Camera Brightness Reset Error", "CB",
         [](T& t) {
             t.form()->brightnessSlider->setValue(20);
             // Calls the slot directly to get 20 accepted and latched, so the action's own button
             // is the only one clicked later.
             t.win().brightnessApply();
         },
         [](T& t) {
             // An edit that is never applied. It keeps three values apart: 0 after a successful
             // reset, 20 after a failed one, and 7 if the edit were wrongly kept.
             t.form()->brightnessSlider->setValue(7);
             t.form()->brightnessResetPushButton->click();
         },
         {"brightnessSlider.value", "brightnessValue.text"},
         [](MainWindow& w) { return QList<int>{w.latchedBrightnessValue}; },
         [](sim::Camera& c) { return QList<int>{c.registers().signedValue(R::Brightness)}; }, "0 0 | 0", "0"},
        {"contrast apply", "Camera Contrast Apply Error", "CC", {},
         [](T& t) {
             // A negative value checks that the sign survives the way into the register, which is
             // read back as a signed number.
             t.form()->contrastSlider->setValue(-5);
             t.form()->contrastApplyPushButton->click();
         },
         {"contrastSlider.value", "contrastValue.text"},
         [](MainWindow& w) { return QList<int>{w.latchedContrastValue}; },
         [](sim::Camera& c) { return QList<int>{c.registers().signedValue(R::Contrast)}; }, "-5 -5 | -5", "-5"},
        {"contrast reset", "Camera Contrast Reset Error", "CC",
         [](T& t) {
             t.form()->contrastSlider->setValue(9);
             t.win().contrastApply();
         },
         [](T& t) {
             // Again an unapplied edit: the accepted run has to end at 0 and the failing runs at
             // the 9 applied before.
             t.form()->contrastSlider->setValue(3);
             t.form()->contrastResetPushButton->click();
         },
         {"contrastSlider.value", "contrastValue.text"},
         [](MainWindow& w) { return QList<int>{w.latchedContrastValue}; },
         [](sim::Camera& c) { return QList<int>{c.registers().signedValue(R::Contrast)}; }, "0 0 | 0", "0"},

        // Registers: a write goes with the mask 255, so every bit of the old value goes.
        {"register write", "Register Write Error", "CW",
         [](T& t) { t.withCamera([](sim::Camera& c) { c.registers().write(7, 0xA5, 255); }); },
         [](T& t) {
             t.form()->regAddressSpinBox->setValue(7);
             // 0x5A is 90 and has exactly the bits that 0xA5 lacks. All eight therefore have to
             // change; a write that only added bits to the old value would leave 255.
             t.form()->regValueSpinBox->setValue(0x5A);
             t.form()->regWritePushButton->click();
         },
         {"regAddressSpinBox.value", "regValueSpinBox.value"},
         [](MainWindow& w) { return QList<int>{w.latchedRegAddress, w.latchedRegValue}; },
         [](sim::Camera& c) { return QList<int>{c.registers().read(7)}; }, "7 90 | 7 90", "90"},
        {"register read", "Register Read Error", "CR",
         [](T& t) { t.withCamera([](sim::Camera& c) { c.registers().write(5, 128, 255); }); },
         [](T& t) {
             t.form()->regAddressSpinBox->setValue(5);
             // A value that the read has to replace. The camera holds 128 in register 5, so 3 must
             // be gone from the box and from the latched member afterwards.
             t.form()->regValueSpinBox->setValue(3);
             t.form()->regReadPushButton->click();
         },
         {"regAddressSpinBox.value", "regValueSpinBox.value"},
         [](MainWindow& w) { return QList<int>{w.latchedRegAddress, w.latchedRegValue}; },
         [](sim::Camera& c) { return QList<int>{c.registers().read(5)}; }, "5 128 | 5 128", "128"},

        // Servos: enabling sends the dial as it stands; Apply and Reset latch it.
        {"pan servo enable", "Set Pan Servo Position Error", "SS", [](T& t) { t.form()->panDial->setValue(1700); },
         [](T& t) { clickGroup(t.form()->panGroupBox); }, {"panGroupBox.checked"}, noLatch, servo(0), "true | ",
         "1 1700"},
        {"pan servo apply", "Pan Servo Position Apply Error", "SS",
         [](T& t) { t.form()->panGroupBox->setChecked(true); },
         [](T& t) {
             // Moving the dial is only an edit; the click on Apply sends 1800 and latches it.
             t.form()->panDial->setValue(1800);
             t.form()->panServoApply->click();
         },
         {"panDial.value", "panValue.text"}, [](MainWindow& w) { return QList<int>{w.latchedPanPulseLengthValue}; },
         servo(0), "1800 1800 | 1800", "1 1800"},
        {"pan servo reset", "Pan Servo Position Reset Error", "SS",
         [](T& t) {
             // Checks the box without a user click. Qt disables the children of an unchecked group
             // box, and click() on a disabled button does nothing, so this has to come before any
             // button inside the box is used.
             t.form()->panGroupBox->setChecked(true);
             t.form()->panDial->setValue(1800);
             t.win().panDialApply();
         },
         [](T& t) {
             // Keeps the outcomes apart: 1500 if the reset is accepted, the latched 1800 if it
             // fails, and 2000 if the edit were left standing.
             t.form()->panDial->setValue(2000);
             t.form()->panServoReset->click();
         },
         {"panDial.value", "panValue.text"}, [](MainWindow& w) { return QList<int>{w.latchedPanPulseLengthValue}; },
         servo(0), "1500 1500 | 1500", "1 1500"},
        {"tilt servo enable", "Set Tilt Servo Position Error", "SS", [](T& t) { t.form()->tiltDial->setValue(1300); },
         [](T& t) { clickGroup(t.form()->tiltGroupBox); }, {"tiltGroupBox.checked"}, noLatch, servo(1), "true | ",
         "1 1300"},
        {"tilt servo apply", "Tilt Servo Position Apply Error", "SS",
         [](T& t) { t.form()->tiltGroupBox->setChecked(true); },
         [](T& t) {
             // On the other side of the 1500 centre from the pan row, so a mix-up of the two
             // servos would not pass unnoticed.
             t.form()->tiltDial->setValue(1200);
             t.form()->tiltServoApply->click();
         },
         {"tiltDial.value", "tiltValue.text"}, [](MainWindow& w) { return QList<int>{w.latchedTiltPulseLengthValue}; },
         servo(1), "1200 1200 | 1200", "1 1200"},
        {"tilt servo reset", "Tilt Servo Position Reset Error", "SS",
         [](T& t) {
             t.form()->tiltGroupBox->setChecked(true);
             t.form()->tiltDial->setValue(1200);
             // Latches 1200, the value that a failed reset has to return to.
             t.win().tiltDialApply();
         },
         [](T& t) {
             // A third value, different from both the latched 1200 and the reset's 1500.
             t.form()->tiltDial->setValue(900);
             t.form()->tiltServoReset->click();
         },
         {"tiltDial.value", "tiltValue.text"}, [](MainWindow& w) { return QList<int>{w.latchedTiltPulseLengthValue}; },
         servo(1), "1500 1500 | 1500", "1 1500"},

        // Automatic pan and tilt; a reset of one axis leaves the other's gains alone.
        {"automatic pan", "Automatic Pan Error", "AP", [](T& t) { t.form()->APReversedCheckBox->setChecked(true); },
         [](T& t) { clickGroup(t.form()->APGroupBox); }, {"APGroupBox.checked"}, noLatch, automatic(0), "true | ",
         "1 1"},
        {"automatic pan reversed", "Automatic Pan Reversed Error", "AP",
         [](T& t) { t.form()->APGroupBox->setChecked(true); },
         [](T& t) { t.form()->APReversedCheckBox->click(); }, {"APReversedCheckBox.checked"}, noLatch, automatic(0),
         "true | ", "1 1"},
        {"automatic pan apply", "Automatic Pan Apply Error", "PP",
         [](T& t) { t.form()->APGroupBox->setChecked(true); },
         [](T& t) {
             // Both gains differ from their defaults of 400 and 100, so swapped or dropped values
             // would show.
             t.form()->APPGainSpinBox->setValue(250);
             t.form()->APDGainSpinBox->setValue(50);
             t.form()->APApplyPushButton->click();
         },
         {"APPGainSpinBox.value", "APDGainSpinBox.value"},
         [](MainWindow& w) { return QList<int>{w.latchedPanPGainValue, w.latchedPanDGainValue}; }, gains,
         "250 50 | 250 50", "250 50 400 100"},
        {"automatic pan reset", "Automatic Pan Reset Error", "PP",
         [](T& t) {
             t.form()->APGroupBox->setChecked(true);
             t.form()->APPGainSpinBox->setValue(250);
             t.form()->APDGainSpinBox->setValue(50);
             // Needed so that the failing runs have 250 and 50 to go back to and not the defaults.
             t.win().automaticPanApply();
         },
         [](T& t) {
             // Only the proportional gain is edited. A reset still has to return both, giving 400
             // and 100, and a failed one has to show 250 and 50.
             t.form()->APPGainSpinBox->setValue(600);
             t.form()->APResetPushButton->click();
         },
         {"APPGainSpinBox.value", "APDGainSpinBox.value"},
         [](MainWindow& w) { return QList<int>{w.latchedPanPGainValue, w.latchedPanDGainValue}; }, gains,
         "400 100 | 400 100", "400 100 400 100"},
        {"automatic tilt", "Automatic Tilt Error", "AT", {}, [](T& t) { clickGroup(t.form()->ATGroupBox); },
         {"ATGroupBox.checked"}, noLatch, automatic(1), "true | ", "1 0"},
        {"automatic tilt reversed", "Automatic Tilt Reversed Error", "AT",
         [](T& t) { t.form()->ATGroupBox->setChecked(true); },
         [](T& t) { t.form()->ATReversedCheckBox->click(); }, {"ATReversedCheckBox.checked"}, noLatch, automatic(1),
         "true | ", "1 1"},
        {"automatic tilt apply", "Automatic Tilt Apply Error", "TP",
         [](T& t) { t.form()->ATGroupBox->setChecked(true); },
         [](T& t) {
             // The tilt gains are the last two numbers of the camera text, so the pan pair in
             // front of them has to stay "400 100".
             t.form()->ATPGainSpinBox->setValue(700);
             t.form()->ATDGainSpinBox->setValue(20);
             t.form()->ATApplyPushButton->click();
         },
         {"ATPGainSpinBox.value", "ATDGainSpinBox.value"},
         [](MainWindow& w) { return QList<int>{w.latchedTiltPGainValue, w.latchedTiltDGainValue}; }, gains,
         "700 20 | 700 20", "400 100 700 20"},
        {"automatic tilt reset", "Automatic Tilt Reset Error", "TP",
         [](T& t) {
             // Pan is given a gain of its own first. If the tilt reset also reset pan, the camera
             // would hold 400 in front instead of the expected "250 100 400 100".
             t.form()->APGroupBox->setChecked(true);
             t.form()->APPGainSpinBox->setValue(250);
             t.win().automaticPanApply();
             t.form()->ATGroupBox->setChecked(true);
             t.form()->ATPGainSpinBox->setValue(700);
             t.form()->ATDGainSpinBox->setValue(20);
             // Both axes now have accepted values, so the failing runs expect 700, 20 and the pan
             // gain 250 again.
             t.win().automaticTiltApply();
         },
         [](T& t) {
             // Unapplied, so it has to become 100 after the reset and 20 after a failed one.
             t.form()->ATDGainSpinBox->setValue(5);
             t.form()->ATResetPushButton->click();
         },
         {"ATPGainSpinBox.value", "ATDGainSpinBox.value", "APPGainSpinBox.value"},
         [](MainWindow& w) {
             return QList<int>{w.latchedTiltPGainValue, w.latchedTiltDGainValue, w.latchedPanPGainValue};
         },
         gains, "400 100 250 | 400 100 250", "250 100 400 100"},

        // Pins: the group box is the direction, the High button the level.
        {"pan pin output", "Pan Output Error", "PO", [](T& t) { t.form()->PPOHighRadioButton->setChecked(true); },
         [](T& t) { clickGroup(t.form()->PPOGroupBox); }, {"PPOGroupBox.checked"}, noLatch, pin(0), "true | ", "1 1"},
        {"pan pin high", "Pan Output High Error", "PO", [](T& t) { t.form()->PPOGroupBox->setChecked(true); },
         [](T& t) { t.form()->PPOHighRadioButton->click(); },
         {"PPOLowRadioButton.checked", "PPOHighRadioButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedP0State, w.latchedP1State}; }, pin(0), "false true | 0 1",
         "1 1"},
        {"pan pin low", "Pan Output Low Error", "PO",
         [](T& t) {
             // Low is the state a pin starts with, so High is clicked first. Otherwise the action
             // would change nothing and the row would prove nothing.
             t.form()->PPOGroupBox->setChecked(true);
             t.form()->PPOHighRadioButton->click();
         },
         [](T& t) { t.form()->PPOLowRadioButton->click(); },
         {"PPOLowRadioButton.checked", "PPOHighRadioButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedP0State, w.latchedP1State}; }, pin(0), "true false | 1 0",
         "1 0"},
        {"tilt pin output", "Tilt Output Error", "TO", {}, [](T& t) { clickGroup(t.form()->TPOGroupBox); },
         {"TPOGroupBox.checked"}, noLatch, pin(1), "true | ", "1 0"},
        {"tilt pin high", "Tilt Output High Error", "TO", [](T& t) { t.form()->TPOGroupBox->setChecked(true); },
         [](T& t) { t.form()->TPOHighRadioButton->click(); },
         {"TPOLowRadioButton.checked", "TPOHighRadioButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedT0State, w.latchedT1State}; }, pin(1), "false true | 0 1",
         "1 1"},
        {"tilt pin low", "Tilt Output Low Error", "TO",
         [](T& t) {
             // As for the pan pin: direction first, then High, so that going back to Low is a real
             // change.
             t.form()->TPOGroupBox->setChecked(true);
             t.form()->TPOHighRadioButton->click();
         },
         [](T& t) { t.form()->TPOLowRadioButton->click(); },
         {"TPOLowRadioButton.checked", "TPOHighRadioButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedT0State, w.latchedT1State}; }, pin(1), "true false | 1 0",
         "1 0"},

        // The LED; both frequency buttons switch it on.
        {"LED off", "LED Off Error", "L0", {}, [](T& t) { clickGroup(t.form()->LEDCGroupBox); },
         {"LEDCGroupBox.checked"}, noLatch, led, "false | ", "0 0"},
        {"LED on", "LED On Error", "L1",
         [](T& t) {
             // The LED box starts checked, so this first click switches the LED off and the
             // action's click switches it on again.
             clickGroup(t.form()->LEDCGroupBox);
             // Not applied on its own. Switching on sends the spin box as it stands, which is why
             // the camera has to hold "1 5".
             t.form()->LEDFrequencySpinBox->setValue(5);
         },
         [](T& t) { clickGroup(t.form()->LEDCGroupBox); }, {"LEDCGroupBox.checked"}, noLatch, led, "true | ", "1 5"},
        {"LED frequency apply", "LED Frequency Apply Error", "L1",
         [](T& t) { t.withCamera([](sim::Camera& c) { c.led().switchOff(); }); },
         [](T& t) {
             // The camera's LED was switched off behind the window's back, so "1 12" proves that
             // applying a frequency lights it as well.
             t.form()->LEDFrequencySpinBox->setValue(12);
             t.form()->LEDFrequencyApply->click();
         },
         {"LEDFrequencySpinBox.value"}, [](MainWindow& w) { return QList<int>{w.latchedLEDFrequencyValue}; }, led,
         "12 | 12", "1 12"},
        {"LED frequency reset", "LED Frequency Reset Error", "L1",
         [](T& t) {
             t.form()->LEDFrequencySpinBox->setValue(12);
             t.win().LEDFrequencyApply();
         },
         [](T& t) {
             // An unapplied 30 between the applied 12 and the reset's 0. The expected "1 0" means
             // the LED stays on at frequency 0, not that it goes off.
             t.form()->LEDFrequencySpinBox->setValue(30);
             t.form()->LEDFrequencyReset->click();
         },
         {"LEDFrequencySpinBox.value"}, [](MainWindow& w) { return QList<int>{w.latchedLEDFrequencyValue}; }, led,
         "0 | 0", "1 0"},

        // Filters.
        {"inverted filter on", "Inverted Filter On Error", "IF", {},
         [](T& t) { t.form()->invertedFilterOnButton->click(); },
         {"invertedFilterOffButton.checked", "invertedFilterOnButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedFilterOffState, w.latchedFilterOnState}; },
         flag(&sim::TrackingSettings::inverted), "false true | 0 1", "1"},
        {"inverted filter off", "Inverted Filter Off Error", "IF",
         [](T& t) { t.form()->invertedFilterOnButton->click(); },
         [](T& t) { t.form()->invertedFilterOffButton->click(); },
         {"invertedFilterOffButton.checked", "invertedFilterOnButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedFilterOffState, w.latchedFilterOnState}; },
         flag(&sim::TrackingSettings::inverted), "true false | 1 0", "0"},
        {"noise filter apply", "Noise Filter Apply Error", "NF", {},
         [](T& t) {
             // The threshold starts at 0, so 9 can only come from this command.
             t.form()->noiseFilterSpinBox->setValue(9);
             t.form()->noiseFilterApplyButton->click();
         },
         {"noiseFilterSpinBox.value"}, [](MainWindow& w) { return QList<int>{w.latchedNoiseFilterValue}; },
         [](sim::Camera& c) { return QList<int>{c.tracking().noiseThreshold}; }, "9 | 9", "9"},
        {"noise filter reset", "Noise Filter Reset Error", "NF",
         [](T& t) {
             t.form()->noiseFilterSpinBox->setValue(9);
             t.win().noiseFilterApply();
         },
         [](T& t) {
             // Has to become 0 when the reset is accepted and the earlier 9 when it fails.
             t.form()->noiseFilterSpinBox->setValue(20);
             t.form()->noiseFilterResetButton->click();
         },
         {"noiseFilterSpinBox.value"}, [](MainWindow& w) { return QList<int>{w.latchedNoiseFilterValue}; },
         [](sim::Camera& c) { return QList<int>{c.tracking().noiseThreshold}; }, "0 | 0", "0"},

        // Modes: the latched member follows the box, and goes back with it.
        {"poll mode", "Poll Mode Error", "PM", {}, [](T& t) { t.form()->pollModeCheckBox->click(); },
         {"pollModeCheckBox.checked"}, [](MainWindow& w) { return QList<int>{w.latchedPMState}; },
         flag(&sim::TrackingSettings::pollMode), "true | 1", "1"},
        {"switching mode", "Switching Mode Error", "SM", {}, [](T& t) { t.form()->switchingModeCheckBox->click(); },
         {"switchingModeCheckBox.checked"}, [](MainWindow& w) { return QList<int>{w.latchedSMState}; },
         flag(&sim::TrackingSettings::switchingMode), "true | 1", "1"},
        {"line mode", "Line Mode Error", "LM", {}, [](T& t) { t.form()->lineModeCheckBox->click(); },
         {"lineModeCheckBox.checked"}, [](MainWindow& w) { return QList<int>{w.latchedLMState}; },
         flag(&sim::TrackingSettings::lineMode), "true | 1", "1"},
        {"histogram tracking", "Histogram Tracking Error", "HT", {},
         [](T& t) { t.form()->histogramTrackingCheckBox->click(); }, {"histogramTrackingCheckBox.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedHTState}; }, flag(&sim::TrackingSettings::histogramTracking),
         "true | 1", "1"},
        {"poll mode off", "Poll Mode Error", "PM", [](T& t) { t.form()->pollModeCheckBox->click(); },
         [](T& t) { t.form()->pollModeCheckBox->click(); }, {"pollModeCheckBox.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedPMState}; }, flag(&sim::TrackingSettings::pollMode),
         "false | 0", "0"},

        // The monitor; a click on the button already checked sends its command again.
        {"monitor off", "Monitor Off Error", "M0", {}, [](T& t) { t.form()->m0RadioButton->click(); },
         {"m0RadioButton.checked", "m1RadioButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedM0State, w.latchedM1State}; },
         [](sim::Camera& c) { return QList<int>{c.monitor().on}; }, "true false | 1 0", "0"},
        {"monitor on", "Monitor On Error", "M1", [](T& t) { t.form()->m0RadioButton->click(); },
         [](T& t) { t.form()->m1RadioButton->click(); }, {"m0RadioButton.checked", "m1RadioButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedM0State, w.latchedM1State}; },
         [](sim::Camera& c) { return QList<int>{c.monitor().on}; }, "false true | 0 1", "1"},
        {"monitor on again", "Monitor On Error", "M1",
         [](T& t) { t.withCamera([](sim::Camera& c) { c.monitor().on = false; }); },
         [](T& t) { t.form()->m1RadioButton->click(); }, {"m0RadioButton.checked", "m1RadioButton.checked"},
         [](MainWindow& w) { return QList<int>{w.latchedM0State, w.latchedM1State}; },
         [](sim::Camera& c) { return QList<int>{c.monitor().on}; }, "false true | 0 1", "1"},
        {"monitor freeze", "Monitor Freeze Error", "MF", {}, [](T& t) { t.form()->mfCheckBox->click(); },
         {"mfCheckBox.checked"}, noLatch, [](sim::Camera& c) { return QList<int>{c.monitor().frozen}; }, "false | ",
         "0"},
        {"monitor signal", "Monitor Signal Error", "MS", {}, [](T& t) { t.form()->msCheckBox->click(); },
         {"msCheckBox.checked"}, noLatch, [](sim::Camera& c) { return QList<int>{c.monitor().pal}; }, "true | ", "1"},

        // Tracking parameters and window: sent as one unit; a set leaves the freeze box
        // unchecked, a refresh leaves it alone and replaces unapplied edits.
        {"tracking parameters apply", "Tracking Parameters Apply Error", "ST", {},
         [setParameters](T& t) {
             // Six different values, so exchanged channels or bounds would show. The "false" in
             // the expected text is the freeze box, which starts checked and is cleared by a
             // successful set.
             setParameters(t, {10, 200, 20, 210, 30, 220});
             t.form()->tpApplyPushButton->click();
         },
         parameterBoxes, parameterLatches, bounds, "10 200 20 210 30 220 false | 10 200 20 210 30 220",
         "10 200 20 210 30 220"},
        {"tracking parameters reset", "Tracking Parameters Reset Error", "ST",
         [setParameters](T& t) {
             setParameters(t, {10, 200, 20, 210, 30, 220});
             t.win().setTrackingParametersApply();
             // The apply above has just unchecked the box. It is checked again so that the reset
             // has something to clear, and so that a failed reset can be seen to leave it alone.
             t.form()->mfCheckBox->setChecked(true);
         },
         [](T& t) {
             // A single unapplied edit. A failed reset has to bring red's minimum back to 10, the
             // value latched above, and not to 0.
             t.form()->redMinSpinBox->setValue(50);
             t.form()->tpResetPushButton->click();
         },
         parameterBoxes, parameterLatches, bounds, "0 255 0 255 0 255 false | 0 255 0 255 0 255",
         "0 255 0 255 0 255"},
        {"tracking parameters refresh", "Get Tracking Parameters Error", "GT",
         [](T& t) {
             // The braces hold the three minimums, then the three maximums. Only the camera
             // changes here, so the window still shows its old bounds until the refresh.
             t.withCamera([](sim::Camera& c) { c.tracking().bounds = {{5, 6, 7}, {250, 251, 252}}; });
         },
         [setParameters](T& t) {
             setParameters(t, {1, 2, 3, 4, 5, 6}); // as a selection on the Viewing tab fills them
             // Accepted, the camera's bounds replace 1 to 6. Failed, the boxes return to the
             // latched bounds and not to these edits. The freeze box stays "true" either way.
             t.form()->tpRefreshPushButton->click();
         },
         parameterBoxes, parameterLatches, bounds, "5 250 6 251 7 252 true | 5 250 6 251 7 252",
         "5 250 6 251 7 252"},
        {"tracking window apply", "Tracking Window Apply Error", "SW", {},
         [setWindow](T& t) {
             // The four values all differ, so a corner sent in the wrong order would be noticed.
             setWindow(t, {10, 20, 100, 90});
             t.form()->twApplyPushButton->click();
         },
         windowBoxes, windowLatches, trackingWindow, "10 20 100 90 false | 10 20 100 90", "10 20 100 90"},
        {"tracking window reset", "Tracking Window Reset Error", "SW",
         [setWindow](T& t) {
             setWindow(t, {10, 20, 100, 90});
             t.win().setTrackingWindowApply();
             // Checked again for the same reason as in the parameters reset: the apply has already
             // cleared it.
             t.form()->mfCheckBox->setChecked(true);
         },
         [](T& t) {
             // Ends as 159 after the reset, the right edge of the full window "0 0 159 119", or as
             // the latched 100 if the reset fails.
             t.form()->xMaxSpinBox->setValue(80);
             t.form()->twResetPushButton->click();
         },
         windowBoxes, windowLatches, trackingWindow, "0 0 159 119 false | 0 0 159 119", "0 0 159 119"},
        // A coordinate beyond the spin box's range is clamped where shown, latched as read.
        {"tracking window refresh", "Get Tracking Window Error", "GW",
         [](T& t) { t.withCamera([](sim::Camera& c) { c.tracking().window = {3, 4, 200, 110}; }); },
         [setWindow](T& t) {
             // Edits that the refresh has to throw away. The camera's x of 200 then appears as 159
             // in the box, while the latched member and the camera keep 200.
             setWindow(t, {1, 1, 2, 2});
             t.form()->twRefreshPushButton->click();
         },
         windowBoxes, windowLatches, trackingWindow, "3 4 159 110 true | 3 4 200 110", "3 4 200 110"},
    };
    return list;
}

// The tests of this class call it before they touch a control.
void OptionsTest::connectOnOptions()
{
    connectToSimulator();
    ui()->tabWidget->setCurrentWidget(ui()->Options);
}

// Called by the three data functions with a different run, so they get identical rows apart from
// that column.
void OptionsTest::addControls(Run run)
{
    // Columns have to be declared before the first row, and the row below fills them in this
    // order.
    QTest::addColumn<int>("index");
    QTest::addColumn<Run>("run");
    // Only the index goes into the table. A Case holds functions and would need to be a registered
    // type itself; controls() looks it up again.
    for (qsizetype i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << int(i) << run;
}

// The shared body of the three table tests. A failing QCOMPARE returns from this function at once,
// which decides where comparisons may stand below.
void OptionsTest::controls()
{
    QFETCH(int, index);
    QFETCH(Run, run);
    const Case& c = cases()[index];
    connectOnOptions();
    // The function may be empty, and calling it then would throw.
    if (c.prepare)
        c.prepare(*this);
    // Proves that the preparation went through. Otherwise its message would be mixed with the
    // action's, and the snapshots would not show an accepted state.
    QCOMPARE(answers->describe(), QString());
    // Taken after the preparation and before the action. Whatever the action edits and fails to
    // apply therefore has to be undone to match it.
    const QString shownBefore = look(c);
    const QString heldBefore = held(c);

    switch (run) {
    case Run::Accepted:
        // The checks follow directly, so the command has to be finished by the time the click
        // returns.
        c.act(*this);
        QCOMPARE(answers->describe(), QString());
        QCOMPARE(look(c), c.shownAfter);
        QCOMPARE(held(c), c.cameraAfter);
        break;
    case Run::Busy:
        // Another action owns the interface.
        TarlinkMutex.lock();
        // Runs in the thread that holds the mutex, and the unlock only follows once this returns.
        // The window therefore has to refuse at once and not wait. No comparison may stand between
        // lock and unlock, since a failing one would return with the mutex still locked and
        // disturb the rows after it.
        c.act(*this);
        TarlinkMutex.unlock();
        // Compares the complete log, so a second message or an additional refused command would
        // fail too.
        QCOMPARE(answers->describe(), QString::fromLatin1(c.title) + QLatin1String(": ") + BusyText);
        QCOMPARE(look(c), shownBefore);
        // A refusal has to happen before anything is sent, so the camera must be exactly as it
        // was.
        QCOMPARE(held(c), heldBefore);
        break;
    case Run::Rejected:
        // Injected after the preparation, which often sends the same command and has to be
        // accepted.
        simulator->injectFault(sim::Fault::Rejected, c.command);
        c.act(*this);
        QCOMPARE(answers->describe(), QString::fromLatin1(c.title) + QLatin1String(": ") + RejectedText);
        QCOMPARE(look(c), shownBefore);
        // The camera has to keep its old value too, so window and camera agree again after the
        // rejection.
        QCOMPARE(held(c), heldBefore);
        break;
    }
    // Reached in all three runs: the interface has to be released after a failure as well. The
    // trailing space is part of the text.
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
}

// Goes through a read, a refused write and a rejected read in one session, to show that a
// successful read counts as an accepted state just like a write.
void OptionsTest::registerReadIsLatched()
{
    connectOnOptions();
    // Written directly into the camera, so the window can only learn of 128 by reading.
    simulator->withCamera([](sim::Camera& c) { c.registers().write(5, 128, 255); });
    ui()->regAddressSpinBox->setValue(5);
    ui()->regReadPushButton->click();
    QCOMPARE(ui()->regValueSpinBox->value(), 128);
    // Edits since then are dropped by a refused command: the value read comes back.
    ui()->regAddressSpinBox->setValue(9);
    ui()->regValueSpinBox->setValue(3);
    // Locked only around the click, with the comparisons after the unlock, so a failing one cannot
    // leave the mutex held.
    TarlinkMutex.lock();
    ui()->regWritePushButton->click();
    TarlinkMutex.unlock();
    // Both boxes have to go back, from 9 and 3 to the pair 5 and 128 that the read latched.
    QCOMPARE(ui()->regAddressSpinBox->value(), 5);
    QCOMPARE(ui()->regValueSpinBox->value(), 128);
    // A failed read brings back the pair last accepted, not the address typed for it.
    ui()->regAddressSpinBox->setValue(11);
    // Only now, because the first read of this test had to succeed.
    simulator->injectFault(sim::Fault::Rejected, "CR");
    ui()->regReadPushButton->click();
    QCOMPARE(ui()->regAddressSpinBox->value(), 5);
    QCOMPARE(ui()->regValueSpinBox->value(), 128);
    // The address 11 must not have been latched before the answer came, or the pair would no
    // longer belong together.
    QCOMPARE(window->latchedRegAddress, 5);
    QCOMPARE(window->latchedRegValue, 128);
    // One message per failed action, in the order they happened; the successful read added none.
    QCOMPARE(answers->titles(), (QStringList{"Register Write Error", "Register Read Error"}));
}

// The same refusal while a real call holds the interface: the click comes from the nested
// event loop the running call waits in.
void OptionsTest::refusedWhileACallRuns()
{
    connectOnOptions();
    // Without an answer the call keeps waiting, which leaves time for the clicks below to arrive
    // while it runs.
    simulator->injectFault(sim::Fault::NoAnswer, "SL");
    // Set up before the call starts, because trigger() below does not return until the call is
    // over. The delay has to be shorter than the call's wait for an answer. With the window as
    // context the function is not run once the window is gone.
    QTimer::singleShot(100, window.get(), [this] {
        ui()->lineModeCheckBox->click();
        ui()->panDial->setValue(2000);
        // Adds no message to the expected log, since setChecked() is not a user click; only the
        // line mode box and the Apply button are refused.
        ui()->panGroupBox->setChecked(true);
        ui()->panServoApply->click();
    });
    // Waits in the nested event loop, from which the timer fires. When it returns, the clicks have
    // been refused and the call itself has failed.
    ui()->actionSleep_Lightly->trigger();
    // The two refusals come first because the outer call reports its own failure last. A single
    // arg() fills both places marked %1.
    QCOMPARE(answers->describe(), QStringLiteral("Line Mode Error: %1\nPan Servo Position Apply Error: %1\n"
                                                 "Sleep Lightly Error: The Tarsic4 is not responding")
                                      .arg(BusyText));
    QVERIFY(!ui()->lineModeCheckBox->isChecked());
    QVERIFY(!window->latchedLMState);
    // The dial was moved to 2000 but never accepted, so the refused Apply returns it to the
    // initial 1500.
    QCOMPARE(ui()->panDial->value(), 1500);
    QCOMPARE(ui()->panValue->text(), QStringLiteral("1500"));
    // Copies the flag out of the simulator first, so the check macro below works on a plain value.
    const bool lineMode = simulator->withCamera([](sim::Camera& c) { return c.tracking().lineMode; });
    QVERIFY(!lineMode);
}

// The window sends bounds as entered; the camera's rejection brings back all six.
void OptionsTest::rejectedApplyWithInvertedBounds()
{
    connectOnOptions();
    // Together with the next line this makes red's minimum 200 greater than its maximum 100, which
    // is what the camera rejects.
    ui()->redMinSpinBox->setValue(200);
    ui()->redMaxSpinBox->setValue(100);
    // Green's range of 0 to 40 is valid in itself. It is changed so that the test can see valid
    // bounds going back along with the offending ones.
    ui()->greenMaxSpinBox->setValue(40);
    ui()->tpApplyPushButton->click();
    // The text is the camera's rejection, which shows that the command was sent and not stopped in
    // the window.
    QCOMPARE(answers->describe(), QStringLiteral("Tracking Parameters Apply Error: ") + RejectedText);
    QCOMPARE(ui()->redMinSpinBox->value(), 0);
    QCOMPARE(ui()->redMaxSpinBox->value(), 255);
    // Back from 40, since the bounds are sent and restored as one unit.
    QCOMPARE(ui()->greenMaxSpinBox->value(), 255);
    QCOMPARE(window->latchedRedMinValue, 0);
    // An accepted set would have unchecked the freeze box; a rejected one has to leave it as it
    // was.
    QVERIFY(ui()->mfCheckBox->isChecked());
}

// Supplies main() with an application object. The class with Q_OBJECT is defined in this source
// file, so its moc output has to be included here, after the definition.
QTEST_MAIN(OptionsTest)
#include "tst_options.moc"
