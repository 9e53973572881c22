#include "Vantrello/library/FolderScan.h"

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/PackageSize.h"
#include "Vantrello/library/ScreenshotName.h"
#include "Vantrello/library/SourceNames.h"
#include "Vantrello/platform/ContentTypes.h"
#include "Vantrello/platform/ExtendedAttributes.h"
#include "Vantrello/platform/LastUsed.h"
#include "Vantrello/platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <thread>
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
// thread: the interned extension string, the category and the type
// description (so records share these strings instead of holding copies).
struct ExtensionInfo
{
    QString ext;
    FileCategory category;
    QString typeDescription;
};

const ExtensionInfo &extensionInfo(const QString &name)
{
    thread_local QHash<QString, ExtensionInfo> cache;
    QString ext = lowerExtension(name);
    auto it = cache.find(ext);
    if (it == cache.end()) {
        const std::optional<ContentType> type = contentTypeForExtension(ext);
        ExtensionInfo info{ext, classifyFile(name, type), type ? type->description : ext.toUpper()};
        it = cache.insert(ext, info);
    }
    return *it;
}

// Whether the text of a name encodes back to the very bytes it was decoded
// from. Bytes that are not UTF-8 decode to replacement characters, so
// "caf\xe9" and "caf\xe8" would both become the text of a third, real
// file "caf\uFFFD".
bool decodesFaithfully(const QByteArray &bytes, const QString &decoded)
{
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
    return ascii || QFile::encodeName(decoded) == bytes;
}

std::optional<QDateTime> appLastUsedDate(const QString &path, const FileStat &stat)
{
    std::optional<QDateTime> date = recentlyUsedDate(path);
    // Starting an application reads its files, so an access after the last
    // change counts as use.
    if (stat.accessed && *stat.accessed > stat.modified && (!date || *stat.accessed > *date))
        date = stat.accessed;
    return date;
}

FileItem makeRecord(const QString &path, const FileStat &stat, const FileAttributes &attributes, bool isPackage,
                    const QString &downloadsPrefix);

// ---- The parallel walk ------------------------------------------------------
//
// Each folder is listed by one task; a folder's entries keep the order of
// their names, and subfolders become tasks of their own. The tree of results
// is flattened afterwards, depth first, so the list is the same whatever the
// threads did.

struct Folder;

struct Entry
{
    FileItem item;                 // when this entry is a file
    std::unique_ptr<Folder> child; // when it is a folder
};

struct Folder
{
    QString path;
    QByteArray encodedPath;
    bool isRoot = false;
    int cloudOnlyCount = 0;
    int skippedNames = 0;
    std::vector<Entry> entries;
};

class Walk
{
public:
    Walk(const CloudOnlyTest &isCloudOnly, const QString &downloadsPrefix)
        : m_isCloudOnly(isCloudOnly), m_downloadsPrefix(downloadsPrefix)
    {
    }

    void add(Folder *root)
    {
        m_queue.push_back(root);
        ++m_pending;
    }

    void run()
    {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
        std::vector<std::thread> workers;
        for (unsigned i = 1; i < threads; ++i)
            workers.emplace_back([this] { work(); });
        work();
        for (std::thread &worker : workers)
            worker.join();
    }

private:
    void work()
    {
        for (;;) {
            Folder *folder = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty() || m_pending == 0; });
                if (m_queue.empty())
                    return;
                folder = m_queue.back();
                m_queue.pop_back();
            }
            std::vector<Folder *> subfolders;
            list(*folder, subfolders);
            std::lock_guard lock(m_mutex);
            m_pending += int(subfolders.size()) - 1;
            m_queue.insert(m_queue.end(), subfolders.begin(), subfolders.end());
            m_ready.notify_all();
        }
    }

    void list(Folder &folder, std::vector<Folder *> &subfolders)
    {
        Directory dir(folder.encodedPath, folder.isRoot ? Directory::Links::follow : Directory::Links::refuse);
        std::vector<DirectoryEntry> entries = dir.entries();
        std::sort(entries.begin(), entries.end(), [](const DirectoryEntry &a, const DirectoryEntry &b) {
            return std::strcmp(a.name.constData(), b.name.constData()) < 0;
        });
        folder.entries.reserve(entries.size());
        for (const DirectoryEntry &entry : entries) {
            if (entry.name.startsWith('.'))
                continue;
            const QString name = QFile::decodeName(entry.name);
            if (!decodesFaithfully(entry.name, name)) {
                ++folder.skippedNames;
                continue;
            }
            const QString path = folder.path + u'/' + name;
            const QByteArray encodedPath = folder.encodedPath + '/' + entry.name;

            std::optional<FileStat> stat;
            bool isDirectory = entry.type == DT_DIR;
            if (entry.type == DT_UNKNOWN) {
                stat = statAt(dir.fd(), entry.name.constData());
                if (!stat)
                    continue;
                isDirectory = stat->type == FileStat::Type::directory;
            }

            bool isPackage = false;
            if (isDirectory) {
                const QString ext = lowerExtension(name);
                isPackage = isPackageExtension(ext);
                if (!isPackage) {
                    if (isSkippedFolderName(name))
                        continue;
                    auto child = std::make_unique<Folder>();
                    child->path = path;
                    child->encodedPath = encodedPath;
                    subfolders.push_back(child.get());
                    folder.entries.push_back({FileItem(), std::move(child)});
                    continue;
                }
                if (!isPackageKeptAsFile(ext))
                    continue;
            }
            if (m_isCloudOnly && m_isCloudOnly(encodedPath)) {
                ++folder.cloudOnlyCount;
                continue;
            }
            if (!stat)
                stat = statAt(dir.fd(), entry.name.constData());
            if (!stat)
                continue;
            const FileAttributes attributes = readFileAttributesAt(dir.fd(), entry.name, encodedPath);
            folder.entries.push_back({makeRecord(path, *stat, attributes, isPackage, m_downloadsPrefix), nullptr});
        }
    }

    const CloudOnlyTest &m_isCloudOnly;
    const QString m_downloadsPrefix;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<Folder *> m_queue;
    int m_pending = 0;
};

