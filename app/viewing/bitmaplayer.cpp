#include "viewing/bitmaplayer.h"

#include "tarsic4_pixels.h"
#include "tarsic4_qimage.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <utility>

BitmapLayer::BitmapLayer()
{
    // While a frame fills in under it, only the columns new since the last look are exposed:
    // the runs elsewhere are not drawn again.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

void BitmapLayer::setBitmap(const Tarsic4_image_data_t& bitmap, const QColor& colour)
{
    setPixmap(QPixmap::fromImage(tarsic4::bitmapImage(bitmap, QColor(Qt::blue).rgb(), qRgba(0, 0, 0, 0))));
    m_cells.resize(tarsic4::BitmapWidth * tarsic4::BitmapHeight);
    for (int y = 0; y < tarsic4::BitmapHeight; ++y) {
        for (int x = 0; x < tarsic4::BitmapWidth; ++x)
            m_cells[y * tarsic4::BitmapWidth + x] = tarsic4::isTracked(bitmap, x, y);
    }
    m_colour = colour;
    m_stale = false;
    m_shownColumns = tarsic4::BitmapWidth;
    update();
}

void BitmapLayer::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void BitmapLayer::setStale(bool stale)
{
    m_stale = stale;
    update();
}

void BitmapLayer::setShownColumns(int columns)
{
    m_shownColumns = qBound(0, columns, int(tarsic4::BitmapWidth));
    update();
}

void BitmapLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (pixmap().isNull() || m_cells.isEmpty())
        return;
    // Row runs of tracked cells, in bitmap pixels (the item's transform stretches them), cut
    // to the cells exposed. The hatching lies on device pixels, so a cut run looks the same.
    const QRectF area = option ? option->exposedRect : boundingRect();
    const QRect exposed = area.toAlignedRect().intersected(QRect(0, 0, m_shownColumns, tarsic4::BitmapHeight));
    if (exposed.isEmpty())
        return;
    const QVector<bool>& cells = std::as_const(m_cells);
    QVector<QRect> runs;
    for (int y = exposed.top(); y <= exposed.bottom(); ++y) {
        const bool* row = cells.constData() + y * tarsic4::BitmapWidth;
        int x = exposed.left();
        while (x <= exposed.right()) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= exposed.right() && row[x])
                ++x;
            runs.append(QRect(start, y, x - start, 1));
        }
    }
    if (runs.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    QColor tint = m_colour;
    tint.setAlpha(m_stale ? 25 : 70);
    painter->setBrush(tint);
    painter->drawRects(runs);
    // Hatching in device pixels, whatever the zoom: the camera's look, apart from the
    // preview's outline.
    QColor lines = m_colour;
    if (m_stale)
        lines.setAlpha(90);
    painter->setBrush(QBrush(lines, Qt::BDiagPattern));
    painter->drawRects(runs);
    painter->restore();
}
