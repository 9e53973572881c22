/*
 * Writes a test's entries to an archive file with libarchive, in the order given and with names
 * and link targets passed on unchecked. The format is chosen first, then the file is opened, then
 * each entry goes out as a header followed by its bytes, if it is a file that has some. Any step
 * that fails ends the writing with false, and what was written so far stays on disk.
 */
#include "support/ArchiveMaker.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

bool writeTestArchive(const QString &path, ArchiveFormat format, const QList<ArchiveEntry> &entries)
{
    // Frees the writer on every return, the early ones included.
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive *a = writer.get();
    switch (format) {
    case ArchiveFormat::zip:
        archive_write_set_format_zip(a);
        break;
    case ArchiveFormat::tar:
        archive_write_set_format_pax_restricted(a);
        break;
    case ArchiveFormat::tarGz:
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
        break;
    case ArchiveFormat::sevenZip:
        archive_write_set_format_7zip(a);
        break;
    }
    // Format and filter have to be set before the archive is opened.
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const ArchiveEntry &e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry *x = entry.get();
        archive_entry_set_pathname(x, e.name.constData());
        archive_entry_set_perm(x, 0644);
        // A fixed time, so the entries don't depend on when the test runs.
        archive_entry_set_mtime(x, 1'700'000'000, 0);
        switch (e.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(x, AE_IFREG);
            // The size must be known before the header is written; libarchive takes no more data
            // than it declares.
            archive_entry_set_size(x, e.bytes.size());
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(x, AE_IFDIR);
            archive_entry_set_perm(x, 0755);
            break;
        case ArchiveEntry::Kind::symlink:
            archive_entry_set_filetype(x, AE_IFLNK);
            archive_entry_set_symlink(x, e.target.constData());
            break;
        case ArchiveEntry::Kind::hardlink:
            archive_entry_set_filetype(x, AE_IFREG);
            // A hard link is a regular file entry that names its target and carries no data of its
            // own.
            archive_entry_set_hardlink(x, e.target.constData());
            archive_entry_set_size(x, 0);
            break;
        }
        // libarchive's failure codes lie below ARCHIVE_WARN, so an entry written with a mere
        // warning is accepted.
        if (archive_write_header(a, x) < ARCHIVE_WARN)
            return false;
        if (e.kind == ArchiveEntry::Kind::file && !e.bytes.isEmpty()
            && archive_write_data(a, e.bytes.constData(), size_t(e.bytes.size())) != e.bytes.size())
            return false;
    }
    // Closing writes what is still due, such as a zip's central directory, so its result counts;
    // the deleter would drop it.
    return archive_write_close(a) == ARCHIVE_OK;
}