// Appends the records below `root` depth first; with `seen`, a path met
// before (through an earlier, overlapping root) is passed over.
void flatten(const Folder &root, const QString &rootGiven, const QString &key, QSet<QString> *seen,
             QList<FileItem> &items, int &cloudOnlyCount, int &skippedNames)
{
    // Pre-order: a folder's entries in name order, each subfolder's contents
    // right where the subfolder stands. An explicit stack of positions keeps
    // deep trees off the call stack.
    std::vector<std::pair<const Folder *, size_t>> positions{{&root, 0}};
    while (!positions.empty()) {
        auto &[folder, index] = positions.back();
        if (index == 0) {
            cloudOnlyCount += folder->cloudOnlyCount;
            skippedNames += folder->skippedNames;
        }
        if (index == folder->entries.size()) {
            positions.pop_back();
            continue;
        }
        const Entry &entry = folder->entries[index++];
        if (entry.child) {
            positions.push_back({entry.child.get(), 0});
            continue;
        }
        if (seen) {
            // The standardised path: the root's key and the path below it.
            const QString standardised = key + entry.item.path().mid(rootGiven.size());
            if (seen->contains(standardised))
                continue;
            seen->insert(standardised);
        }
        items.append(entry.item);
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
    return makeRecord(path, stat, readFileAttributes(QFile::encodeName(path)), isPackage, downloadsPrefix);
}

namespace {

FileItem makeRecord(const QString &path, const FileStat &stat, const FileAttributes &attributes, bool isPackage,
                    const QString &downloadsPrefix)
{
    FileItem::Fields f;
    f.path = path;
    f.name = path.mid(path.lastIndexOf(u'/') + 1);
    const ExtensionInfo &info = extensionInfo(f.name);
    f.ext = info.ext;
    f.category = info.category;
    f.modified = stat.modified;
    f.size = isPackage ? packageSize(path, f.modified) : stat.allocatedSize.value_or(stat.fileSize);
    f.whereFrom = attributes.whereFrom;
    f.tags = attributes.tags;
    f.created = stat.birth.value_or(f.modified);
    f.accessed = stat.accessed;
    // Linux keeps no "added to folder" date; a file's birth is when it
    // arrived in its folder for downloads and copies, which is what the
    // date is used for. Never the change time: our own tag writes change it.
    f.added = stat.birth;
    if (f.category == FileCategory::apps)
        f.lastUsed = appLastUsedDate(path, stat);
    f.sourceName = detectSourceName(f.whereFrom);
    f.isScreenshot = f.category == FileCategory::images
                     && (attributes.isScreenCapture || hasScreenshotName(f.name));
    f.typeDescription = info.typeDescription;
    f.isInDownloads = !downloadsPrefix.isEmpty() && path.startsWith(downloadsPrefix);
    return FileItem(std::move(f));
}

} // namespace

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

    QSet<QString> seen;
    const bool deduplicate = rootsOverlap(keys);
    QHash<QString, int> cloudOnly;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (!walked[i])
            continue;
        flatten(*walked[i], walked[i]->path, keys[i], deduplicate ? &seen : nullptr, result.items,
                cloudOnly[keys[i]], result.skippedNames);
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
