/*
 * Reads and writes pictures by way of memory: the file's bytes pass through a QBuffer, where Qt
 * decodes or encodes them. Trouble with the picture's format therefore shows before the caller's
 * image or the target file is touched. Both functions return the cause of a failure, and an empty
 * text means success.
 */
#include "viewing/picturefiles.h"

#include "common/filereader.h"
#include "common/filewriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

namespace {

// The kinds the file dialogs offer, where this Qt writes them.
QStringList writableEndings()
{
    // Serves only the message in write(), which itself accepts any format Qt can write, listed
    // here or not.
    QStringList endings;
    const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
    for (const char* ending : {"png", "bmp", "jpg", "jpeg", "ppm", "tiff", "xbm", "xpm"}) {
        if (supported.contains(ending))
            endings.append(QLatin1Char('.') + QLatin1String(ending));
    }
    return endings;
}

} // namespace

QString PictureFiles::read(const QString& path, QImage* image)
{
    const FileContents file = FileReader::read(path, MaximumFileSize);
    if (!file.ok())
        return file.problem;
    QBuffer buffer;
    buffer.setData(file.data);
    buffer.open(QIODevice::ReadOnly);
    // The ending is a hint; the bytes decide.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    // Decoded into a local image, so that the caller's keeps its content when reading fails.
    QImage read;
    if (!reader.read(&read))
        return tr("it is no picture this program can read (%1)").arg(reader.errorString());
    *image = read;
    return {};
}

QString PictureFiles::write(const QImage& image, const QString& path)
{
    // Lower case to match Qt's format names: "Photo.PNG" gives png. A name without an ending is
    // refused before anything is encoded.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return tr("its name does not end in a kind of picture this program writes; end it in %1")
            .arg(writableEndings().join(QLatin1String(", ")));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Encoding comes before saving, so a failure here leaves a file already at the path as it was.
    if (!writer.write(image))
        return writer.errorString();
    return WholeFile::save(path, buffer.data());
}
