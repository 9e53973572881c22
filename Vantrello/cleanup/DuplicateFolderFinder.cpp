#include "Vantrello/cleanup/DuplicateFolderFinder.h"

#include "Vantrello/cleanup/DistinctFiles.h"
#include "Vantrello/cleanup/ExactCopyFinder.h"
#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/platform/FolderTree.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/platform/Sha256.h"
#include "Vantrello/platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace {

// The path with its last component removed: "/a/b" gives "/a", "/a" gives "/".
QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString standardized(const QString &path)
{
    return QDir::cleanPath(path);
}

// File names may hold the listing's own separators: "a|1\nb" of size 1
// next to "c" would otherwise list exactly like "a" of size 1 next to
// "b|1\nc", and two different folders would pass for copies.
QString escapedForListing(const QString &path)
{
    if (!path.contains(QLatin1Char('|')) && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\\')))
        return path;
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('|'), QLatin1String("\\|"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return escaped;
}

struct FolderContents
{
    QList<FolderEntry> entries;
    std::vector<qsizetype> items; // the records of the entries, in input order
    QDateTime modified;
    qint64 total = 0;
    QString signature; // once made; made again only when the entries change
};

QString signatureOf(QList<FolderEntry> &entries, qint64 total)
{
    sortFolderEntries(entries);
    QString listing;
    for (const FolderEntry &entry : entries) {
        if (!listing.isEmpty())
            listing += QLatin1Char('\n');
        listing += escapedForListing(entry.first) + QLatin1Char('|') + QString::number(entry.second);
    }
    // Signatures are compared only within one search, so the hash of the
    // process (seeded per run) serves; the count, total and length make a
    // collision of two different listings even less likely.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(entries.size())
        .arg(total)
        .arg(qlonglong(qHash(listing, QHashSeed::globalSeed())))
        .arg(listing.size());
}

// The sets (two or more) of `folders` with equal listings, among those with
// at least 2 entries and 100,000 bytes; each set and the sets in order of
// first appearance. Fills in each folder's total and signature.
QList<QList<qsizetype>> sameListings(QList<FolderContents> &contents, const std::vector<qsizetype> &folders)
{
    std::map<QString, qsizetype> signatureIndex;
    QList<QList<qsizetype>> sets;
    for (qsizetype f : folders) {
        FolderContents &content = contents[f];
        if (content.entries.size() < 2)
            continue;
        content.total = 0;
        for (const FolderEntry &entry : std::as_const(content.entries))
            content.total += entry.second;
        if (content.total < 100000)
            continue;
        if (content.signature.isEmpty())
            content.signature = signatureOf(content.entries, content.total);
        const auto [it, inserted] = signatureIndex.try_emplace(content.signature, sets.size());
        if (inserted)
            sets.append(QList<qsizetype>());
        sets[it->second].append(f);
    }
    sets.removeIf([](const QList<qsizetype> &set) { return set.size() < 2; });
    return sets;
}


// One candidate folder as it is on disk.
struct FolderOnDisk
{
    std::optional<FolderTree> tree; // absent when it could not be listed completely
    QByteArray fingerprint;         // empty when some entry cannot be compared
    QSet<std::pair<quint64, quint64>> files; // device and inode of the folder and of everything below
};

QString pathBelow(const QString &folder, const QByteArray &relative)
{
    return folder + QLatin1Char('/') + QFile::decodeName(relative);
}

// Lists each folder completely and reads the regular files below them by the
// exact-copy finder's passes (each file once, and only where another file of
// the same length is below some candidate folder); then each folder gets a
// digest of its whole tree: every entry's relative path, type and contents
// (the content class of a file, the text of a link).
std::vector<FolderOnDisk> foldersOnDisk(const std::vector<QString> &folders, const ProgressReport &progress)
{
    std::vector<FolderOnDisk> disk(folders.size());
    forEachSlice(folders.size(), 1, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            disk[i].tree = listFolderTree(folders[i]);
    });
    // The listing is a small share of the work next to the reading.
    constexpr double listingShare = 0.05;
    if (progress)
        progress(listingShare);

    std::vector<ContentCandidate> files;
    QHash<std::pair<quint64, quint64>, qsizetype> fileOfInode;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (!disk[i].tree)
            continue;
        for (const TreeEntry &entry : disk[i].tree->entries) {
            if (entry.identity.type != FileIdentity::Type::regular)
                continue;
            const std::pair inode(entry.identity.device, entry.identity.inode);
            if (!fileOfInode.contains(inode)) {
                fileOfInode.insert(inode, qsizetype(files.size()));
                files.push_back({pathBelow(folders[i], entry.path), entry.identity, 0});
            }
        }
    }
    const std::vector<qsizetype> classes = contentClasses(files, [&progress](double fraction) {
        if (progress)
            progress(listingShare + (1 - listingShare) * fraction);
    });

    for (FolderOnDisk &folder : disk) {
        if (!folder.tree)
            continue;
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
    return disk;
}

// Splits each candidate set into the sets of folders that are copies of one
// another on disk: the same fingerprint, and no file shared (a hard link, or
// one folder reached by two paths, is no copy). Sets of two or more, each
// and their members in the candidates' order.
QList<QList<qsizetype>> sameOnDisk(const QList<QList<qsizetype>> &candidates,
                                   const QHash<qsizetype, size_t> &diskOf, const std::vector<FolderOnDisk> &disk)
{
    QList<QList<qsizetype>> confirmed;
    for (const QList<qsizetype> &set : candidates) {
        QList<QList<qsizetype>> alike;
        std::map<QByteArray, qsizetype> alikeOf;
        for (qsizetype f : set) {
            const QByteArray &fingerprint = disk[diskOf.value(f)].fingerprint;
            if (fingerprint.isEmpty())
                continue;
            const auto [it, inserted] = alikeOf.try_emplace(fingerprint, alike.size());
            if (inserted)
                alike.append(QList<qsizetype>());
            alike[it->second].append(f);
        }
        for (QList<qsizetype> rest : std::as_const(alike)) {
            while (rest.size() >= 2) {
                QList<qsizetype> group;
                QList<qsizetype> sharing;
                QSet<std::pair<quint64, quint64>> taken;
                for (qsizetype f : std::as_const(rest)) {
                    const auto &files = disk[diskOf.value(f)].files;
                    if (taken.intersects(files)) {
                        sharing.append(f);
                        continue;
                    }
                    taken.unite(files);
                    group.append(f);
                }
                if (group.size() >= 2)
                    confirmed.append(group);
                rest = sharing;
            }
        }
    }
    return confirmed;
}

} // namespace

QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const QString &home, const ProgressReport &progress)
{
    QSet<QString> stops;
    for (const QString &root : roots)
        stops.insert(standardized(root));

    // Insertion order is kept (a map from folder to its position), so the same
    // input gives the same groups in the same order.
    QHash<QString, qsizetype> folderIndex;
    QList<QString> folderPaths;
    QList<FolderContents> contents;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = items.at(i);
        if (item.category() == FileCategory::apps)
            continue;
        const QString path = standardized(item.path());
        QString folder = parentPath(path);
        if (stops.contains(folder))
            continue;
        while (folder.size() >= 2 && folder != home) {
            auto it = folderIndex.constFind(folder);
            if (it == folderIndex.cend()) {
                it = folderIndex.insert(folder, folderPaths.size());
                folderPaths.append(folder);
                contents.append(FolderContents());
            }
            FolderContents &content = contents[*it];
            content.entries.append({path.mid(folder.size() + 1), item.size()});
            content.items.push_back(i);
            if (!content.modified.isValid() || item.modified() > content.modified)
                content.modified = item.modified();
            folder = parentPath(folder);
            if (stops.contains(folder))
                break;
        }
    }

    std::vector<qsizetype> allFolders(size_t(folderPaths.size()));
    std::iota(allFolders.begin(), allFolders.end(), qsizetype(0));
    const QList<QList<qsizetype>> likely = sameListings(contents, allFolders);
    if (likely.isEmpty()) {
        if (progress)
            progress(1.0);
        return {};
    }

    // Only the folders that look like copies are looked at again, as
    // distinct files: a link is no copy, and a folder reached twice
    // (through a root that links to another, or a bind mount) holds the
    // same files as its first sighting, so it is left with no entries and
    // is never a copy of itself. One statx per file below those folders.
    std::vector<qsizetype> candidateFolders;
    std::vector<bool> wanted(size_t(items.size()), false);
    for (const QList<qsizetype> &set : likely) {
        for (qsizetype f : set) {
            candidateFolders.push_back(f);
            for (qsizetype i : contents.at(f).items)
                wanted[size_t(i)] = true;
        }
    }
    std::sort(candidateFolders.begin(), candidateFolders.end());
    const DistinctFiles distinct = distinctFiles(items, wanted);
    for (qsizetype f : candidateFolders) {
        FolderContents &content = contents[f];
        const QString &folder = folderPaths.at(f);
        if (std::erase_if(content.items, [&](qsizetype i) { return !distinct.takesPart[size_t(i)]; }) == 0)
            continue;
        content.signature.clear();
        content.entries.clear();
        content.modified = QDateTime();
        for (qsizetype i : content.items) {
            const FileItem &item = items.at(i);
            content.entries.append({standardized(item.path()).mid(folder.size() + 1), item.size()});
            if (!content.modified.isValid() || item.modified() > content.modified)
                content.modified = item.modified();
        }
    }
    const QList<QList<qsizetype>> listed = sameListings(contents, candidateFolders);

    // What the library records is not all a folder holds (hidden entries,
    // skipped folders, packages), and equal sizes are not equal contents:
    // a candidate becomes a group only for the folders whose trees on disk
    // agree entry by entry.
    QHash<qsizetype, size_t> diskOf;
    std::vector<QString> diskFolders;
    for (const QList<qsizetype> &set : listed) {
        for (qsizetype f : set) {
            diskOf.insert(f, diskFolders.size());
            diskFolders.push_back(folderPaths.at(f));
        }
    }
    const std::vector<FolderOnDisk> disk = foldersOnDisk(diskFolders, progress);
    const QList<QList<qsizetype>> candidates = sameOnDisk(listed, diskOf, disk);

    QSet<qsizetype> duplicates;
    for (const QList<qsizetype> &group : candidates) {
        for (qsizetype f : group)
            duplicates.insert(f);
    }

    QList<FolderGroup> groups;
    for (const QList<qsizetype> &group : candidates) {
        // A group whose folders all lie in different duplicate folders is a
        // copy of a copy: the outer group already covers it. Siblings that
        // share a parent are a duplication of their own and stay.
        QSet<QString> parents;
        bool allParentsDuplicate = true;
        for (qsizetype f : group) {
            const QString parent = parentPath(folderPaths.at(f));
            parents.insert(parent);
            const auto it = folderIndex.constFind(parent);
            allParentsDuplicate = allParentsDuplicate && it != folderIndex.cend() && duplicates.contains(*it);
        }
        if (allParentsDuplicate && parents.size() == group.size())
            continue;

        FolderGroup result;
        result.id = QUuid::createUuid();
        for (qsizetype f : group) {
            const FolderContents &content = contents.at(f);
            const QString &folder = folderPaths.at(f);
            result.folders.append({folder, content.entries.size(), content.total, content.modified});
            // Everything the folder held when it was compared, itself first.
            const FolderTree &tree = *disk[diskOf.value(f)].tree;
            QList<FoundFile> &files = result.found[folder];
            files.reserve(qsizetype(tree.entries.size()) + 1);
            files.append({folder, tree.folder});
            for (const TreeEntry &entry : tree.entries)
                files.append({pathBelow(folder, entry.path), entry.identity});
        }
        result.keep = suggestedFolderKeeper(result.folders);
        groups.append(std::move(result));
    }
    sortByReclaimableBytes(groups);
    if (progress)
        progress(1.0);
    return groups;
}

QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const ProgressReport &progress)
{
    return findDuplicateFolders(items, roots, homePath(), progress);
}
