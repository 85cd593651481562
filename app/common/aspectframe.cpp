/*
 * Places the child by hand on each resize, with no layout involved, and derives the size hints
 * from the child's own minimum sizes.
 */
#include "common/aspectframe.h"

#include <QResizeEvent>

AspectFrame::AspectFrame(QWidget* child, int width, int height, QWidget* parent)
    : QWidget(parent), m_child(child), m_width(qMax(1, width)), m_height(qMax(1, height))
{
    child->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The frame's accessibility and focus are its child's.
    setFocusProxy(child);
}

QSize AspectFrame::sizeHint() const
{
    const QSize child = m_child->minimumSize().expandedTo(m_child->minimumSizeHint());
    return child.isValid() ? QSize(qMax(child.width(), child.height() * m_width / m_height), child.height()) : QSize();
}

QSize AspectFrame::minimumSizeHint() const
{
    // The child's least height, at its shape.
    const int height = qMax(m_child->minimumHeight(), 1);
    return QSize(height * m_width / m_height, height);
}

void AspectFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QSize shape(m_width, m_height);
    // A 4:3 shape in a frame of 800 by 480 becomes 640 by 480, and the centring below puts it at x
    // = 80, leaving equal empty strips left and right.
    shape.scale(size(), Qt::KeepAspectRatio);
    m_child->setGeometry(QRect(QPoint((width() - shape.width()) / 2, (height() - shape.height()) / 2), shape));
    Q_EMIT childResized();
}
