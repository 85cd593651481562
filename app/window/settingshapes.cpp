// The shapes of the Options tab's setting controls.
#include "window/settingshapes.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QGroupBox>
#include <QSpinBox>

#include <memory>

// The constructors set one of the two pointers and leave the other null, so a null m_box means the
// value lives in the slider.
int LatchedValue::shown() const
{
    return m_box ? m_box->value() : m_slider->value();
}

// The control clamps the value to its own range, so shown() may afterwards return something other
// than what was passed in.
void LatchedValue::show(int value) const
{
    if (m_box)
        m_box->setValue(value);
    else
        m_slider->setValue(value);
}

int checkState(const QAbstractButton* button)
{
    return button->isChecked() ? 1 : 0;
}

int checkState(const QGroupBox* box)
{
    return box->isChecked() ? 1 : 0;
}

SettingShape checkBoxShape(QAbstractButton* box)
{
    // The box has already changed when the command is refused or fails, so one more toggle brings
    // back its earlier state.
    const auto toggleBack = [box] { box->toggle(); };
    return {toggleBack, {}, toggleBack, {}};
}

SettingShape modeCheckBoxShape(QAbstractButton* box, bool& latched)
{
    // The functions outlive this call and write through this address, so the bool must live as
    // long as the shape.
    bool* member = &latched;
    // A refusal leaves the member alone because `before` has not run yet. A failure inverts both:
    // a box switched on latches true, then goes back to off and false. This relies on the member
    // having matched the box before the click.
    return {[box] { box->toggle(); }, [box, member] { *member = box->isChecked(); },
            [box, member] {
                box->toggle();
                *member = !*member;
            },
            {}};
}

SettingShape groupBoxShape(QGroupBox* box)
{
    // QGroupBox has no toggle(), so the inverse is set explicitly.
    const auto invertBack = [box] { box->setChecked(!box->isChecked()); };
    return {invertBack, {}, invertBack, {}};
}

// Both lists are matched by position, so numbers needs an entry for each value.
void showAndLatch(const QList<LatchedValue>& values, const QList<int>& numbers)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        values[i].show(numbers[i]);
        values[i].member() = numbers[i];
    }
}

SettingShape latchedShape(const QList<LatchedValue>& values)
{
    // `before` fills this list and `failed` reads it, so both share one list even when the shape
    // is copied. `failed` must only run after `before`, as an empty list has nothing to index.
    auto kept = std::make_shared<QList<int>>();
    return {[values] {
                for (const LatchedValue& value : values)
                    value.show(value.member());
            },
            [values, kept] {
                // Cleared first, so a shape run twice does not restore the older run's numbers.
                kept->clear();
                for (const LatchedValue& value : values) {
                    kept->append(value.member());
                    value.member() = value.shown();
                }
            },
            [values, kept] { showAndLatch(values, *kept); }, {}};
}

SettingShape resetShape(const QList<LatchedValue>& values, const QList<int>& resetValues)
{
    SettingShape shape = latchedShape(values);
    // The capture copies the old `before` prior to the assignment, so latch() is latchedShape's
    // step and not this function calling itself. It reads the controls after the reset values are
    // in, so the members get what the controls really show.
    shape.before = [values, resetValues, latch = shape.before] {
        for (qsizetype i = 0; i < values.size(); ++i)
            values[i].show(resetValues[i]);
        latch();
    };
    return shape;
}

SettingShape radioPairShape(const QList<LatchedState>& buttons)
{
    // Only checking a button of an exclusive group changes it; its partner follows.
    const auto showStates = [buttons](const QList<bool>& states) {
        // Entries that are false are skipped, so a list without a true entry leaves the group as
        // it is.
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (states[i])
                buttons[i].button->setChecked(true);
        }
    };
    const auto latched = [buttons] {
        QList<bool> states;
        for (const LatchedState& state : buttons)
            states.append(*state.member);
        return states;
    };
    auto kept = std::make_shared<QList<bool>>();
    return {[showStates, latched] { showStates(latched()); },
            [buttons, kept, latched] {
                *kept = latched();
                for (const LatchedState& state : buttons)
                    *state.member = state.button->isChecked();
            },
            [buttons, kept, showStates] {
                // With {true, false} kept and the second button clicked, checking the first
                // unchecks the second, and the members then return to true and false.
                showStates(*kept);
                for (qsizetype i = 0; i < buttons.size(); ++i)
                    *buttons[i].member = kept->at(i);
            },
            {}};
}
