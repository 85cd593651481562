#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Reads the files the user hands the window (pictures, tunings). Only a regular file is read:
// a named pipe would hold the window until something writes to it, and a device such as
// /dev/zero never ends whatever size it claims. The file is opened without waiting, checked
// for what it is, and read up to its limit plus one byte, so that a file larger than the
// limit is told apart without reading it all.
struct FileContents
{
    QByteArray data;
    // Empty when the file was read; else why not, as the end of a sentence that names the
    // file: "it is a named pipe, not a file", "No such file or directory".
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

class FileReader
{
    Q_DECLARE_TR_FUNCTIONS(FileReader)

public:
    // All of `path`, at most `limit` bytes of it.
    static FileContents read(const QString& path, qint64 limit);

    // Why something of this file type (the st_mode of stat()) is no file to read or replace;
    // empty for a regular file.
    static QString notAFile(unsigned mode);
};
