#include "BareWalk.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/UsableCores.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef SYS_listxattrat
#define SYS_listxattrat 465
#endif

namespace {

// Folders waiting to be read, shared by the threads; the walk ends when
// none waits and none is being read.
class FolderQueue
{
public:
    void push(std::string path)
    {
        std::lock_guard lock(m_mutex);
        m_paths.push_back(std::move(path));
        ++m_pending;
        m_ready.notify_one();
    }

    bool pop(std::string &path)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_paths.empty() || m_pending == 0; });
        if (m_paths.empty())
            return false;
        path = std::move(m_paths.back());
        m_paths.pop_back();
        return true;
    }

    void finished()
    {
        std::lock_guard lock(m_mutex);
        if (--m_pending == 0)
            m_ready.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::string> m_paths;
    int m_pending = 0;
};

// Whether a folder entry is walked into, described as a file, or passed
// over, as the scan decides it (the names are asked only of folders, which
// are few).
enum class FolderFate { walk, file, skip };

FolderFate folderFate(const char *name)
{
    const QString text = QFile::decodeName(name);
    const qsizetype dot = text.lastIndexOf(u'.');
    const QString ext = dot <= 0 || dot == text.size() - 1 ? QString() : text.mid(dot + 1).toLower();
    if (isPackageExtension(ext))
        return isPackageKeptAsFile(ext) ? FolderFate::file : FolderFate::skip;
    return isSkippedFolderName(text) ? FolderFate::skip : FolderFate::walk;
}

// One statx with the scan's fields; false when it fails.
bool describe(int dirFd, const char *name, struct statx &sx)
{
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_ATIME | STATX_BTIME;
    return statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) == 0;
}

// One listing of the attribute names, relative to the folder where the
// kernel can.
void listAttributes(int dirFd, const char *name, const std::string &folder)
{
    char names[512];
    if (syscall(SYS_listxattrat, dirFd, name, 0, names, sizeof names) < 0 && errno == ENOSYS) {
        const std::string path = folder + '/' + name;
        listxattr(path.c_str(), names, sizeof names);
    }
}

// Reads one folder: queues its subfolders, describes its files.
long walkFolder(const std::string &path, std::vector<char> &buffer, FolderQueue &queue)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    long files = 0;
    for (;;) {
        const long read = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (read <= 0)
            break;
        for (long at = 0; at < read;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer.data() + at);
            at += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.')
                continue;
            // Like the scan, a file is described once: before its kind is
            // known only where the listing does not tell it.
            struct statx sx;
            bool described = false;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                if (!describe(fd, name, sx))
                    continue;
                described = true;
                isFolder = S_ISDIR(sx.stx_mode);
            }
            if (isFolder) {
                const FolderFate fate = folderFate(name);
                if (fate == FolderFate::walk)
                    queue.push(path + '/' + name);
                if (fate != FolderFate::file)
                    continue;
            }
            if (!described && !describe(fd, name, sx))
                continue;
            listAttributes(fd, name, path);
            ++files;
        }
    }
    close(fd);
    return files;
}

} // namespace

long bareWalk(const QStringList &roots)
{
    FolderQueue queue;
    for (const QString &root : roots)
        queue.push(QFile::encodeName(root).toStdString());
    std::atomic<long> files{0};
    const auto work = [&] {
        std::vector<char> buffer(256 * 1024);
        std::string path;
        long found = 0;
        while (queue.pop(path)) {
            found += walkFolder(path, buffer, queue);
            queue.finished();
        }
        files += found;
    };
    // As many threads as the scan's workers.
    std::vector<std::thread> threads;
    const int count = std::clamp(usableCoreCount(), 2, 16);
    for (int i = 1; i < count; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    return files;
}
