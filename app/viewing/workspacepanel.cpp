#include "viewing/workspacepanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

WorkspacePanel::WorkspacePanel(const Controls& controls, QObject* parent)
    : QObject(parent), m_controls(controls)
{
    // Sections keep their height; what is left goes below the last one.
    m_controls.column->addStretch(1);
}

QGroupBox* WorkspacePanel::addSection(const QString& title, const QString& objectName, QWidget* content)
{
    auto* section = new QGroupBox(title);
    section->setObjectName(objectName);
    auto* layout = new QVBoxLayout(section);
    // As the sections of the form.
    layout->setContentsMargins(m_controls.teachingLayout->contentsMargins());
    layout->setSpacing(m_controls.teachingLayout->spacing());
    layout->addWidget(content);
    // Before the stretch at the end.
    m_controls.column->insertWidget(m_controls.column->count() - 1, section);
    return section;
}

void WorkspacePanel::addToTeaching(QWidget* part)
{
    m_controls.teachingLayout->addWidget(part);
}

QList<QGroupBox*> WorkspacePanel::sections() const
{
    QList<QGroupBox*> found;
    for (int i = 0; i < m_controls.column->count(); ++i) {
        if (auto* section = qobject_cast<QGroupBox*>(m_controls.column->itemAt(i)->widget()))
            found.append(section);
    }
    return found;
}

namespace {

void collect(QLayout* layout, QList<QWidget*>& out);

// A widget that takes the keyboard itself, or the ones its layout holds.
void collect(QWidget* widget, QList<QWidget*>& out)
{
    if (widget->focusPolicy() & Qt::TabFocus)
        out.append(widget);
    else if (widget->layout())
        collect(widget->layout(), out);
}

// In reading order: a grid row by row, each row from the left; a box in its own order.
void collect(QLayout* layout, QList<QWidget*>& out)
{
    QList<QLayoutItem*> items;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        QList<std::pair<QPoint, QLayoutItem*>> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            placed.append({QPoint(column, row), grid->itemAt(i)});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        for (const auto& entry : placed)
            items.append(entry.second);
    } else {
        for (int i = 0; i < layout->count(); ++i)
            items.append(layout->itemAt(i));
    }
    for (QLayoutItem* item : items) {
        if (item->widget())
            collect(item->widget(), out);
        else if (item->layout())
            collect(item->layout(), out);
    }
}

} // namespace

void WorkspacePanel::orderTabs()
{
    QList<QWidget*> order{m_controls.picture};
    for (QGroupBox* section : sections()) {
        if (section->layout())
            collect(section->layout(), order);
    }
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
