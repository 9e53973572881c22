#include "Vantrello/library/FolderScan.h"

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/PackageSize.h"
#include "Vantrello/library/PathHash.h"
#include "Vantrello/library/ScreenshotName.h"
#include "Vantrello/library/SourceNames.h"
#include "Vantrello/platform/ContentTypes.h"
#include "Vantrello/platform/ExtendedAttributes.h"
#include "Vantrello/platform/LastUsed.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/platform/UsableCores.h"
#include "Vantrello/platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

bool isSkippedFolderName(const QString &name)
{
    static const QSet<QString> names{
        QStringLiteral("node_modules"), QStringLiteral("Pods"), QStringLiteral("DerivedData"),
        QStringLiteral("__pycache__"), QStringLiteral("venv"), QStringLiteral("site-packages"),
        QStringLiteral("Caches"),
    };
    return names.contains(name);
}

bool isPackageKeptAsFile(const QString &lowerExtension)
{
    static const QSet<QString> extensions{
        QStringLiteral("key"), QStringLiteral("pages"), QStringLiteral("numbers"),
        QStringLiteral("rtfd"), QStringLiteral("app"),
    };
    return extensions.contains(lowerExtension);
}

bool isPackageExtension(const QString &lowerExtension)
{
    static const QSet<QString> extensions{
        QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("pages"), QStringLiteral("numbers"),
        QStringLiteral("rtfd"), QStringLiteral("bundle"), QStringLiteral("framework"),
        QStringLiteral("plugin"), QStringLiteral("photoslibrary"), QStringLiteral("musiclibrary"),
        QStringLiteral("tvlibrary"), QStringLiteral("imovielibrary"), QStringLiteral("fcpbundle"),
        QStringLiteral("logicx"), QStringLiteral("band"), QStringLiteral("kext"), QStringLiteral("xpc"),
        QStringLiteral("appex"), QStringLiteral("prefpane"), QStringLiteral("qlgenerator"),
        QStringLiteral("mdimporter"), QStringLiteral("saver"), QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"), QStringLiteral("xcarchive"), QStringLiteral("playground"),
        QStringLiteral("sparsebundle"), QStringLiteral("scptd"), QStringLiteral("wdgt"),
        QStringLiteral("component"), QStringLiteral("vst"), QStringLiteral("vst3"),
        QStringLiteral("pkg"), QStringLiteral("mpkg"),
    };
    return extensions.contains(lowerExtension);
}

namespace {

// The path extension: what follows the last dot of the name, when that dot
// is neither the first nor the last character.
QString lowerExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}

// What every file of one extension shares, computed once per extension and
// thread: the category and the interned type (so records share its strings
// instead of holding copies).
struct ExtensionInfo
{
    FileCategory category;
    const FileItem::TypeInfo *type;
};

