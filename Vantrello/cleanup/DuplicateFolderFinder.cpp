#include "Vantrello/cleanup/DuplicateFolderFinder.h"

#include "Vantrello/cleanup/DistinctFiles.h"
#include "Vantrello/cleanup/FoldersOnDisk.h"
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

// What the library records below one folder, at any depth.
struct FolderContents
{
    QList<FolderEntry> entries;
    std::vector<qsizetype> items; // the records of the entries, in input order
    QDateTime modified;
    qint64 total = 0;
    QString signature; // once made; made again only when the entries change
};

// Every folder above a library file, up to its root, the home folder or "/",
// with what the library records below it. Folders keep the order they were
// first met in, so the same input gives the same groups in the same order.
struct FolderTable
{
    QHash<QString, qsizetype> index; // folder path to its position
    QList<QString> paths;
    QList<FolderContents> contents;

    // The folder's position; a folder met for the first time is added.
    qsizetype positionOf(const QString &folder)
    {
        auto it = index.constFind(folder);
        if (it == index.cend()) {
            it = index.insert(folder, paths.size());
            paths.append(folder);
            contents.append(FolderContents());
        }
        return *it;
    }
};

// The standardized paths of the roots, where the climb from a file stops.
QSet<QString> stopSet(const QStringList &roots)
{
    QSet<QString> stops;
    for (const QString &root : roots)
        stops.insert(standardized(root));
    return stops;
}

// Records the file at `path` (standardized) in the contents of `folder`, one
// of the folders above it.
void addEntry(FolderContents &content, const QString &folder, const QString &path, const FileItem &item)
{
    content.entries.append({path.mid(folder.size() + 1), item.size()});
    if (!content.modified.isValid() || item.modified() > content.modified)
        content.modified = item.modified();
}

// Adds record `i` to every folder it lies below, climbing from its own folder
// up to, not including, its root, the home folder or "/": files lying
// directly in a root belong to no folder.
void addToFolders(FolderTable &table, qsizetype i, const FileItem &item, const QSet<QString> &stops,
                  const QString &home)
{
    const QString path = standardized(item.path());
    QString folder = parentPath(path);
    if (stops.contains(folder))
        return;
    while (folder.size() >= 2 && folder != home) {
        FolderContents &content = table.contents[table.positionOf(folder)];
        addEntry(content, folder, path, item);
        content.items.push_back(i);
        folder = parentPath(folder);
        if (stops.contains(folder))
            break;
    }
}

// The folder table of the library's records; applications are no files of a
// folder.
FolderTable folderTable(const QList<FileItem> &items, const QStringList &roots, const QString &home)
{
    const QSet<QString> stops = stopSet(roots);
    FolderTable table;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).category() != FileCategory::apps)
            addToFolders(table, i, items.at(i), stops, home);
    }
    return table;
}

// The positions of every folder of the table, in order.
std::vector<qsizetype> everyFolder(const FolderTable &table)
{
    std::vector<qsizetype> folders(size_t(table.paths.size()));
    std::iota(folders.begin(), folders.end(), qsizetype(0));
    return folders;
}

// A short stand-in for the folder's listing (the entries sorted, each as its
// relative path and size): equal for equal listings, so that folders are
// grouped by a string of a few dozen characters however many files they hold.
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

// Leaves out of the folder's contents the records that are no distinct file;
// a folder that loses none keeps its listing and signature.
void keepDistinctFiles(FolderContents &content, const QString &folder, const QList<FileItem> &items,
                       const DistinctFiles &distinct)
{
    if (std::erase_if(content.items, [&](qsizetype i) { return !distinct.takesPart[size_t(i)]; }) == 0)
        return;
    content.signature.clear();
    content.entries.clear();
    content.modified = QDateTime();
    for (qsizetype i : content.items) {
        const FileItem &item = items.at(i);
        addEntry(content, folder, standardized(item.path()), item);
    }
}

// Only the folders that look like copies are looked at again, as distinct
// files: a link is no copy, and a folder reached twice (through a root that
// links to another, or a bind mount) holds the same files as its first
// sighting, so it is left with no entries and is never a copy of itself. One
// statx per file below those folders. Returns those folders in table order.
std::vector<qsizetype> relistedAsDistinctFiles(const QList<FileItem> &items, FolderTable &table,
                                               const QList<QList<qsizetype>> &likely)
{
    std::vector<qsizetype> candidateFolders;
    std::vector<bool> wanted(size_t(items.size()), false);
    for (const QList<qsizetype> &set : likely) {
        for (qsizetype f : set) {
            candidateFolders.push_back(f);
            for (qsizetype i : table.contents.at(f).items)
                wanted[size_t(i)] = true;
        }
    }
    std::sort(candidateFolders.begin(), candidateFolders.end());
    const DistinctFiles distinct = distinctFiles(items, wanted);
    for (qsizetype f : candidateFolders)
        keepDistinctFiles(table.contents[f], table.paths.at(f), items, distinct);
    return candidateFolders;
}

// The folders of the candidate sets as they are on disk, by their position in
// the folder table.
struct CandidatesOnDisk
{
    QHash<qsizetype, size_t> slot; // position in the folder table to place in `folders`
    std::vector<FolderOnDisk> folders;

    const FolderOnDisk &of(qsizetype f) const { return folders[slot.value(f)]; }
};

