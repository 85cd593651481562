#pragma once

// Frames and bitmaps as pictures, and the image files they are saved to.

#include "tarsic4_records.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstdint>

// RGB565 pixels, row after row, widened to 8 bits a channel as the window shows them.
QImage frameImage(const uint16_t* pixels, int width, int height);
// The 80 x 60 tracking bitmap: tracked pixels white on black.
QImage bitmapImage(const Tarsic4_image_data_t& bitmap);

// Why an image cannot be saved under this name (its suffix names no format the client
// writes); empty when it can.
QString imageFileProblem(const QString& path);

// An image file that appears only complete: an existing file is replaced once the new image
// has been written in full, and is left alone when the image never comes. Opened before the
// camera is asked for the image, so that a file that cannot be written costs no transfer.
class ImageFile
{
public:
    explicit ImageFile(const QString& path);
    bool open();
    bool write(const QImage& image);
    // What went wrong, naming the file.
    QString problem() const { return m_problem; }

private:
    bool fail(const QString& reason);

    QString m_path;
    QSaveFile m_file;
    QString m_problem;
};
