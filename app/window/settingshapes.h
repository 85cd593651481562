#pragma once

// The shapes of the Options tab's setting controls: what a control does around its one
// command when the interface is busy, before the command is sent, and when the command
// fails or succeeds. MainWindow::runSetting runs a command in one of them; a control that
// has already changed when its slot runs is thereby kept in step with what the camera
// has accepted.

#include <QList>

#include <functional>

class QAbstractButton;
class QAbstractSlider;
class QGroupBox;
class QSpinBox;

struct SettingShape
{
    std::function<void()> refused;      // the interface was busy: nothing was sent
    std::function<void()> before;       // the lock is taken, the command not yet sent
    std::function<void()> failed;       // the command failed
    std::function<void(int)> succeeded; // with the command's result
};

// A control whose value the camera last accepted is kept in a member of the window.
class LatchedValue
{
public:
    LatchedValue(QSpinBox* box, int& member) : m_box(box), m_member(&member) {}
    LatchedValue(QAbstractSlider* slider, int& member) : m_slider(slider), m_member(&member) {}

    int shown() const;
    void show(int value) const;
    int& member() const { return *m_member; }

private:
    QSpinBox* m_box = nullptr;
    QAbstractSlider* m_slider = nullptr;
    int* m_member;
};

// A radio button whose check state the camera last accepted is kept in a member.
struct LatchedState
{
    LatchedState(QAbstractButton* button, bool& member) : button(button), member(&member) {}
    QAbstractButton* button;
    bool* member;
};

// 1 when checked, else 0: how the commands take a switch.
int checkState(const QAbstractButton* button);
int checkState(const QGroupBox* box);

// Refused or failed: the check box is toggled back.
SettingShape checkBoxShape(QAbstractButton* box);
// The same, with the new state latched before the command and inverted again on failure.
SettingShape modeCheckBoxShape(QAbstractButton* box, bool& latched);
// Refused or failed: the group box's check state is inverted back.
SettingShape groupBoxShape(QGroupBox* box);
// Refused: the controls go back to their latched values. Before: the latched values are
// kept aside and taken from the controls. Failed: controls and members get the kept values.
SettingShape latchedShape(const QList<LatchedValue>& values);
// As latchedShape, but the controls are set to the reset values first.
SettingShape resetShape(const QList<LatchedValue>& values, const QList<int>& resetValues);
// The buttons of one exclusive group, latched as a whole like latchedShape's values.
SettingShape radioPairShape(const QList<LatchedState>& buttons);

// Shows numbers in the controls and latches them as given, even where a control's range
// clamps what it shows.
void showAndLatch(const QList<LatchedValue>& values, const QList<int>& numbers);
