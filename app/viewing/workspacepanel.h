#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QGroupBox;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The Viewing tab's workspace: a column of sections beside the picture, from the picture's
// own controls at the top through teaching and tuning a colour to tracking in the live view.
// At 1024 x 768 the column shows whole beside a picture of about 550 x 410; in a smaller
// window it scrolls, the picture never does. A feature adds a section of its own with
// addSection(), or a part of the teaching section with addToTeaching().
class WorkspacePanel : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        // The scroll area beside the picture, its column and the column's layout.
        QScrollArea* area = nullptr;
        QVBoxLayout* column = nullptr;
        // The teaching section, and the layout its parts go into.
        QGroupBox* teaching = nullptr;
        QVBoxLayout* teachingLayout = nullptr;
        // First in the tab order.
        QWidget* picture = nullptr;
    };

    explicit WorkspacePanel(const Controls& controls, QObject* parent = nullptr);

    // A section under the others: a group box of that title and object name around content.
    QGroupBox* addSection(const QString& title, const QString& objectName, QWidget* content);
    // A part of the teaching section, under what it holds already.
    void addToTeaching(QWidget* part);

    // The keyboard goes through the tab in the order it reads: the picture, then each
    // section's controls from top to bottom, left to right. Call again after adding.
    void orderTabs();

    QList<QGroupBox*> sections() const;

private:
    Controls m_controls;
};
