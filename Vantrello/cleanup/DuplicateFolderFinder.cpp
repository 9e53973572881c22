#include "Vantrello/cleanup/DuplicateFolderFinder.h"

#include "Vantrello/cleanup/DistinctFiles.h"
#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/platform/UserFolders.h"

#include <QDir>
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

} // namespace

QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const QString &home)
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
    if (likely.isEmpty())
        return {};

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
    const QList<QList<qsizetype>> candidates = sameListings(contents, candidateFolders);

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
            QList<FoundFile> &files = result.found[folder];
            for (qsizetype i : content.items)
                files.append({items.at(i).path(), distinct.identities[size_t(i)]});
        }
        result.keep = suggestedFolderKeeper(result.folders);
        groups.append(std::move(result));
    }
    sortByReclaimableBytes(groups);
    return groups;
}

QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots)
{
    return findDuplicateFolders(items, roots, homePath());
}
