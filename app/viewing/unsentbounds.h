#pragma once

#include "colour/colourbounds.h"

#include <QObject>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

// Bounds taught while no camera was connected. Connecting resets the camera, and the
// controls then show the bounds it holds, so the taught ones are kept aside, offered in the
// workspace and sent with its Apply once the camera is there (or dropped by the user).
class UnsentBounds : public QObject
{
    Q_OBJECT

public:
    struct Host
    {
        // Shows the bounds in the controls and sends them; true once they went to the
        // camera (or wait, in the live view, to go between two frames).
        std::function<bool(const ColourBounds::Bounds&)> apply;
    };

    explicit UnsentBounds(const Host& host, QObject* parent = nullptr);

    // The offer, for the workspace; hidden while nothing waits.
    QWidget* widget() const { return m_widget; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* discardButton() const { return m_discard; }
    QString text() const;

    // Keeps these aside and offers them.
    void keep(const ColourBounds::Bounds& bounds);
    void drop();
    std::optional<ColourBounds::Bounds> bounds() const { return m_bounds; }

Q_SIGNALS:
    // Something waits, or no longer does.
    void changed();

private:
    void apply();

    Host m_host;
    std::optional<ColourBounds::Bounds> m_bounds;
    QWidget* m_widget;
    QLabel* m_text;
    QPushButton* m_apply;
    QPushButton* m_discard;
};
