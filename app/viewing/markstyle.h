#pragma once

#include <QColor>
#include <QObject>

class QComboBox;

// The colour of the marks over the picture (the camera's bitmap and the host's preview):
// one the user picks, or at first one that stands out against the pixels marked, so that a
// blue object gets yellow marks and a red one cyan. Remembered between runs.
class MarkStyle : public QObject
{
    Q_OBJECT

public:
    // Fills the combo box with the choices and follows it.
    explicit MarkStyle(QComboBox* choice, QObject* parent = nullptr);

    // The colour for marks over pixels of this mean colour.
    QColor colourOver(QRgb markedMean) const;
    // Of white, black and the six full colours, the one farthest from `colour`.
    static QColor contrasting(QRgb colour);

Q_SIGNALS:
    void changed();

private:
    void chosen(int index);

    QComboBox* m_choice;
    // Invalid for the contrasting one.
    QColor m_colour;
};
