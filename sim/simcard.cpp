/*
 * Models the card as a tree of nodes under m_root, with m_cwd pointing at the current folder in
 * that tree. A command that takes a path mounts the card through ready(), turns the path into a
 * Target with resolve(), checks attributes and room, and then changes the tree. Sizes are turned
 * into clusters afresh for each check, so there is no allocation table to keep in step. When
 * m_folder is set, file contents live in the host folder and a change is made there first, so a
 * host error leaves the node as it was. Without it, the nodes hold the contents themselves.
 */
#include "simcard.h"

#include "simcardfolder.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace sim {

namespace {

// Bit i belongs to character i of Letters, so the order of the values and of the letters must
// change together.
enum Attribute : quint8 {
    ReadOnly = 0x01,
    Hidden = 0x02,
    System = 0x04,
    VolumeId = 0x08,
    Directory = 0x10,
    Archive = 0x20,
};
const char Letters[] = "RHSVDA";

// 512 * 32 = 16384 bytes, the unit in which files and subfolders take up room.
constexpr quint32 ClusterBytes = Card::BytesPerSector * Card::SectorsPerCluster;
// One cluster holds 16384 / 32 = 512 directory entries.
constexpr int EntryBytes = 32;

// Lower case fails here, so shortName() converts the text first. A dot fails too, which is how a
// second dot in a name is caught.
bool validNameChar(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("$%'-_@~`!(){}^#&").contains(c);
}

// Gives each set bit its letter and leaves "_" elsewhere: 0x21 becomes "R____A" and 0x10 becomes
// "____D_". Entry::isDirectory() relies on the D standing at index 4.
QByteArray attributeText(quint8 bits)
{
    QByteArray text(6, '_');
    for (int i = 0; i < 6; ++i) {
        if (bits & (1 << i))
            text[i] = Letters[i];
    }
    return text;
}

// Rounds up to whole clusters: 0 bytes need none, 1 to 16384 need one, 16385 need two.
quint32 clustersFor(qint64 bytes)
{
    return quint32((bytes + ClusterBytes - 1) / ClusterBytes);
}

} // namespace

// A file or folder in the tree. A folder owns its children through unique_ptr, so a node keeps its
// address while it is renamed or moved, and raw pointers such as m_cwd stay good until it is
// deleted.
struct Card::Node {
    QByteArray name;     // on the card; empty for the root
    // Kept apart from name because a loaded host file may be spelled in lower case; hostPath()
    // needs the host's spelling.
    QByteArray hostName; // in the host folder
    quint8 attributes = 0;
    // Counted separately from data, which stays empty on a card backed by a host folder.
    qint64 size = 0;
    QByteArray data; // a card in memory keeps its files here
    // Null for the root, which is how the code tells the root from other folders.
    Node* parent = nullptr;
    // Kept in the order of creation, which is also the order of a listing.
    std::vector<std::unique_ptr<Node>> children;

    bool isDirectory() const { return attributes & Directory; }
};

// What a path names: the entry (null when there is none yet), the folder it is or would be
// in, and the name it has or would get. A path ending in ".", ".." or naming the root is
// special: it names a folder that cannot be made, removed, moved or changed.
struct Card::Target {
    Node* node = nullptr;
    Node* parent = nullptr;
    QByteArray name;
    bool special = false;
};

// Splits at the first dot, so "a.b.c" leaves the extension "B.C" and fails on its dot.
// "readme.txt" becomes "README.TXT"; ".TXT" and "NAME." are refused, and so are "." and "..",
// which resolve() must therefore handle itself.
std::optional<QByteArray> Card::shortName(const QByteArray& text)
{
    const QByteArray upper = text.toUpper();
    const qsizetype dot = upper.indexOf('.');
    const QByteArray base = dot < 0 ? upper : upper.left(dot);
    const QByteArray ext = dot < 0 ? QByteArray() : upper.mid(dot + 1);
    if (base.isEmpty() || base.size() > 8 || ext.size() > 3 || (dot >= 0 && ext.isEmpty()))
        return std::nullopt;
    for (char c : base + ext) {
        if (!validNameChar(c))
            return std::nullopt;
    }
    return ext.isEmpty() ? base : base + '.' + ext;
}