// The hash of the extensions' bytes, which also takes them as a view, so
// that looking one up needs no string of its own.
struct ExtensionHash : PathHash
{
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const noexcept
    {
        return PathHash::operator()(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
};

// Keyed by the extension's bytes as the name holds them, so that a look-up
// costs no allocation: a dot is never part of a longer UTF-8 sequence, so
// the bytes after the last dot decode to exactly the extension's text. The
// extensions are the names' own, so the table hashes with the process's
// seed.
const ExtensionInfo &cachedExtensionInfo(std::string_view extension, const QString &name)
{
    thread_local std::unordered_map<std::string, ExtensionInfo, ExtensionHash, std::equal_to<>> cache;
    auto it = cache.find(extension);
    if (it == cache.end()) {
        const QString ext = lowerExtension(name);
        const std::optional<ContentType> type = contentTypeForExtension(ext);
        const ExtensionInfo info{classifyFile(name, type),
                                 FileItem::internType(ext, type ? type->description : ext.toUpper())};
        it = cache.emplace(std::string(extension), info).first;
    }
    return it->second;
}

// The same, answered for most files without hashing: an extension of up
// to eight bytes, the usual kind, is one number (names hold no NUL, so
// padding with zeros keeps every extension apart), and a few recent ones
// sit in slots picked by that number. Extensions that share a slot only
// take turns in it; the table behind answers every miss.
const ExtensionInfo &extensionInfo(const QByteArrayView encodedName, const QString &name)
{
    const qsizetype dot = encodedName.lastIndexOf('.');
    const bool hasExtension = dot > 0 && dot < encodedName.size() - 1;
    const std::string_view extension = hasExtension ? std::string_view(encodedName.data() + dot + 1,
                                                                       size_t(encodedName.size() - dot - 1))
                                                    : std::string_view();
    if (extension.size() > sizeof(quint64))
        return cachedExtensionInfo(extension, name);
    quint64 key = 0;
    std::memcpy(&key, extension.data(), extension.size());
    struct Slot
    {
        quint64 key;
        const ExtensionInfo *info;
    };
    thread_local std::array<Slot, 64> recent{};
    Slot &slot = recent[(key * 0x9E3779B97F4A7C15ull) >> 58];
    if (!slot.info || slot.key != key)
        slot = {key, &cachedExtensionInfo(extension, name)};
    return *slot.info;
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
}

// Whether the text of a name encodes back to the very bytes it was decoded
// from. Bytes that are not UTF-8 decode to replacement characters, so
// "caf\xe9" and "caf\xe8" would both become the text of a third, real
// file "caf\uFFFD".
bool decodesFaithfully(QByteArrayView bytes, const QString &decoded)
{
    return QFile::encodeName(decoded) == bytes;
}

// `folder`, "/" and `name`, allocated at exactly their length: the library
// keeps every record's path for the whole run.
QString joinPath(const QString &folder, const QString &name)
{
    QString path(folder.size() + 1 + name.size(), Qt::Uninitialized);
    QChar *out = std::copy(folder.cbegin(), folder.cend(), path.data());
    *out++ = u'/';
    std::copy(name.cbegin(), name.cend(), out);
    return path;
}

// The same for an ASCII name given as bytes, without making its text first.
QString joinPath(const QString &folder, QByteArrayView asciiName)
{
    QString path(folder.size() + 1 + asciiName.size(), Qt::Uninitialized);
    QChar *out = std::copy(folder.cbegin(), folder.cend(), path.data());
    *out++ = u'/';
    for (const char c : asciiName)
        *out++ = QLatin1Char(c);
    return path;
}

QByteArray joinPath(const QByteArray &folder, QByteArrayView name)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append('/').append(name);
    return path;
}

std::optional<QDateTime> appLastUsedDate(const QString &path, const FileStat &stat, const RecentlyUsed &recentlyUsed)
{
    std::optional<QDateTime> date = recentlyUsed.dateOf(path);
    // Starting an application reads its files, so an access after the last
    // change counts as use.
    if (stat.accessed && *stat.accessed > stat.modified && (!date || *stat.accessed > *date))
        date = stat.accessed;
    return date;
}

// The record of the file at `path` whose name is its last `nameLength`
// characters (`encodedName` as bytes); an application's last use comes from
// `recentlyUsed`. `readAttributes(screenCapture)` reads the file's
// attributes; the screen-capture attribute is asked for only where it can
// change the record: an image whose name does not already say.
template <typename ReadAttributes>
FileItem makeRecord(QString filePath, qsizetype nameLength, QByteArrayView encodedName, const FileStat &stat,
                    bool isPackage, const QString &downloadsPrefix, const RecentlyUsed &recentlyUsed,
                    ReadAttributes readAttributes)
{
    QString name = sharedTail(filePath, nameLength);
    const ExtensionInfo &info = extensionInfo(encodedName, name);
    FileItem::Builder record(std::move(filePath), std::move(name), info.type);
    const QString &path = record.path();
    record.setCategory(info.category);
    record.setSize(isPackage ? packageSize(path, stat.modified) : stat.allocatedSize.value_or(stat.fileSize));
    const bool screenshotName = hasScreenshotName(record.name());
    FileAttributes attributes = readAttributes(info.category == FileCategory::images && !screenshotName);
    // Linux keeps no "added to folder" date; a file's birth is when it
    // arrived in its folder for downloads and copies, which is what the
    // date is used for. Never the change time: our own tag writes change it.
    static const QDateTime absent;
    const QDateTime &birth = stat.birth ? *stat.birth : absent;
    record.setDates(stat.birth ? birth : stat.modified, stat.modified, stat.accessed ? *stat.accessed : absent, birth);
    if (info.category == FileCategory::apps)
        record.setLastUsed(appLastUsedDate(path, stat, recentlyUsed).value_or(QDateTime()));
    if (std::optional<QString> sourceName = detectSourceName(attributes.whereFrom))
        record.setSourceName(std::move(*sourceName));
    record.setWhereFrom(std::move(attributes.whereFrom));
    record.setTags(std::move(attributes.tags));
    record.setScreenshot(info.category == FileCategory::images && (screenshotName || attributes.isScreenCapture));
    record.setInDownloads(!downloadsPrefix.isEmpty() && path.startsWith(downloadsPrefix));
    return record.take();
}

// Whether a folder or file that could not be opened or described was out
// of the program's reach (and so is counted as skipped), rather than gone
// or changed into something else while the walk passed.
bool isUnreachable(int error)
{
    return error != ENOENT && error != ENOTDIR && error != ELOOP;
}

// ---- The parallel walk ------------------------------------------------------
//
// Each folder is listed by one worker; a folder's entries keep the order of
// their names, and subfolders become tasks of their own. Each worker keeps
// the records and subfolders it finds in lists of its own, so records are
// made and stored without any lock; a folder notes where its part of its
// worker's lists lies. The tree is flattened once at the end, depth first,
// so the list is the same whatever the threads did.

struct Folder;

// A subfolder stands among its parent's records before the record at
// `position` of the worker's records.
struct Subfolder
{
    size_t position;
    Folder *folder;
};

struct Folder
{
    QString path;
    QByteArray encodedPath;
    bool isRoot = false;
    // Set by the worker that lists the folder.
    size_t worker = 0;
    size_t recordsBegin = 0;
    size_t recordsEnd = 0;
    size_t subfoldersBegin = 0;
    size_t subfoldersEnd = 0;
    int cloudOnlyCount = 0;
    int skipped = 0;
};

struct Worker
{
    // One large buffer, reused for every folder the worker lists.
    DirectoryListing listing{256 * 1024};
    std::vector<FileItem> records;
    std::vector<Subfolder> subfolders;
    std::deque<Folder> folders; // the subfolders it found; a deque keeps their addresses
};

// What every record of one walk is made with.
struct RecordSettings
{
    const CloudOnlyTest &isCloudOnly;
    const QString downloadsPrefix;
    // The recently-used list as the walk began, read once for every record.
    const RecentlyUsed recentlyUsed;
};

class Walk
{
public:
    Walk(const CloudOnlyTest &isCloudOnly, const QString &downloadsPrefix)
        : m_settings{isCloudOnly, downloadsPrefix, RecentlyUsed::current()}
        // Listing is mostly system calls that wait little on a warm cache:
        // a worker per core the process may use keeps them all busy, and two
        // at least let one wait on the disk while the other works.
        , m_workers(size_t(std::clamp(usableCoreCount(), 2, 16)))
    {
    }

