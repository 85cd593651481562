#include "common/resourceicon.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace {

// Hands every request to a plain icon made from the image once it is needed, so that the
// states Qt derives (disabled, selected) look as they would for any icon.
class ResourceIconEngine : public QIconEngine
{
public:
    explicit ResourceIconEngine(const QString& path)
        : m_path(path)
    {
    }

    QIconEngine* clone() const override { return new ResourceIconEngine(*this); }
    QString key() const override { return QStringLiteral("ResourceIconEngine"); }
    // Asked before anything is drawn (a menu or a tool button measuring itself): whether the
    // resource is there answers it without decoding.
    bool isNull() override { return m_tried ? m_icon.isNull() : !QFile::exists(m_path); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }

private:
    const QIcon& loaded()
    {
        if (!m_tried) {
            m_tried = true;
            // The format is known: naming it, and asking for no other, spares the search
            // through the image plugins.
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly))
                return m_icon;
            QImageReader reader(&file, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                m_icon.addPixmap(QPixmap::fromImage(image));
        }
        return m_icon;
    }

    QString m_path;
    QIcon m_icon;
    bool m_tried = false;
};

} // namespace

QIcon resourceIcon(const QString& path)
{
    return QIcon(new ResourceIconEngine(path));
}