QByteArray Card::paddedName(const QByteArray& name)
{
    // The last argument also cuts longer names, so the field is 12 characters wide whatever comes
    // in.
    return name.leftJustified(12, ' ', true);
}

QByteArray Card::listingLine(const Entry& entry)
{
    QByteArray line = '"' + paddedName(entry.name) + "\" " + entry.attributes;
    // A folder's line ends after its attributes, without a size.
    if (!entry.isDirectory())
        line += ' ' + QByteArray::number(entry.size);
    return line;
}

// An empty folder option gives a card in memory with starter files. Otherwise the tree is read
// from the host; if opening fails, the reason stays in m_openError and the card is empty, though
// still backed.
Card::Card(const CardOptions& options)
    : m_present(options.present)
    , m_root(std::make_unique<Node>())
{
    m_root->attributes = Directory;
    m_cwd = m_root.get();
    if (options.folder.isEmpty()) {
        fillFresh();
        return;
    }
    m_folder = std::make_unique<CardFolder>(options.folder);
    if (!m_folder->open(&m_openError))
        return;
    load();
}

// Defined here because the unique_ptr members need the complete Node and CardFolder types to
// delete them.
Card::~Card() = default;

void Card::fillFresh()
{
    // What a user finds on a card the camera has been using for a while.
    const auto file = [this](Node* dir, const QByteArray& name, const QByteArray& text, quint8 extra) {
        // createFile() sets this only on success, which holds here because the files are tiny and
        // the card is still empty.
        Node* made = nullptr;
        createFile(dir, name, text, &made);
        made->attributes |= extra;
    };
    file(m_root.get(), "README.TXT",
         "Tarsic4 micro SD card\r\n"
         "Frames and bitmaps dumped by the camera are written to the current folder\r\n"
         "as FRAMEnnn.BMP and BITMAPnn.BMP.\r\n",
         0);
    file(m_root.get(), "VERSION.TXT", "Card formatted by the Tarsic4 camera\r\n", ReadOnly);
    auto log = std::make_unique<Node>();
    log->name = log->hostName = "LOG";
    log->attributes = Directory;
    Node* logDir = addChild(m_root.get(), std::move(log));
    file(logDir, "LOG00001.TXT",
         "camera started\r\n"
         "sensor ready\r\n"
         "card mounted\r\n",
         0);
}

// Copies the host folder's tree into nodes, names and sizes only; contents are read when asked
// for. Total size is not held against the card's capacity, which space() allows for.
void Card::load()
{
    // Entries whose names are no 8.3 names, or that clash with one already taken when
    // case is ignored, are not on the card.
    struct Walk {
        Card* card;
        void into(Node* dir, const QList<CardFolder::Found>& found, int* count)
        {
            for (const CardFolder::Found& f : found) {
                const std::optional<QByteArray> name = shortName(f.hostName);
                // The names compared are already in upper case, so of "a.txt" and "A.TXT" the one
                // found first gets on the card.
                if (!name || card->find(dir, *name))
                    continue;
                // The count takes in only entries that were added; once the folder is full, the
                // rest of its host entries are left out.
                if (*count >= (dir->parent ? DirectoryEntries : RootEntries))
                    break;
                auto node = std::make_unique<Node>();
                node->name = *name;
                node->hostName = f.hostName;
                node->attributes = f.isDirectory ? quint8(Directory) : quint8(Archive | (f.readOnly ? ReadOnly : 0));
                node->size = f.isDirectory ? 0 : f.size;
                // Added before its children are read, because the recursive call looks at the
                // parent pointer to choose between the root's limit and that of a subfolder.
                Node* added = card->addChild(dir, std::move(node));
                ++*count;
                int inner = 0;
                if (f.isDirectory)
                    into(added, f.children, &inner);
            }
        }
    };
    int count = 0;
    Walk{this}.into(m_root.get(), m_folder->load(), &count);
}

void Card::setPresent(bool present)
{
    m_present = present;
    m_mounted = present;
    m_cwd = m_root.get();
}

// The files and their attributes survive; only the mount state and the current folder start over.
void Card::reset()
{
    m_mounted = m_present;
    m_cwd = m_root.get();
}

