#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace sim {

// A folder of the host that holds the card's files. Paths are lists of names below the
// folder; a name that could step out of it ("", ".", "..", one with a slash) is refused,
// and no symbolic link is ever followed, so nothing outside the folder is read or changed.
// Operations return 0 or a CardError.
class CardFolder
{
public:
    using Path = QList<QByteArray>;

    struct Found {
        QByteArray hostName;
        bool isDirectory = false;
        qint64 size = 0;
        bool readOnly = false;
        QList<Found> children;
    };

    static constexpr int MaxDepth = 16;

    explicit CardFolder(const QString& folder);
    // Checks the folder; false with a reason when it cannot serve as a card.
    bool open(QString* error);

    // Everything below the folder, without symbolic links and other special files.
    QList<Found> load() const;

    int makeDirectory(const Path& path) const;
    int removeFile(const Path& path) const;
    int removeDirectory(const Path& path) const;
    int rename(const Path& from, const Path& to) const;
    int create(const Path& path, const QByteArray& data) const;
    int append(const Path& path, const QByteArray& data) const;
    int read(const Path& path, QByteArray* data) const;

private:
    // The folder holding the last name of the path, opened without following links; -1 on failure.
    int openParent(const Path& path) const;
    void loadInto(int dirFd, QList<Found>* found, int depth) const;

    QByteArray m_root;
};

} // namespace sim
