/*
 * Fills a combo box with mark colours, remembers the user's choice and answers which colour to
 * draw with. The entries have a fixed order on which the constructor and chosen() both rely:
 * Contrasting at 0, the named colours from 1 to ChoiceCount, then at most one colour of the user's
 * own, and Other... last. An invalid m_colour stands for Contrasting; it is saved as an empty
 * text, and colourOver() then works out a colour from the pixels marked.
 */
#include "viewing/markstyle.h"

#include "common/appsettings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QPainter>

namespace {

const char* MarkColourKey = "viewing/markColour";

struct Named
{
    // Only marked for translation here; the constructor passes it through tr() when it fills the
    // box.
    const char* name;
    QRgb rgb;
};
const Named Choices[] = {
    {QT_TRANSLATE_NOOP("MarkStyle", "Yellow"), qRgb(255, 255, 0)},
    {QT_TRANSLATE_NOOP("MarkStyle", "Cyan"), qRgb(0, 255, 255)},
    {QT_TRANSLATE_NOOP("MarkStyle", "Magenta"), qRgb(255, 0, 255)},
    {QT_TRANSLATE_NOOP("MarkStyle", "White"), qRgb(255, 255, 255)},
    {QT_TRANSLATE_NOOP("MarkStyle", "Black"), qRgb(0, 0, 0)},
    {QT_TRANSLATE_NOOP("MarkStyle", "Blue"), qRgb(0, 0, 255)},
};
constexpr int ChoiceCount = int(sizeof Choices / sizeof Choices[0]);

QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // An outline drawn with a one-pixel pen reaches one pixel past its width, so 13 covers the
    // edge of a 14-pixel square.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

} // namespace

MarkStyle::MarkStyle(QComboBox* choice, QObject* parent)
    : QObject(parent), m_choice(choice)
{
    m_choice->addItem(tr("Contrasting"));
    m_choice->setItemData(0, tr("A colour that stands out against the pixels marked"), Qt::ToolTipRole);
    for (const Named& named : Choices)
        m_choice->addItem(swatch(QColor(named.rgb)), tr(named.name));
    m_choice->addItem(tr("Other..."));
    // With nothing saved the text gives an invalid colour, and the box stays on Contrasting.
    const QColor remembered(AppSettings().value(QLatin1String(MarkColourKey)).toString());
    if (remembered.isValid()) {
        m_colour = remembered;
        int index = -1;
        for (int i = 0; i < ChoiceCount; ++i) {
            // Entry 0 is Contrasting, so Cyan, Choices[1], is entry 2.
            if (QColor(Choices[i].rgb) == remembered)
                index = i + 1;
        }
        // A colour outside the table was picked through Other... in an earlier run; it gets its
        // entry back at 7, and Other... moves to 8.
        if (index < 0) {
            m_choice->insertItem(ChoiceCount + 1, swatch(remembered), remembered.name());
            index = ChoiceCount + 1;
        }
        m_choice->setCurrentIndex(index);
    }
    // activated comes only from the user, so setCurrentIndex() does not lead back into chosen().
    // It also comes when the current entry is picked again, which lets Other... reopen the dialog.
    connect(m_choice, &QComboBox::activated, this, &MarkStyle::chosen);
}

void MarkStyle::chosen(int index)
{
    const int other = m_choice->count() - 1;
    if (index == 0) {
        m_colour = QColor();
    } else if (index <= ChoiceCount) {
        m_colour = QColor(Choices[index - 1].rgb);
    } else if (index == other) {
        const QColor picked = QColorDialog::getColor(m_colour.isValid() ? m_colour : QColor(Qt::yellow),
                                                     m_choice->window(), tr("Mark Colour"));
        if (!picked.isValid()) {
            // Cancelled: as it was.
            int back = 0;
            // The box already shows Other..., so the entry that belongs to the unchanged m_colour
            // is looked up; without a match it is Contrasting. A colour of the user's own is
            // recognised by its text.
            for (int i = 1; i < other; ++i) {
                if (m_colour.isValid() && m_choice->itemText(i) == m_colour.name())
                    back = i;
                else if (i <= ChoiceCount && m_colour == QColor(Choices[i - 1].rgb))
                    back = i;
            }
            m_choice->setCurrentIndex(back);
            return;
        }
        // Contrasting, six colours and Other... make eight entries; a ninth is an earlier pick,
        // which is removed so that the new one takes its place at 7.
        m_colour = picked;
        // The picked colour gets an entry of its own before Other...
        if (m_choice->count() > ChoiceCount + 2)
            m_choice->removeItem(ChoiceCount + 1);
        m_choice->insertItem(ChoiceCount + 1, swatch(picked), picked.name());
        m_choice->setCurrentIndex(ChoiceCount + 1);
    } else {
        // The user's own entry carries its colour only as text, such as #ff8000, so that text must
        // stay one QColor can parse.
        m_colour = QColor(m_choice->itemText(index));
    }
    AppSettings().setValue(QLatin1String(MarkColourKey), m_colour.isValid() ? m_colour.name() : QString());
    Q_EMIT changed();
}

QColor MarkStyle::colourOver(QRgb markedMean) const
{
    return m_colour.isValid() ? m_colour : contrasting(markedMean);
}

// Compares squared distances in RGB. The candidates are the corners of the colour cube, so each
// channel ends at 0 or 255, whichever is farther: (200, 40, 40) gives cyan, at 40000 + 46225 +
// 46225 = 132450.
QColor MarkStyle::contrasting(QRgb colour)
{
    static const QRgb candidates[] = {qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 255),
                                      qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255)};
    QRgb best = candidates[0];
    // Below any distance, so the first candidate is always taken.
    int farthest = -1;
    for (QRgb c : candidates) {
        const int dr = qRed(c) - qRed(colour), dg = qGreen(c) - qGreen(colour), db = qBlue(c) - qBlue(colour);
        const int d = dr * dr + dg * dg + db * db;
        if (d > farthest) {
            farthest = d;
            best = c;
        }
    }
    return QColor(best);
}