    void add(Folder *root)
    {
        m_queue.push_back(root);
        ++m_pending;
    }

    // The calling thread is a worker, and the I/O helpers free at the
    // moment join it. A worker waits only for folders that running workers
    // are listing, so the walk finishes whoever joins: alone, the caller
    // lists everything and the later workers find nothing left.
    void run()
    {
        forEachSlice(m_workers.size(), 1, [this](size_t index, size_t, size_t) { work(index); }, &ioHelperPool());
    }

    // Appends the records below `root` depth first; with `seen`, a path met
    // before (through an earlier, overlapping root) is passed over. Moves the
    // records out of the workers' lists.
    void flatten(const Folder &root, const QString &key, QSet<QString> *seen, QList<FileItem> &items,
                 int &cloudOnlyCount, int &skipped);

    size_t recordCount() const
    {
        size_t count = 0;
        for (const Worker &worker : m_workers)
            count += worker.records.size();
        return count;
    }

private:
    void work(size_t index)
    {
        Worker &worker = m_workers[index];
        std::vector<Folder *> found;
        while (Folder *folder = next()) {
            found.clear();
            list(*folder, index, worker, found);
            done(found);
        }
    }

    // The next folder to list; null when every folder is done.
    Folder *next()
    {
        std::unique_lock lock(m_mutex);
        while (m_queue.empty() && m_pending > 0) {
            ++m_waiting;
            m_ready.wait(lock);
            --m_waiting;
        }
        if (m_queue.empty())
            return nullptr;
        Folder *folder = m_queue.back();
        m_queue.pop_back();
        return folder;
    }

    void done(const std::vector<Folder *> &found)
    {
        std::lock_guard lock(m_mutex);
        m_pending += int(found.size()) - 1;
        m_queue.insert(m_queue.end(), found.rbegin(), found.rend());
        // Only a waiting worker needs waking: for new work, or to finish.
        if (m_waiting > 0 && (!found.empty() || m_pending == 0))
            m_ready.notify_all();
    }

