#pragma once

// Standard output as the client writes it: straight to its descriptor, so that nothing waits
// in a buffer and each row is out when it is printed; a row that did not fit is taken back
// from a file, so that a full disk leaves the file ending on a whole row. A write that failed
// is remembered with its reason and the file's name, and every write after it is refused.

#include <QByteArray>
#include <QString>

// Looks at where standard output goes; once, before the first write.
void prepareStandardOutput();
// Writes all of `text`, clearing a progress line on the same terminal first; false once a
// write failed (a closed pipe that ends an open-ended stream included).
bool writeOut(const QByteArray& text);
// Closes standard output: what a file system reports only then counts as a failed write too.
void closeOutput();
// "cannot write standard output (PATH): REASON" once a write failed, else empty.
QString outputFailure();