QByteArray Card::currentPath() const
{
    QByteArray path;
    for (const Node* n = m_cwd; n->parent; n = n->parent)
        path = '/' + n->name + path;
    return path.isEmpty() ? QByteArray("/") : path;
}

// Mounts an unmounted card on demand. A missing card is reported first, whatever the mount flag
// says.
int Card::ready()
{
    if (!m_present)
        return CardNotPresent;
    if (!m_mounted) {
        m_mounted = true;
        m_cwd = m_root.get();
    }
    return CardOk;
}

// Compares exactly, so the caller must pass the name in upper case, as shortName() gives it.
Card::Node* Card::find(Node* dir, const QByteArray& name) const
{
    for (const auto& child : dir->children) {
        if (child->name == name)
            return child.get();
    }
    return nullptr;
}

// Walks the path to its last part, which alone may be missing: then the result is CardOk with a
// null node. A missing folder on the way gives CardBadPath, a file on the way CardNotADirectory.
// In /LOG, "..\README.TXT" steps up to the root and finds README.TXT there.
int Card::resolve(const QByteArray& path, Target* target) const
{
    if (path.isEmpty())
        return CardBadName;
    QByteArray unified = path;
    unified.replace('\\', '/');
    QList<QByteArray> parts = unified.split('/');
    // Drops the empty parts that leading, doubled and trailing separators leave, so "//LOG/" means
    // "/LOG".
    parts.removeAll(QByteArray());
    Node* dir = unified.startsWith('/') ? m_root.get() : m_cwd;
    const auto up = [](Node* n) { return n->parent ? n->parent : n; };
    // Only separators were given, so dir is the root here.
    if (parts.isEmpty()) {
        *target = {dir, up(dir), {}, true};
        return CardOk;
    }
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == ".")
            continue;
        if (parts[i] == "..") {
            dir = up(dir);
            continue;
        }
        const std::optional<QByteArray> name = shortName(parts[i]);
        Node* next = name ? find(dir, *name) : nullptr;
        if (!next)
            return CardBadPath;
        if (!next->isDirectory())
            return CardNotADirectory;
        dir = next;
    }
    const QByteArray& last = parts.last();
    if (last == "." || last == "..") {
        Node* node = last == "." ? dir : up(dir);
        *target = {node, up(node), {}, true};
        return CardOk;
    }
    const std::optional<QByteArray> name = shortName(last);
    if (!name)
        return CardBadName;
    *target = {find(dir, *name), dir, *name, false};
    return CardOk;
}

// Collects host names from the node up to the root; the root itself gives an empty list. The node
// must still be linked to its parents, so call this before takeChild().
QList<QByteArray> Card::hostPath(const Node* node) const
{
    QList<QByteArray> path;
    for (const Node* n = node; n->parent; n = n->parent)
        path.prepend(n->hostName);
    return path;
}

// Walks the whole tree. The fixed root directory is not counted; a subfolder counts its children
// plus "." and "..". A fresh card uses 4 clusters: three small files and the LOG folder.
quint32 Card::usedClusters() const
{
    quint32 used = 0;
    const std::function<void(const Node*)> count = [&](const Node* dir) {
        for (const auto& child : dir->children) {
            if (child->isDirectory()) {
                used += std::max<quint32>(1, clustersFor(qint64(child->children.size() + 2) * EntryBytes));
                count(child.get());
            } else {
                used += clustersFor(child->size);
            }
        }
    };
    count(m_root.get());
    return used;
}

// Tells whether moreBytes fit: in a new entry of dir when file is null, else at the end of that
// file.
int Card::checkRoom(const Node* dir, qint64 moreBytes, const Node* file) const
{
    // A new entry needs a slot in its folder; the root's are fixed, others grow by clusters.
    quint32 needed = 0;
    if (!file) {
        if (int(dir->children.size()) >= (dir->parent ? DirectoryEntries : RootEntries))
            return CardDirectoryFull;
        if (dir->parent) {
            const qint64 entries = qint64(dir->children.size() + 2);
            // With 510 children plus "." and ".." a folder fills its first cluster (512 entries),
            // so the next entry costs one more.
            needed += clustersFor((entries + 1) * EntryBytes) - clustersFor(entries * EntryBytes);
        }
    }
    const qint64 before = file ? file->size : 0;
    // Only newly begun clusters count: a file of 16000 bytes growing by 1000 goes from one cluster
    // to two and needs one.
    needed += clustersFor(before + moreBytes) - clustersFor(before);
    const quint32 used = usedClusters();
    if (used + needed > Clusters)
        return CardDiskFull;
    return CardOk;
}