    void list(Folder &folder, size_t index, Worker &worker, std::vector<Folder *> &found);

    const RecordSettings m_settings;
    std::vector<Worker> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<Folder *> m_queue;
    int m_pending = 0;
    int m_waiting = 0;
};

// A name of a folder's entry: its bytes, and its text where the walk needs
// it. An ASCII name becomes text only when a folder's name is looked at; a
// record's path is joined from its bytes.
struct EntryName
{
    QByteArrayView bytes;
    bool ascii;
    QString text;
};

// What a folder entry that is itself a folder is to the walk.
enum class FolderKind : quint8 { subfolder, packageKeptAsFile, passedOver };

// Lists one folder for its worker: each visible entry becomes a subfolder
// to list, a record, or is passed over, counted when it is out of reach.
class FolderLister
{
public:
    FolderLister(const RecordSettings &settings, Folder &folder, Worker &worker, int dirFd,
                 std::vector<Folder *> &found)
        : m_settings(settings)
        , m_folder(folder)
        , m_worker(worker)
        , m_dirFd(dirFd)
        , m_found(found)
        // Every program that acts on a record opens it by its path, which
        // the system refuses from PATH_MAX bytes on: entries that deep are
        // out of reach (a folder counts once, with all below it).
        , m_room(PATH_MAX - 1 - (folder.encodedPath.size() + 1))
    {
    }

    // Decides what the entry is and adds it where it belongs.
    void take(const DirectoryListing::Entry &entry)
    {
        if (entry.name[0] == '.')
            return;
        EntryName name{QByteArrayView(entry.name, qsizetype(std::strlen(entry.name))), false, {}};
        if (!nameDecodes(name))
            return;
        std::optional<FileStat> stat;
        bool isDirectory = entry.type == DT_DIR;
        if (entry.type == DT_UNKNOWN) {
            stat = describe(entry.name);
            if (!stat)
                return;
            isDirectory = stat->type == FileStat::Type::directory;
        }
        if (!isDirectory) {
            addRecord(entry.name, name, stat, false);
            return;
        }
        switch (folderKind(name)) {
        case FolderKind::subfolder:
            addSubfolder(name);
            return;
        case FolderKind::packageKeptAsFile:
            addRecord(entry.name, name, stat, true);
            return;
        case FolderKind::passedOver:
            return;
        }
    }

private:
    // Whether the name has a faithful text; one that does not is counted
    // as skipped. Sets the text of a name that is not ASCII.
    bool nameDecodes(EntryName &name)
    {
        name.ascii = isAscii(name.bytes);
        if (name.ascii)
            return true;
        name.text = QFile::decodeName(QByteArray::fromRawData(name.bytes.data(), name.bytes.size()));
        if (decodesFaithfully(name.bytes, name.text))
            return true;
        ++m_folder.skipped;
        return false;
    }

    // The entry's statx values; absent, and counted when out of reach,
    // when it cannot be described.
    std::optional<FileStat> describe(const char *entryName)
    {
        std::optional<FileStat> stat = statAt(m_dirFd, entryName);
        if (!stat && isUnreachable(errno))
            ++m_folder.skipped;
        return stat;
    }

    // Packages are named by their extension; of the other folders, tool
    // folders are passed over and the rest walked.
    static FolderKind folderKind(EntryName &name)
    {
        if (name.ascii)
            name.text = QString::fromLatin1(name.bytes.data(), name.bytes.size());
        const QString ext = lowerExtension(name.text);
        if (isPackageExtension(ext))
            return isPackageKeptAsFile(ext) ? FolderKind::packageKeptAsFile : FolderKind::passedOver;
        return isSkippedFolderName(name.text) ? FolderKind::passedOver : FolderKind::subfolder;
    }

    // A folder to list as a task of its own, standing before the records
    // that follow it in name order.
    void addSubfolder(const EntryName &name)
    {
        if (name.bytes.size() > m_room) {
            ++m_folder.skipped;
            return;
        }
        Folder &child = m_worker.folders.emplace_back();
        child.path = joinPath(m_folder.path, name.text);
        child.encodedPath = joinPath(m_folder.encodedPath, name.bytes);
        m_worker.subfolders.push_back({m_worker.records.size(), &child});
        m_found.push_back(&child);
    }

