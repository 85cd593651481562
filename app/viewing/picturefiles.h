#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QString>

// Pictures opened from and saved to files in the Viewing tab. A picture is read only from a
// regular file of sensible size, and written whole or not at all; each failure gives its
// cause as the end of a sentence that names the file.
class PictureFiles
{
    Q_DECLARE_TR_FUNCTIONS(PictureFiles)

public:
    // A picture file larger than this is not opened: the camera's largest frame takes 1 MiB.
    static constexpr qint64 MaximumFileSize = 64 << 20;

    // The picture at `path` into `image`; the cause of a failure, or an empty text.
    static QString read(const QString& path, QImage* image);
    // `image` as `path`, in the kind of picture its ending names; the cause, or an empty text.
    static QString write(const QImage& image, const QString& path);
};
