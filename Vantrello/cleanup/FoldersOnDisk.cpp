#include "Vantrello/cleanup/FoldersOnDisk.h"

#include "Vantrello/cleanup/ExactCopyFinder.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/platform/Sha256.h"

#include <QFile>
#include <QHash>

namespace {

// Every folder's tree, listed completely, several folders at a time.
std::vector<FolderOnDisk> listedTrees(const std::vector<QString> &folders)
{
    std::vector<FolderOnDisk> disk(folders.size());
    forEachSlice(folders.size(), 1, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            disk[i].tree = listFolderTree(folders[i]);
    });
    return disk;
}

// The regular files to read: each file below the listed folders once, however
// many paths reach it, with its position by device and inode.
struct FilesToRead
{
    std::vector<ContentCandidate> files;
    QHash<std::pair<quint64, quint64>, qsizetype> fileOfInode;
};

FilesToRead filesBelow(const std::vector<QString> &folders, const std::vector<FolderOnDisk> &disk)
{
    FilesToRead read;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (!disk[i].tree)
            continue;
        for (const TreeEntry &entry : disk[i].tree->entries) {
            if (entry.identity.type != FileIdentity::Type::regular)
                continue;
            const std::pair inode(entry.identity.device, entry.identity.inode);
            if (!read.fileOfInode.contains(inode)) {
                read.fileOfInode.insert(inode, qsizetype(read.files.size()));
                read.files.push_back({pathBelow(folders[i], entry.path), entry.identity, 0});
            }
        }
    }
    return read;
}

// Fills in a listed folder's fingerprint, from the content classes of the
// files read, and every file it holds, itself included.
void fingerprint(FolderOnDisk &folder, const std::vector<qsizetype> &classes,
                 const QHash<std::pair<quint64, quint64>, qsizetype> &fileOfInode)
{
    folder.files.insert({folder.tree->folder.device, folder.tree->folder.inode});
    Sha256 digest;
    bool comparable = true;
    for (const TreeEntry &entry : folder.tree->entries) {
        const FileIdentity &identity = entry.identity;
        folder.files.insert({identity.device, identity.inode});
        // Paths and link texts hold no NUL byte, so the fields cannot run
        // into one another.
        QByteArray line = entry.path + '\0';
        switch (identity.type) {
        case FileIdentity::Type::regular: {
            const qsizetype content = classes[size_t(fileOfInode.value({identity.device, identity.inode}))];
            comparable = comparable && content >= 0;
            line += 'f' + QByteArray::number(content);
            break;
        }
        case FileIdentity::Type::symlink:
            line += 'l' + entry.linkTarget;
            break;
        case FileIdentity::Type::directory:
            line += 'd';
            break;
        case FileIdentity::Type::other:
            // A device, socket or pipe has no contents to compare.
            comparable = false;
            break;
        }
        digest.add(line + '\0');
    }
    if (comparable)
        folder.fingerprint = digest.finish();
}

} // namespace

std::vector<FolderOnDisk> foldersOnDisk(const std::vector<QString> &folders, const ProgressReport &progress)
{
    std::vector<FolderOnDisk> disk = listedTrees(folders);
    // The listing is a small share of the work next to the reading.
    constexpr double listingShare = 0.05;
    if (progress)
        progress(listingShare);

    FilesToRead read = filesBelow(folders, disk);
    const std::vector<qsizetype> classes = contentClasses(read.files, [&progress](double fraction) {
        if (progress)
            progress(listingShare + (1 - listingShare) * fraction);
    });
    for (FolderOnDisk &folder : disk) {
        if (folder.tree)
            fingerprint(folder, classes, read.fileOfInode);
    }
    return disk;
}

QString pathBelow(const QString &folder, const QByteArray &relative)
{
    return folder + QLatin1Char('/') + QFile::decodeName(relative);
}