    // The record of a file (or a package kept as one) within reach and
    // held on this machine; `known` when the entry was described already.
    void addRecord(const char *entryName, const EntryName &name, const std::optional<FileStat> &known,
                   bool isPackage)
    {
        if (name.bytes.size() > m_room) {
            ++m_folder.skipped;
            return;
        }
        if (m_settings.isCloudOnly && m_settings.isCloudOnly(joinPath(m_folder.encodedPath, name.bytes))) {
            ++m_folder.cloudOnlyCount;
            return;
        }
        const std::optional<FileStat> described = known ? std::nullopt : describe(entryName);
        if (!known && !described)
            return;
        const FileStat &stat = known ? *known : *described;
        QString path = name.ascii ? joinPath(m_folder.path, name.bytes) : joinPath(m_folder.path, name.text);
        const qsizetype nameLength = name.ascii ? name.bytes.size() : name.text.size();
        m_worker.records.push_back(makeRecord(std::move(path), nameLength, name.bytes, stat, isPackage,
                                              m_settings.downloadsPrefix, m_settings.recentlyUsed,
                                              [&](bool screenCapture) {
                                                  return readFileAttributesAt(m_dirFd, entryName,
                                                                              m_folder.encodedPath, screenCapture);
                                              }));
    }

    const RecordSettings &m_settings;
    Folder &m_folder;
    Worker &m_worker;
    const int m_dirFd;
    std::vector<Folder *> &m_found;
    const qsizetype m_room;
};

// Reads the open folder's entries, sorted by name so that the walk's order
// does not depend on the file system's. A folder that cannot be read to its
// end counts as skipped; what was read of it is still listed.
std::vector<DirectoryListing::Entry> &readInNameOrder(DirectoryListing &listing, int dirFd, Folder &folder)
{
    if (!listing.read(dirFd))
        ++folder.skipped;
    std::vector<DirectoryListing::Entry> &entries = listing.entries();
    std::sort(entries.begin(), entries.end(), DirectoryListing::nameOrder);
    return entries;
}

void Walk::list(Folder &folder, size_t index, Worker &worker, std::vector<Folder *> &found)
{
    folder.worker = index;
    folder.recordsBegin = folder.recordsEnd = worker.records.size();
    folder.subfoldersBegin = folder.subfoldersEnd = worker.subfolders.size();
    const Directory dir(folder.encodedPath, folder.isRoot ? Directory::Links::follow : Directory::Links::refuse);
    if (!dir.isOpen()) {
        // A root's problem is told apart by the scan itself.
        if (!folder.isRoot && isUnreachable(dir.error()))
            ++folder.skipped;
        return;
    }
    FolderLister lister(m_settings, folder, worker, dir.fd(), found);
    for (const DirectoryListing::Entry &entry : readInNameOrder(worker.listing, dir.fd(), folder))
        lister.take(entry);
    folder.recordsEnd = worker.records.size();
    folder.subfoldersEnd = worker.subfolders.size();
}

void Walk::flatten(const Folder &root, const QString &key, QSet<QString> *seen, QList<FileItem> &items,
                   int &cloudOnlyCount, int &skipped)
{
    // Pre-order: a folder's entries in name order, each subfolder's contents
    // right where the subfolder stands. An explicit stack of positions keeps
    // deep trees off the call stack.
    struct Position
    {
        const Folder *folder;
        size_t record;
        size_t subfolder;
    };
    const auto enter = [&](std::vector<Position> &positions, const Folder &folder) {
        cloudOnlyCount += folder.cloudOnlyCount;
        skipped += folder.skipped;
        positions.push_back({&folder, folder.recordsBegin, folder.subfoldersBegin});
    };
    std::vector<Position> positions;
    enter(positions, root);
    while (!positions.empty()) {
        Position &at = positions.back();
        Worker &worker = m_workers[at.folder->worker];
        if (at.subfolder < at.folder->subfoldersEnd && worker.subfolders[at.subfolder].position == at.record) {
            const Folder &child = *worker.subfolders[at.subfolder++].folder;
            enter(positions, child);
            continue;
        }
        if (at.record == at.folder->recordsEnd) {
            positions.pop_back();
            continue;
        }
        FileItem &item = worker.records[at.record++];
        if (seen) {
            // The standardised path: the root's key and the path below it.
            const QString standardised = key + item.path().mid(root.path.size());
            if (seen->contains(standardised))
                continue;
            seen->insert(standardised);
        }
        items.append(std::move(item));
    }
}

// Each root's key followed by "/", the prefix of the paths below it.
QStringList rootPrefixes(const QStringList &keys)
{
    QStringList prefixes;
    for (const QString &key : keys)
        prefixes.append(key.endsWith(u'/') ? key : key + u'/');
    return prefixes;
}

QString rootOf(const QString &path, const QStringList &keys, const QStringList &prefixes)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (path.startsWith(prefixes[i]))
            return keys[i];
    }
    return {};
}

