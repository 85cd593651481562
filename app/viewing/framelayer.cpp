/*
 * Draws either the item's pixmap or, between fillFrom() and endFilling(), a picture that its owner
 * goes on filling. Only a pointer to that picture is kept, so it must outlive the filling. paint()
 * and opaqueArea() choose between the two by the same test and must stay in step.
 */
#include "viewing/framelayer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

FrameLayer::FrameLayer()
{
    // The exposed part alone is drawn, so a few new columns cost a few columns' painting.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

void FrameLayer::fillFrom(const QImage* picture)
{
    m_filling = picture;
    update();
}

void FrameLayer::columnsChanged(int from, int to)
{
    if (m_filling && to > from)
        update(QRectF(offset().x() + from, offset().y(), to - from, m_filling->height()));
}

void FrameLayer::endFilling()
{
    if (!m_filling)
        return;
    m_filling = nullptr;
    update();
}

void FrameLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // A picture of another size would not match the item's bounds, so the pixmap is drawn instead.
    if (!m_filling || m_filling->size() != pixmap().size()) {
        QGraphicsPixmapItem::paint(painter, option, widget);
        return;
    }
    // Rounded outward to whole pixels: 9.5 to 12.2 across gives columns 9 to 12.
    const QRect part = option->exposedRect.translated(-offset()).toAlignedRect().intersected(m_filling->rect());
    if (part.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, transformationMode() == Qt::SmoothTransformation);
    painter->drawImage(QRectF(part).translated(offset()), *m_filling, part);
}

QPainterPath FrameLayer::opaqueArea() const
{
    // As paint() draws it: the filling picture, or the pixmap.
    const bool filling = m_filling && m_filling->size() == pixmap().size();
    const bool opaque = filling ? !m_filling->hasAlphaChannel() : !pixmap().isNull() && !pixmap().hasAlphaChannel();
    QPainterPath area;
    if (opaque)
        area.addRect(QRectF(offset(), pixmap().deviceIndependentSize()));
    return area;
}
