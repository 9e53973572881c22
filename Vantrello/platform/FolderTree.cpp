/*
 * Builds a snapshot of a folder tree by walking it depth first, relative to open descriptors
 * instead of full paths. Each folder's names are read to the end before the first is examined, and
 * a subfolder is entered as soon as its own entry is recorded. All levels append to one vector,
 * which is sorted once the walk is over. A failure at any depth travels up as false and discards
 * everything collected.
 */
#include "Vantrello/platform/FolderTree.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The names of the open folder's entries, "." and ".." left out; absent when
// the listing fails before its end.
std::optional<std::vector<QByteArray>> entryNames(int dirFd)
{
    // fdopendir takes its descriptor over; the walk keeps `dirFd` for the
    // entries' statx and openat calls.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(listFd);
    // On failure the descriptor still belongs to this function; after success closedir closes it.
    if (!dir) {
        ::close(listFd);
        return std::nullopt;
    }
    std::vector<QByteArray> names;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.emplace_back(name);
    }
    // Taken before closedir, which may change errno.
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete)
        return std::nullopt;
    return names;
}

std::optional<QByteArray> linkText(int dirFd, const char *name, qint64 length)
{
    // The spare byte lets a complete text be recognised: a length of 100 gives 101 bytes, and
    // reading 100 leaves one unused.
    QByteArray text(qMax<qint64>(length, 64) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name, text.data(), size_t(text.size()));
        if (n < 0)
            return std::nullopt;
        // readlinkat cuts a long text silently, so a completely filled buffer counts as possibly
        // cut.
        if (n < text.size()) {
            text.truncate(n);
            return text;
        }
        // The link was replaced by a longer one meanwhile.
        text.resize(text.size() * 2);
    }
}

class Walk
{
public:
    std::vector<TreeEntry> entries;

    bool folder(int dirFd, const QByteArray &prefix)
    {
        const std::optional<std::vector<QByteArray>> names = entryNames(dirFd);
        if (!names)
            return false;
        for (const QByteArray &name : *names) {
            std::optional<FileIdentity> identity = identityAt(dirFd, name.constData());
            if (!identity)
                return false;
            TreeEntry entry{prefix + name, *identity, {}};
            if (identity->type == FileIdentity::Type::symlink) {
                std::optional<QByteArray> text = linkText(dirFd, name.constData(), identity->length);
                if (!text)
                    return false;
                entry.linkTarget = std::move(*text);
            }
            // Copied, since the recursion below still needs the entry and may reallocate the
            // vector.
            entries.push_back(entry);
            if (identity->type == FileIdentity::Type::directory && !subfolder(dirFd, name, entry))
                return false;
        }
        return true;
    }

private:
    bool subfolder(int dirFd, const QByteArray &name, const TreeEntry &entry)
    {
        const int childFd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (childFd < 0)
            return false;
        // The folder opened must be the one examined, not one put in its place.
        const std::optional<FileIdentity> opened = identityOf(childFd);
        // The descriptor stays open while its subtree is walked, so each level of depth holds one.
        const bool listed = opened && opened->sameFile(entry.identity) && folder(childFd, entry.path + '/');
        ::close(childFd);
        return listed;
    }
};

} // namespace

std::optional<FolderTree> listFolderTree(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const std::optional<FileIdentity> identity = identityOf(fd);
    Walk walk;
    const bool listed = identity && walk.folder(fd, QByteArray());
    ::close(fd);
    if (!listed)
        return std::nullopt;
    // Siblings can fall between a folder and its contents: "a", "a-b", "a/c", because "-" sorts
    // before "/".
    std::sort(walk.entries.begin(), walk.entries.end(),
              [](const TreeEntry &a, const TreeEntry &b) { return a.path < b.path; });
    return FolderTree{*identity, std::move(walk.entries)};
}