bool rootsOverlap(const QStringList &keys)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        for (qsizetype j = 0; j < keys.size(); ++j) {
            if (i == j)
                continue;
            if (keys[i] == keys[j] || keys[j].startsWith(rootPrefixes({keys[i]}).constFirst()))
                return true;
        }
    }
    return false;
}

} // namespace

QString rootKey(const QString &root)
{
    return QDir::cleanPath(root);
}

QString downloadsPrefix()
{
    const QString downloads = userFolderPath(UserFolder::Downloads);
    return downloads.isEmpty() ? QString() : downloads + u'/';
}

FileItem buildFileItem(const QString &path, const FileStat &stat, bool isPackage, const QString &downloadsPrefix)
{
    const qsizetype nameLength = path.size() - path.lastIndexOf(u'/') - 1;
    const QByteArray encodedPath = QFile::encodeName(path);
    const QByteArray encodedName = QFile::encodeName(path.right(nameLength));
    return makeRecord(path, nameLength, encodedName, stat, isPackage, downloadsPrefix, RecentlyUsed::current(),
                      [&](bool screenCapture) { return readFileAttributes(encodedPath, screenCapture); });
}

static QStringList rootKeys(const QStringList &roots)
{
    QStringList keys;
    for (const QString &root : roots)
        keys.append(rootKey(root));
    return keys;
}

QString rootPath(const FileItem &item, const QStringList &roots)
{
    const QStringList keys = rootKeys(roots);
    return rootOf(item.path(), keys, rootPrefixes(keys));
}

QHash<QString, QList<FileItem>> groupByRoot(const QList<FileItem> &items, const QStringList &roots)
{
    const QStringList keys = rootKeys(roots);
    const QStringList prefixes = rootPrefixes(keys);
    QHash<QString, QList<FileItem>> groups;
    for (const FileItem &item : items)
        groups[rootOf(item.path(), keys, prefixes)].append(item);
    return groups;
}

ScanResult scanRoots(const QStringList &roots, const CloudOnlyTest &isCloudOnly)
{
    ScanResult result;
    result.items.reserve(20'000);
    const QString prefix = downloadsPrefix();

    Walk walk(isCloudOnly, prefix);
    std::vector<std::unique_ptr<Folder>> walked(roots.size());
    const QStringList keys = rootKeys(roots);
    for (qsizetype i = 0; i < roots.size(); ++i) {
        const QString &key = keys[i];
        Directory probe(QFile::encodeName(key), Directory::Links::follow);
        if (!probe.isOpen()) {
            if (probe.error() == EACCES || probe.error() == EPERM)
                result.problems.insert(key, FolderProblem::noPermission());
            else if (!QFileInfo::exists(key))
                result.problems.insert(key, FolderProblem::missing());
            continue;
        }
        auto folder = std::make_unique<Folder>();
        // The records keep the root as the user gave it, without a trailing "/".
        folder->path = roots[i].endsWith(u'/') && roots[i].size() > 1 ? roots[i].chopped(1) : roots[i];
        folder->encodedPath = QFile::encodeName(folder->path);
        folder->isRoot = true;
        walk.add(folder.get());
        walked[i] = std::move(folder);
    }
    walk.run();
    result.items.reserve(qsizetype(walk.recordCount()));

    QSet<QString> seen;
    const bool deduplicate = rootsOverlap(keys);
    QHash<QString, int> cloudOnly;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (!walked[i])
            continue;
        walk.flatten(*walked[i], keys[i], deduplicate ? &seen : nullptr, result.items, cloudOnly[keys[i]],
                     result.skippedNames);
    }

    if (std::none_of(cloudOnly.cbegin(), cloudOnly.cend(), [](int n) { return n > 0; }))
        return result;
    const QStringList prefixes = rootPrefixes(keys);
    QHash<QString, int> counts;
    for (const FileItem &item : std::as_const(result.items))
        ++counts[rootOf(item.path(), keys, prefixes)];
    for (auto it = cloudOnly.cbegin(); it != cloudOnly.cend(); ++it) {
        if (it.value() >= 1 && counts.value(it.key()) < it.value())
            result.problems.insert(it.key(), FolderProblem::cloudOnly(it.value()));
    }
    return result;
}
