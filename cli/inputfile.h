#pragma once

// Files the user names for a command to read (a picture for teach), through the window's
// FileReader: only a regular file, opened without waiting, never more than the limit. "-" is
// standard input, which may well be a pipe, read up to the same limit.

#include <QByteArray>
#include <QString>

// Reads all of `path` into `bytes`; false, and why (naming the file), when it is not a
// regular file, cannot be opened or read, or holds more than `limit` bytes.
bool readInputFile(const QString& path, qint64 limit, QByteArray* bytes, QString* problem);
