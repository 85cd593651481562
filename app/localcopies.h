#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The folder of this run that card files are copied into to be opened on the desktop. It is
// made on first use, private to the user, and removed with everything in it at exit.
class LocalCopies
{
public:
    LocalCopies();
    ~LocalCopies();
    LocalCopies(const LocalCopies&) = delete;
    LocalCopies& operator=(const LocalCopies&) = delete;

    // The path of `name` inside the folder; empty when the folder cannot be made.
    QString pathOf(const QString& name);
    // The folder, or an empty text before the first copy.
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