// Lists and reads the folders of the candidate sets on disk.
CandidatesOnDisk lookOnDisk(const QList<QList<qsizetype>> &sets, const FolderTable &table,
                            const ProgressReport &progress)
{
    CandidatesOnDisk onDisk;
    std::vector<QString> paths;
    for (const QList<qsizetype> &set : sets) {
        for (qsizetype f : set) {
            onDisk.slot.insert(f, paths.size());
            paths.push_back(table.paths.at(f));
        }
    }
    onDisk.folders = foldersOnDisk(paths, progress);
    return onDisk;
}

// The folders of one candidate set by fingerprint, each list and its members
// in the set's order; folders that cannot be compared are left out.
QList<QList<qsizetype>> byFingerprint(const QList<qsizetype> &set, const CandidatesOnDisk &onDisk)
{
    QList<QList<qsizetype>> alike;
    std::map<QByteArray, qsizetype> alikeOf;
    for (qsizetype f : set) {
        const QByteArray &fingerprint = onDisk.of(f).fingerprint;
        if (fingerprint.isEmpty())
            continue;
        const auto [it, inserted] = alikeOf.try_emplace(fingerprint, alike.size());
        if (inserted)
            alike.append(QList<qsizetype>());
        alike[it->second].append(f);
    }
    return alike;
}

// Splits folders of one fingerprint into groups that share no file (a hard
// link, or one folder reached by two paths, is no copy): each round takes
// every folder that shares nothing with those taken before it, and the rest
// try again among themselves. Appends the groups of two or more.
void appendSharingNoFile(QList<qsizetype> rest, const CandidatesOnDisk &onDisk, QList<QList<qsizetype>> &confirmed)
{
    while (rest.size() >= 2) {
        QList<qsizetype> group;
        QList<qsizetype> sharing;
        QSet<std::pair<quint64, quint64>> taken;
        for (qsizetype f : std::as_const(rest)) {
            const auto &files = onDisk.of(f).files;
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

// Splits each candidate set into the sets of folders that are copies of one
// another on disk: the same fingerprint, and no file shared. Sets of two or
// more, each and their members in the candidates' order.
QList<QList<qsizetype>> sameOnDisk(const QList<QList<qsizetype>> &candidates, const CandidatesOnDisk &onDisk)
{
    QList<QList<qsizetype>> confirmed;
    for (const QList<qsizetype> &set : candidates) {
        for (const QList<qsizetype> &alike : byFingerprint(set, onDisk))
            appendSharingNoFile(alike, onDisk, confirmed);
    }
    return confirmed;
}

QSet<qsizetype> everyMember(const QList<QList<qsizetype>> &groups)
{
    QSet<qsizetype> members;
    for (const QList<qsizetype> &group : groups) {
        for (qsizetype f : group)
            members.insert(f);
    }
    return members;
}

// Whether the group is a copy of a copy: its folders all lie in different
// duplicate folders, so the outer group already covers it. Siblings that
// share a parent are a duplication of their own and stay.
bool insideOuterCopies(const QList<qsizetype> &group, const FolderTable &table, const QSet<qsizetype> &duplicates)
{
    QSet<QString> parents;
    bool allParentsDuplicate = true;
    for (qsizetype f : group) {
        const QString parent = parentPath(table.paths.at(f));
        parents.insert(parent);
        const auto it = table.index.constFind(parent);
        allParentsDuplicate = allParentsDuplicate && it != table.index.cend() && duplicates.contains(*it);
    }
    return allParentsDuplicate && parents.size() == group.size();
}

// The group as it is shown: each folder's summary from the library's records
// and everything it held when it was compared, itself first; and the
// suggested keeper.
FolderGroup folderGroupOf(const QList<qsizetype> &group, const FolderTable &table, const CandidatesOnDisk &onDisk)
{
    FolderGroup result;
    result.id = QUuid::createUuid();
    for (qsizetype f : group) {
        const FolderContents &content = table.contents.at(f);
        const QString &folder = table.paths.at(f);
        result.folders.append({folder, content.entries.size(), content.total, content.modified});
        const FolderTree &tree = *onDisk.of(f).tree;
        QList<FoundFile> &files = result.found[folder];
        files.reserve(qsizetype(tree.entries.size()) + 1);
        files.append({folder, tree.folder});
        for (const TreeEntry &entry : tree.entries)
            files.append({pathBelow(folder, entry.path), entry.identity});
    }
    result.keep = suggestedFolderKeeper(result.folders);
    return result;
}

} // namespace

QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const QString &home, const ProgressReport &progress)
{
    FolderTable table = folderTable(items, roots, home);
    const QList<QList<qsizetype>> likely = sameListings(table.contents, everyFolder(table));
    if (likely.isEmpty()) {
        if (progress)
            progress(1.0);
        return {};
    }
    const std::vector<qsizetype> candidateFolders = relistedAsDistinctFiles(items, table, likely);
    const QList<QList<qsizetype>> listed = sameListings(table.contents, candidateFolders);

    // What the library records is not all a folder holds (hidden entries,
    // skipped folders, packages), and equal sizes are not equal contents:
    // a candidate becomes a group only for the folders whose trees on disk
    // agree entry by entry.
    const CandidatesOnDisk onDisk = lookOnDisk(listed, table, progress);
    const QList<QList<qsizetype>> copies = sameOnDisk(listed, onDisk);

    const QSet<qsizetype> duplicates = everyMember(copies);
    QList<FolderGroup> groups;
    for (const QList<qsizetype> &group : copies) {
        if (!insideOuterCopies(group, table, duplicates))
            groups.append(folderGroupOf(group, table, onDisk));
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
