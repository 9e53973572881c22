#include "Vantrello/platform/ZipWriter.h"

#include "Vantrello/platform/QuietFile.h" // readFully

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

class Packer
{
public:
    Packer(archive *zip, const QByteArray &skipPath)
        : m_zip(zip)
        , m_skipPath(skipPath)
    {
    }

    // `name` is the entry name as bytes of the file system's names, `path`
    // the path on disk.
    bool pack(const QByteArray &path, const QByteArray &name)
    {
        if (path == m_skipPath)
            return true;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return readFailed(errno);
        Entry entry(archive_entry_new(), archive_entry_free);
        setName(entry.get(), name);
        archive_entry_copy_stat(entry.get(), &st);
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(qsizetype(st.st_size) + 1, '\0');
            const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
            if (n < 0)
                return readFailed(errno);
            target.truncate(n);
            archive_entry_set_size(entry.get(), 0);
            archive_entry_copy_symlink(entry.get(), target.constData());
            return archive_write_header(m_zip, entry.get()) == ARCHIVE_OK;
        }
        if (S_ISDIR(st.st_mode))
            return packFolder(path, name, entry.get());
        if (S_ISREG(st.st_mode))
            return packFile(path, entry.get());
        return true; // not something an archive carries
    }

    // The errno of the read that stopped packing; 0 when writing stopped it.
    int readError() const { return m_readError; }

    // A folder entry that stands for no folder on disk.
    bool folderEntry(const QByteArray &name)
    {
        Entry entry(archive_entry_new(), archive_entry_free);
        setName(entry.get(), name);
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
        archive_entry_set_mtime(entry.get(), ::time(nullptr), 0);
        return archive_write_header(m_zip, entry.get()) == ARCHIVE_OK;
    }

private:
    static void setName(archive_entry *entry, const QByteArray &name)
    {
        // Names that are valid UTF-8 are marked as such; other bytes go in
        // unchanged, as the file system has them.
        const QString decoded = QString::fromUtf8(name);
        if (decoded.toUtf8() == name)
            archive_entry_update_pathname_utf8(entry, name.constData());
        else
            archive_entry_copy_pathname(entry, name.constData());
    }

    bool packFolder(const QByteArray &path, const QByteArray &name, archive_entry *entry)
    {
        archive_entry_set_size(entry, 0);
        if (archive_write_header(m_zip, entry) != ARCHIVE_OK)
            return false;
        DIR *dir = ::opendir(path.constData());
        if (!dir)
            return readFailed(errno);
        std::vector<QByteArray> children;
        while (const dirent *child = ::readdir(dir)) {
            const QByteArray childName(child->d_name);
            if (childName != "." && childName != "..")
                children.push_back(childName);
        }
        ::closedir(dir);
        std::sort(children.begin(), children.end());
        for (const QByteArray &child : children) {
            if (!pack(path + '/' + child, name + '/' + child))
                return false;
        }
        return true;
    }

    bool packFile(const QByteArray &path, archive_entry *entry)
    {
        // A link swapped in meanwhile is not followed, and the read is
        // non-blocking so that a FIFO swapped in cannot hang the action.
        int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOATIME);
        if (fd < 0 && errno == EPERM)
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return readFailed(errno);
        struct stat st;
        // Something other than a file swapped in meanwhile: the file is gone.
        const int statError = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : ENOENT;
        if (statError != 0) {
            ::close(fd);
            return readFailed(statError);
        }
        archive_entry_set_size(entry, st.st_size);
        bool ok = archive_write_header(m_zip, entry) == ARCHIVE_OK;
        std::vector<char> buffer(1 << 16);
        qint64 remaining = st.st_size;
        while (ok && remaining > 0) {
            const qint64 n = readFully(fd, buffer.data(), qMin<qint64>(qint64(buffer.size()), remaining));
            // A file that shrank while it was packed cannot fill its entry.
            if (n <= 0)
                ok = readFailed(n < 0 ? errno : EIO);
            else if (archive_write_data(m_zip, buffer.data(), size_t(n)) != n)
                ok = false;
            remaining -= n;
        }
        ::close(fd);
        return ok;
    }

    bool readFailed(int error)
    {
        m_readError = error ? error : EIO;
        return false;
    }

    archive *m_zip;
    QByteArray m_skipPath;
    int m_readError = 0;
};

} // namespace

ZipOutcome writeZipArchive(int fd, const QList<ZipRoot> &roots, const QString &skipPath)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    // No padding after the last entry: the file ends where the zip ends.
    archive_write_set_bytes_in_last_block(zip.get(), 1);
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK
        || archive_write_open_fd(zip.get(), fd) != ARCHIVE_OK)
        return {};
    Packer packer(zip.get(), QFile::encodeName(skipPath));
    for (qsizetype i = 0; i < roots.size(); ++i) {
        const ZipRoot &root = roots.at(i);
        if (root.path.isEmpty()) {
            if (!packer.folderEntry(QFile::encodeName(root.entryName)))
                return {};
            continue;
        }
        if (!packer.pack(QFile::encodeName(root.path), QFile::encodeName(root.entryName))) {
            if (packer.readError() == 0)
                return {};
            return {false, i, packer.readError()};
        }
    }
    return {archive_write_close(zip.get()) == ARCHIVE_OK};
}
