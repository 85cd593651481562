#pragma once

#include <QCoreApplication>
#include <QSaveFile>
#include <QString>

class QByteArray;

// Writes the files the user asks for so that every failure is told by its cause ("No space
// left on device"): Qt's own file classes take a short write for success and then say
// "Unknown error", or nothing at all.
class FileWriter
{
    Q_DECLARE_TR_FUNCTIONS(FileWriter)

public:
    // Hands all of `data` to the descriptor, going on after a short write. Returns how many
    // bytes went; when that is fewer than all, `problem` says why.
    static qint64 writeAll(int fd, const char* data, qint64 size, QString* problem);
    // Room for `size` bytes from the start of the file, taken now, so that a full disk is
    // told before the bytes are fetched; the cause, or an empty text (also where the file
    // system cannot reserve: the writes then find out).
    static QString reserve(int fd, qint64 size);
};

// A file that takes the place of what is at its path only once all of it is written, so that
// a failure leaves the folder as it was. Only a file is replaced: a device or a named pipe
// at the path is refused, never swapped for a file.
class WholeFile
{
public:
    explicit WholeFile(const QString& path);
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Each gives the cause of the failure, or an empty text. `expectedSize`, when known,
    // is reserved at once.
    QString open(qint64 expectedSize = -1);
    QString write(const QByteArray& data);
    // Once all was written: the file takes its place. Not called, nothing changes.
    QString commit();

    QString fileName() const { return m_file.fileName(); }

    // All of `data` as the file at `path`, at once; the cause of a failure, or an empty text.
    static QString save(const QString& path, const QByteArray& data);

private:
    QSaveFile m_file;
    qint64 m_written = 0;
    QString m_problem;
};
