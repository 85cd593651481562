#include "imagefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {
QByteArray formatOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

} // namespace

QStringList imageFormats()
{
    QStringList formats;
    for (const QByteArray& name : QImageWriter::supportedImageFormats())
        formats.append(QString::fromLatin1(name));
    return formats;
}

QString imageFormatProblem(const QString& format)
{
    if (QImageWriter::supportedImageFormats().contains(format.toLower().toLatin1()))
        return {};
    return QStringLiteral("cannot write images as '%1'; the formats are %2")
        .arg(format, imageFormats().join(QLatin1String(", ")));
}

QString imageFileProblem(const QString& path)
{
    if (QImageWriter::supportedImageFormats().contains(formatOf(path)))
        return {};
    return QStringLiteral("cannot tell an image format from the name '%1'; end it in .%2, or give --format")
        .arg(path, imageFormats().join(QLatin1String(", .")));
}

QByteArray imageFormatFor(const QString& path, const QByteArray& format)
{
    if (!format.isEmpty())
        return format;
    return path == QLatin1String("-") ? QByteArrayLiteral("png") : formatOf(path);
}

QString imageTargetProblem(const QString& path, const QByteArray& format)
{
    if (!format.isEmpty() || path == QLatin1String("-"))
        return {};
    return imageFileProblem(path);
}

QByteArray encodedImage(const QImage& image, const QByteArray& format, QString* problem)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        *problem = QStringLiteral("cannot make a %1 image: %2").arg(QString::fromLatin1(format), writer.errorString());
        return {};
    }
    return bytes;
}

ImageFile::ImageFile(const QString& path, const QByteArray& format)
    : m_path(path)
    , m_format(format)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        m_file = std::make_unique<QFile>(path);
    else
        m_file = std::make_unique<QSaveFile>(path);
}

bool ImageFile::open()
{
    // Unbuffered: a buffered file drops what a short write left out when it is flushed, and
    // reports success for a file that was cut off on a full disk.
    return m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || fail(m_file->errorString());
}

bool ImageFile::write(const QImage& image)
{
    // Made in memory first, so that a failed write names the file's own error (a full disk)
    // rather than the encoder's "unknown error".
    QString problem;
    const QByteArray bytes = encodedImage(image, m_format, &problem);
    if (bytes.isEmpty())
        return fail(problem);
    // A short write is followed by one that fails and says why (a full disk).
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = m_file->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return fail(m_file->errorString());
        done += n;
    }
    if (auto* saved = qobject_cast<QSaveFile*>(m_file.get()))
        return saved->commit() || fail(saved->errorString());
    m_file->close();
    return m_file->error() == QFileDevice::NoError || fail(m_file->errorString());
}

bool ImageFile::fail(const QString& reason)
{
    m_problem = QStringLiteral("cannot write %1: %2").arg(m_path, reason);
    return false;
}