Card::Node* Card::addChild(Node* dir, std::unique_ptr<Node> child)
{
    child->parent = dir;
    dir->children.push_back(std::move(child));
    return dir->children.back().get();
}

// Unlinks the node and hands over its ownership; dropping the result deletes it with all below it.
// The node must have a parent, so never pass the root.
std::unique_ptr<Card::Node> Card::takeChild(Node* node)
{
    auto& siblings = node->parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& c) { return c.get() == node; });
    std::unique_ptr<Node> taken = std::move(*it);
    siblings.erase(it);
    taken->parent = nullptr;
    return taken;
}

// The caller must have checked that the name is valid and free in dir. On any error the tree and
// *made are left alone.
int Card::createFile(Node* dir, const QByteArray& name, const QByteArray& data, Node** made)
{
    if (const int room = checkRoom(dir, data.size(), nullptr))
        return room;
    auto node = std::make_unique<Node>();
    node->name = node->hostName = name;
    node->attributes = Archive;
    node->size = data.size();
    if (m_folder) {
        QList<QByteArray> path = hostPath(dir);
        path.append(name);
        if (const int code = m_folder->create(path, data))
            return code;
    } else {
        node->data = data;
    }
    *made = addChild(dir, std::move(node));
    return CardOk;
}

int Card::reach(const QByteArray& path, Target* target)
{
    // Must come before resolve(): mounting sets the current folder to the root, and relative paths
    // start from there.
    if (const int code = ready())
        return code;
    return resolve(path, target);
}

int Card::existing(const QByteArray& path, Target* target)
{
    if (const int code = reach(path, target))
        return code;
    return target->node ? CardOk : CardNotFound;
}

// An empty path lists the current folder. On an error the caller's list is left as it was.
int Card::list(const QByteArray& path, QList<Entry>* entries)
{
    if (const int code = ready())
        return code;
    Node* dir = m_cwd;
    if (!path.isEmpty()) {
        Target t;
        if (const int code = existing(path, &t))
            return code;
        if (!t.node->isDirectory())
            return CardNotADirectory;
        dir = t.node;
    }
    entries->clear();
    if (dir->parent) {
        entries->append({".", attributeText(Directory), 0});
        entries->append({"..", attributeText(Directory), 0});
    }
    for (const auto& child : dir->children)
        entries->append({child->name, attributeText(child->attributes), quint32(child->size)});
    return CardOk;
}

int Card::changeDirectory(const QByteArray& path)
{
    Target t;
    if (const int code = existing(path, &t))
        return code;
    if (!t.node->isDirectory())
        return CardNotADirectory;
    // The pointer cannot dangle: remove() refuses the current folder and non-empty ones above it,
    // and format() returns to the root before deleting.
    m_cwd = t.node;
    return CardOk;
}

int Card::makeDirectory(const QByteArray& path)
{
    Target t;
    if (const int code = reach(path, &t))
        return code;
    // Also catches "/", "." and "..", whose targets always have a node.
    if (t.node)
        return CardExists;
    // A new folder takes a cluster of its own, besides what its entry may cost the parent.
    if (const int room = checkRoom(t.parent, ClusterBytes, nullptr))
        return room;
    auto node = std::make_unique<Node>();
    node->name = node->hostName = t.name;
    node->attributes = Directory;
    if (m_folder) {
        QList<QByteArray> host = hostPath(t.parent);
        host.append(t.name);
        if (const int code = m_folder->makeDirectory(host))
            return code;
    }
    addChild(t.parent, std::move(node));
    return CardOk;
}

