#include "imagefile.h"

#include <QFileInfo>
#include <QImageWriter>

namespace {
QByteArray formatOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

// 5 or 6 bits widened to 8 with integer division, so that the top value gives 255.
int widened(unsigned value, unsigned top)
{
    return int(value * 255 / top);
}
} // namespace

QImage frameImage(const uint16_t* pixels, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const unsigned pixel = pixels[y * width + x];
            line[3 * x] = uchar(widened(pixel >> 11, 31));
            line[3 * x + 1] = uchar(widened((pixel >> 5) & 0x3f, 63));
            line[3 * x + 2] = uchar(widened(pixel & 0x1f, 31));
        }
    }
    return image;
}

QImage bitmapImage(const Tarsic4_image_data_t& bitmap)
{
    QImage image(80, 60, QImage::Format_RGB888);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const bool tracked = bitmap.pixels[y * 10 + x / 8] & (0x80 >> (x % 8));
            image.setPixel(x, y, tracked ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

QString imageFileProblem(const QString& path)
{
    const QByteArray format = formatOf(path);
    if (QImageWriter::supportedImageFormats().contains(format))
        return {};
    QStringList formats;
    for (const QByteArray& name : QImageWriter::supportedImageFormats())
        formats.append(QString::fromLatin1(name));
    return QStringLiteral("cannot tell an image format from the name '%1'; end it in .%2")
        .arg(path, formats.join(QLatin1String(", .")));
}

ImageFile::ImageFile(const QString& path)
    : m_path(path)
    , m_file(path)
{
}

bool ImageFile::open()
{
    return m_file.open(QIODevice::WriteOnly) || fail(m_file.errorString());
}

bool ImageFile::write(const QImage& image)
{
    QImageWriter writer(&m_file, formatOf(m_path));
    if (!writer.write(image))
        return fail(writer.errorString());
    return m_file.commit() || fail(m_file.errorString());
}

bool ImageFile::fail(const QString& reason)
{
    m_problem = QStringLiteral("cannot write %1: %2").arg(m_path, reason);
    return false;
}
