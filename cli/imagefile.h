#pragma once

// The image files frames and bitmaps are saved to, and the formats they are written in.

#include <QFileDevice>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

// The image formats the client writes, e.g. "png", "jpg", "bmp".
QStringList imageFormats();
// Why an image cannot be written in this format; empty when it can.
QString imageFormatProblem(const QString& format);
// Why an image cannot be saved under this name (its suffix names no format the client
// writes); empty when it can.
QString imageFileProblem(const QString& path);
// The format to write an image to `path` in ("-" is standard output): `format` when given,
// else the one the suffix names, PNG for standard output.
QByteArray imageFormatFor(const QString& path, const QByteArray& format);
// Why an image cannot be written to `path` in `format` (may be empty); empty when it can.
QString imageTargetProblem(const QString& path, const QByteArray& format);
// The image as the bytes of a file in `format`; empty with `problem` set when it cannot be.
QByteArray encodedImage(const QImage& image, const QByteArray& format, QString* problem);

// An image file that appears only complete: an existing file is replaced once the new image
// has been written in full, and is left alone when the image never comes. Opened before the
// camera is asked for the image, so that a file that cannot be written costs no transfer.
// A device or a named pipe is written to as it is, never replaced by a file.
class ImageFile
{
public:
    ImageFile(const QString& path, const QByteArray& format);
    bool open();
    bool write(const QImage& image);
    // What went wrong, naming the file.
    QString problem() const { return m_problem; }

private:
    bool fail(const QString& reason);

    QString m_path;
    QByteArray m_format;
    std::unique_ptr<QFileDevice> m_file;
    QString m_problem;
};
