#include "viewing/framelayer.h"

#include <QImage>
#include <QPainter>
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
    if (!m_filling || m_filling->size() != pixmap().size()) {
        QGraphicsPixmapItem::paint(painter, option, widget);
        return;
    }
    const QRect part = option->exposedRect.translated(-offset()).toAlignedRect().intersected(m_filling->rect());
    if (part.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, transformationMode() == Qt::SmoothTransformation);
    painter->drawImage(QRectF(part).translated(offset()), *m_filling, part);
}
