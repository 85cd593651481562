#pragma once

#include "common/filewriter.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class QByteArray;
class QTemporaryDir;
class QUrl;

// Copies of card files on this computer. Opened files go into a folder of this run, made on
// first use, private to the user, and removed with everything in it at exit; saved files go
// where the user said, whole or not at all.
class LocalCopies
{
    Q_DECLARE_TR_FUNCTIONS(LocalCopies)

public:
    // Hands a local file to the desktop; false when no program takes it.
    using Opener = std::function<bool(const QUrl&)>;

    LocalCopies();
    ~LocalCopies();
    LocalCopies(const LocalCopies&) = delete;
    LocalCopies& operator=(const LocalCopies&) = delete;

    // The desktop's own opener by default.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // Writes `data` as `name` into the folder of copies and opens it; the failure's message,
    // naming its cause and the path, or an empty text.
    QString open(const QString& name, const QByteArray& data);
    // The path of `name` inside the folder; empty when the folder cannot be made.
    QString pathOf(const QString& name);
    // The folder, or an empty text before the first copy.
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    Opener m_opener;
};

// A card file saved where the user said. It is opened, with room for the listed size taken,
// before the transfer, so that a place that cannot be written or a full disk is reported
// before the wait, and replaces what is there only once all of it is written: a failed or
// stopped transfer leaves the folder as it was.
class SavedCopy
{
    Q_DECLARE_TR_FUNCTIONS(SavedCopy)

public:
    SavedCopy(const QString& name, const QString& path);

    // Each gives the failure's message, naming the path and the cause, or an empty text.
    QString open(qint64 listedSize);
    QString commit(const QByteArray& data);

private:
    QString failure(const QString& cause) const;

    QString m_name;
    WholeFile m_file;
};