int Card::remove(const QByteArray& path)
{
    Target t;
    if (const int code = existing(path, &t))
        return code;
    if (t.special)
        return CardAccessDenied;
    if (t.node->attributes & ReadOnly)
        return CardReadOnly;
    if (t.node->isDirectory() && !t.node->children.empty())
        return CardNotEmpty;
    if (t.node == m_cwd)
        return CardAccessDenied; // the folder we are in
    if (m_folder) {
        const QList<QByteArray> host = hostPath(t.node);
        if (const int code = t.node->isDirectory() ? m_folder->removeDirectory(host) : m_folder->removeFile(host))
            return code;
    }
    takeChild(t.node);
    return CardOk;
}

// Renames, moves or does both, keeping the node itself. If the current folder is the moved one or
// lies inside it, m_cwd stays valid and currentPath() shows the new path.
int Card::move(const QByteArray& from, const QByteArray& to)
{
    Target source;
    if (const int code = existing(from, &source))
        return code;
    if (source.special)
        return CardAccessDenied;
    if (source.node->attributes & ReadOnly)
        return CardReadOnly;
    Target dest;
    if (const int code = resolve(to, &dest))
        return code;
    // An existing target is never overwritten, but a rename to the entry's own name passes.
    if (dest.special || (dest.node && dest.node != source.node))
        return CardExists;
    // Climbs from the target folder to the root: moving /LOG to /LOG/OLD meets LOG at the first
    // step and is refused.
    for (const Node* n = dest.parent; n; n = n->parent) {
        if (n == source.node)
            return CardAccessDenied; // a folder cannot go inside itself
    }
    if (dest.parent != source.node->parent) {
        // Only the entry needs room in the new folder; the contents keep their clusters.
        if (const int room = checkRoom(dest.parent, 0, nullptr))
            return room;
    }
    if (m_folder) {
        QList<QByteArray> host = hostPath(dest.parent);
        host.append(dest.name);
        // Must run before the names below change, since hostPath() builds the old path from them.
        if (const int code = m_folder->rename(hostPath(source.node), host))
            return code;
    }
    Node* moved = source.node;
    moved->name = moved->hostName = dest.name;
    // A rename keeps its slot in the folder; a move takes the first free one in the other.
    if (dest.parent != moved->parent)
        addChild(dest.parent, takeChild(moved));
    return CardOk;
}

// Replaces all attributes at once. Each position counts as set only if it holds its own upper-case
// letter; any other character clears it, so "R____A" gives 0x21.
int Card::changeAttributes(const QByteArray& path, const QByteArray& attributes)
{
    Target t;
    if (const int code = existing(path, &t))
        return code;
    if (t.special)
        return CardAccessDenied;
    if (attributes.size() != 6)
        return CardBadName;
    quint8 bits = 0;
    for (int i = 0; i < 6; ++i) {
        if (attributes.at(i) == Letters[i])
            bits |= quint8(1 << i);
    }
    // Whether an entry is a folder or the volume label is not the user's to change.
    if ((bits ^ t.node->attributes) & (VolumeId | Directory))
        return CardReadOnly;
    t.node->attributes = bits;
    return CardOk;
}

// Uses reach(), not existing(), because a missing file is created with this line as its first.
int Card::appendLine(const QByteArray& path, const QByteArray& text)
{
    Target t;
    if (const int code = reach(path, &t))
        return code;
    const QByteArray line = text + "\r\n";
    if (!t.node) {
        Node* made = nullptr;
        return createFile(t.parent, t.name, line, &made);
    }
    if (t.node->isDirectory())
        return CardNotAFile;
    if (t.node->attributes & ReadOnly)
        return CardReadOnly;
    // Passing the node charges only for the file's growth, not for a new entry.
    if (const int room = checkRoom(t.parent, line.size(), t.node))
        return room;
    if (t.node->size + line.size() > qint64(UINT32_MAX))
        return CardDiskFull;
    if (m_folder) {
        if (const int code = m_folder->append(hostPath(t.node), line))
            return code;
    } else {
        t.node->data += line;
    }
    t.node->size += line.size();
    t.node->attributes |= Archive;
    return CardOk;
}

