/*
 * Sums a package's allocated bytes by a recursive walk and remembers the result by path, together
 * with the modification date it was taken at.
 */
#include "Vantrello/library/PackageSize.h"

#include "Vantrello/platform/FileStat.h"

#include <QFile>
#include <QHash>

#include <mutex>

namespace {

struct CachedSize
{
    QDateTime modified;
    qint64 size;
};

std::mutex packageSizeLock;
QHash<QString, CachedSize> &packageSizeCache()
{
    static QHash<QString, CachedSize> cache;
    return cache;
}

constexpr int kMaxEntries = 25'001;

// Depth-first, in the order the file system lists entries, each folder's
// contents right after the folder; stops once kMaxEntries entries were
// counted (the last one included).
void walkPackage(const QByteArray &folder, Directory::Links links, qint64 &size, int &count)
{
    // Only the package itself may be reached through a link; the folders below are opened with
    // links refused. A folder that does not open adds nothing.
    Directory dir(folder, links);
    if (!dir.isOpen())
        return;
    for (const DirectoryEntry &entry : dir.entries()) {
        // size and count are shared by the whole recursion, so reaching the limit ends every
        // enclosing loop too.
        if (count >= kMaxEntries)
            return;
        ++count;
        const std::optional<FileStat> st = statAt(dir.fd(), entry.name.constData());
        if (!st)
            continue;
        if (st->type == FileStat::Type::directory)
            walkPackage(folder + '/' + entry.name, Directory::Links::refuse, size, count);
        else
            size += st->allocatedSize.value_or(0);
    }
}

} // namespace

qint64 packageSize(const QString &path, const QDateTime &modified)
{
    {
        std::lock_guard lock(packageSizeLock);
        const auto it = packageSizeCache().constFind(path);
        if (it != packageSizeCache().cend() && it->modified == modified)
            return it->size;
    }
    qint64 size = 0;
    int count = 0;
    walkPackage(QFile::encodeName(path), Directory::Links::follow, size, count);
    std::lock_guard lock(packageSizeLock);
    // Replaces the entry of an older date. Two threads that miss together both walk, and the later
    // one overwrites.
    packageSizeCache().insert(path, {modified, size});
    return size;
}
