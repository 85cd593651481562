#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace sim {

class CardFolder;

// The camera's reports about its card, as result codes.
enum CardError : int {
    CardOk = 0,
    CardDiskIo = -12,
    CardNotPresent = -15,
    CardDiskFull = -16,
    CardDirectoryFull = -17,
    CardBadName = -18,
    CardBadPath = -19,
    CardAccessDenied = -20,
    CardReadOnly = -21,
    CardNotFound = -22,
    CardExists = -23,
    CardNotEmpty = -25,
    CardNotADirectory = -26,
    CardNotAFile = -27,
};

struct CardOptions {
    bool present = true;
    // A folder of the host that holds the card's files; empty: the card lives in memory
    // and starts with a few files of its own.
    QString folder;
};

// The micro SD card: a FAT16 volume with 8.3 names, the six attributes, a current directory.
//
// Paths are absolute ("/LOG/A.TXT") or relative to the current directory; "/" and "\" both
// separate, "." and ".." work (".." of the root is the root), names match without regard to
// case and are kept in upper case. Subdirectories list "." and ".." first, as FAT stores
// them. The root holds at most 511 entries (512 less the volume label). A changed file gets
// the archive attribute. The card is mounted on demand: after an unmount the next command
// mounts it again, in the root. With a host folder behind the card, every change is made
// in the folder first and only then on the card; entries the folder holds under other
// than 8.3 names, and symbolic links, are not on the card. A file without write
// permission is read-only; attributes live in the simulator only, never in the folder.
class Card
{
public:
    // One line of a listing.
    struct Entry {
        QByteArray name;       // "README.TXT"
        QByteArray attributes; // six characters, RHSVDA or "_"
        quint32 size = 0;
        bool isDirectory() const { return attributes.size() == 6 && attributes[4] == 'D'; }
    };

    struct Information {
        QByteArray label; // 11 characters
        QByteArray type;  // 8 characters
        quint32 signature = 0;
        quint32 volumeId = 0;
        quint32 dataSectors = 0;
        quint32 bytesPerSector = 0;
        quint32 sectorsPerCluster = 0;
        quint32 clusters = 0;
    };

    static constexpr quint32 BytesPerSector = 512;
    static constexpr quint32 SectorsPerCluster = 32;
    static constexpr quint32 Clusters = 61872;
    static constexpr int RootEntries = 511;
    static constexpr int DirectoryEntries = 65534;

    // The 8.3 name in upper case, or nothing when the text is no valid short name.
    static std::optional<QByteArray> shortName(const QByteArray& text);
    // The name field of a listing: the name left-aligned in 12 characters.
    static QByteArray paddedName(const QByteArray& name);
    // A listing line without its line end: "\"README.TXT  \" _____A 123".
    static QByteArray listingLine(const Entry& entry);

    explicit Card(const CardOptions& options = {});
    ~Card();
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    // Why the host folder could not be loaded; empty when all is well.
    QString openError() const { return m_openError; }
    bool isBacked() const { return m_folder != nullptr; }

    bool isPresent() const { return m_present; }
    void setPresent(bool present);
    // Power-up: mounted again, in the root.
    void reset();
    QByteArray currentPath() const;

    // Each returns 0 or a CardError.
    int list(const QByteArray& path, QList<Entry>* entries);
    int changeDirectory(const QByteArray& path);
    int makeDirectory(const QByteArray& path);
    int remove(const QByteArray& path);
    int move(const QByteArray& from, const QByteArray& to);
    int changeAttributes(const QByteArray& path, const QByteArray& attributes);
    // Appends the text and a line end (CR LF), making the file when needed.
    int appendLine(const QByteArray& path, const QByteArray& text);
    int read(const QByteArray& path, QByteArray* data);
    // Writes a new file in the current directory under the first free name prefix + number
    // of `digits` digits + extension; `name` gets the name used.
    int writeNumbered(const QByteArray& prefix, int digits, const QByteArray& extension, const QByteArray& data,
                      QByteArray* name);
    int format();
    int unmount();
    int information(Information* info);
    int space(quint32* freeSectors, quint32* usedSectors);

private:
    struct Node;
    struct Target;

    int ready();
    int resolve(const QByteArray& path, Target* target) const;
    // The card is ready and the path resolves (the entry itself may not exist yet).
    int reach(const QByteArray& path, Target* target);
    // The same, and the entry exists.
    int existing(const QByteArray& path, Target* target);
    Node* find(Node* dir, const QByteArray& name) const;
    QList<QByteArray> hostPath(const Node* node) const;
    quint32 usedClusters() const;
    int checkRoom(const Node* dir, qint64 moreBytes, const Node* file) const;
    Node* addChild(Node* dir, std::unique_ptr<Node> child);
    std::unique_ptr<Node> takeChild(Node* node);
    int createFile(Node* dir, const QByteArray& name, const QByteArray& data, Node** made);
    void fillFresh();
    void load();
    int clearFolder(Node* dir);

    bool m_present = true;
    bool m_mounted = true;
    std::unique_ptr<Node> m_root;
    Node* m_cwd = nullptr;
    std::unique_ptr<CardFolder> m_folder;
    QString m_openError;
    quint32 m_volumeId = 0x2A1F0C47;
    int m_formats = 0;
};

} // namespace sim