int Card::read(const QByteArray& path, QByteArray* data)
{
    Target t;
    if (const int code = existing(path, &t))
        return code;
    if (t.node->isDirectory())
        return CardNotAFile;
    if (!m_folder) {
        *data = t.node->data;
        return CardOk;
    }
    if (const int code = m_folder->read(hostPath(t.node), data))
        return code;
    // Later room checks and listings go by this size.
    t.node->size = data->size(); // the host may have changed it meanwhile
    return CardOk;
}

// Tries numbers from 0 up, so gaps are filled: with FRAME000.BMP and FRAME002.BMP there, the next
// is FRAME001.BMP. The name is not checked by shortName(), so prefix and extension must be in
// upper case and fit 8.3. When all numbers are taken the result is CardDirectoryFull.
int Card::writeNumbered(const QByteArray& prefix, int digits, const QByteArray& extension, const QByteArray& data,
                        QByteArray* name)
{
    if (const int code = ready())
        return code;
    int limit = 1;
    // Three digits give a limit of 1000, hence the numbers 000 to 999.
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    for (int n = 0; n < limit; ++n) {
        const QByteArray candidate = prefix + QByteArray::number(n).rightJustified(digits, '0') + '.' + extension;
        if (find(m_cwd, candidate))
            continue;
        Node* made = nullptr;
        if (const int code = createFile(m_cwd, candidate, data, &made))
            return code;
        *name = candidate;
        return CardOk;
    }
    return CardDirectoryFull;
}

// Empties a folder from the bottom up, read-only entries included. It goes on after an error to
// clear as much as it can, and returns the last error met.
int Card::clearFolder(Node* dir)
{
    // Folders that still hold host files the card does not show stay, empty on the card.
    int failed = CardOk;
    for (auto it = dir->children.begin(); it != dir->children.end();) {
        Node* child = it->get();
        int code = CardOk;
        if (child->isDirectory()) {
            code = clearFolder(child);
            if (code == CardOk && m_folder)
                code = m_folder->removeDirectory(hostPath(child));
            // Not counted as a failure, so a format that leaves such folders behind can still
            // return CardOk.
            if (code == CardNotEmpty) {
                ++it;
                continue;
            }
        } else if (m_folder) {
            code = m_folder->removeFile(hostPath(child));
        }
        if (code != CardOk) {
            failed = code;
            ++it;
            continue;
        }
        // Erasing deletes the child and yields the next position, so the iterator must not be
        // advanced as well.
        it = dir->children.erase(it);
    }
    return failed;
}

int Card::format()
{
    if (!m_present)
        return CardNotPresent;
    m_mounted = true;
    // Must come before clearFolder(), which may delete the node m_cwd points to.
    m_cwd = m_root.get();
    // Each format gives the volume a new serial number.
    m_volumeId = m_volumeId * 1103515245u + 12345u + quint32(++m_formats);
    return clearFolder(m_root.get());
}

int Card::unmount()
{
    if (!m_present)
        return CardNotPresent;
    // Lasts until the next command that calls ready(), which mounts the card again.
    m_mounted = false;
    m_cwd = m_root.get();
    return CardOk;
}

int Card::information(Information* info)
{
    if (const int code = ready())
        return code;
    // Padded with spaces to the fixed widths of 11 and 8 characters.
    info->label = "TARSIC4    ";
    info->type = "FAT16   ";
    info->signature = 0x3C8A51E2;
    info->volumeId = m_volumeId;
    // 61872 * 32 = 1979904 sectors.
    info->dataSectors = Clusters * SectorsPerCluster;
    info->bytesPerSector = BytesPerSector;
    info->sectorsPerCluster = SectorsPerCluster;
    info->clusters = Clusters;
    return CardOk;
}

// Counts whole clusters, not bytes: a fresh card with 4 clusters in use reports 128 sectors used
// and 1979776 free.
int Card::space(quint32* freeSectors, quint32* usedSectors)
{
    if (const int code = ready())
        return code;
    // A large host folder can hold more than the card; the limit keeps the unsigned subtraction
    // below from wrapping and reports 0 free.
    const quint32 used = std::min(usedClusters(), Clusters);
    *usedSectors = used * SectorsPerCluster;
    *freeSectors = (Clusters - used) * SectorsPerCluster;
    return CardOk;
}

} // namespace sim
