#pragma once

// Files the user names for a command to read (a picture for teach). Only a regular file is
// read, opened without waiting (a named pipe would hold the client until something writes to
// it), and never more than the limit, whatever size the file claims (a device has none).
// "-" is standard input, which may well be a pipe, read up to the same limit.

#include <QByteArray>
#include <QString>

// Reads all of `path` into `bytes`; false, and why (naming the file), when it is not a
// regular file, cannot be opened or read, or holds more than `limit` bytes.
bool readInputFile(const QString& path, qint64 limit, QByteArray* bytes, QString* problem);
