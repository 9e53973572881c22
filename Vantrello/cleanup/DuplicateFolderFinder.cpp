#include "Vantrello/cleanup/DuplicateFolderFinder.h"

#include "Vantrello/cleanup/DistinctFiles.h"
#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/platform/UserFolders.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <map>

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
    std::vector<qsizetype> items; // the records of the entries (not in entry order)
    QDateTime modified;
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
    // A folder reached twice (through a root that links to another, or a
    // bind mount) holds the same files as its first sighting, so it gets no
    // entries and is never a duplicate of itself.
    const DistinctFiles distinct =
        distinctFiles(items, [](const FileItem &item) { return item.category() != FileCategory::apps; });
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!distinct.takesPart[size_t(i)])
            continue;
        const FileItem &item = items.at(i);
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

    std::map<QString, qsizetype> signatureIndex;
    QList<QStringList> candidates;
    QList<qint64> totals(folderPaths.size(), 0);
    for (qsizetype f = 0; f < folderPaths.size(); ++f) {
        QList<FolderEntry> &entries = contents[f].entries;
        if (entries.size() < 2)
            continue;
        qint64 total = 0;
        for (const FolderEntry &entry : entries)
            total += entry.second;
        totals[f] = total;
        if (total < 100000)
            continue;
        const auto [it, inserted] = signatureIndex.try_emplace(signatureOf(entries, total), candidates.size());
        if (inserted)
            candidates.append(QStringList());
        candidates[it->second].append(folderPaths.at(f));
    }
    candidates.removeIf([](const QStringList &group) { return group.size() < 2; });

    QSet<QString> duplicates;
    for (const QStringList &group : std::as_const(candidates)) {
        for (const QString &folder : group)
            duplicates.insert(folder);
    }

    QList<FolderGroup> groups;
    for (const QStringList &group : std::as_const(candidates)) {
        // A group whose folders all lie in different duplicate folders is a
        // copy of a copy: the outer group already covers it. Siblings that
        // share a parent are a duplication of their own and stay.
        QSet<QString> parents;
        bool allParentsDuplicate = true;
        for (const QString &folder : group) {
            const QString parent = parentPath(folder);
            parents.insert(parent);
            allParentsDuplicate = allParentsDuplicate && duplicates.contains(parent);
        }
        if (allParentsDuplicate && parents.size() == group.size())
            continue;

        FolderGroup result;
        result.id = QUuid::createUuid();
        for (const QString &folder : group) {
            const qsizetype f = folderIndex.value(folder);
            result.folders.append({folder, contents.at(f).entries.size(), totals.at(f), contents.at(f).modified});
            QList<FoundFile> &files = result.found[folder];
            for (qsizetype i : contents.at(f).items)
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
