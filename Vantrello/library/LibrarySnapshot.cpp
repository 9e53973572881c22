/*
 * Derives every list, group and total of a snapshot from one list of records. fromItems does the
 * work in a single pass of steps: it splits the records by category, indexes them by path, ranks
 * the selections with largestFirst, and groups by source and tag through makeGroups. The
 * statistics are summed from the category lists, so those must be filled first. fromRescan only
 * replaces fresh records by identical ones of the previous snapshot and then hands the list to
 * fromItems.
 */
#include "Vantrello/library/LibrarySnapshot.h"

#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/platform/FinderOrder.h"

#include <algorithm>

namespace {

constexpr qsizetype recentsLimit = 300;
constexpr qsizetype recentDownloadsLimit = 200;
constexpr qint64 largeFileSize = 250'000'000;

// The colour tags come first in this order; matched exactly, so "red" is an
// ordinary name.
int tagRank(const QString &name)
{
    static const QStringList colours = {
        QStringLiteral("Red"),  QStringLiteral("Orange"), QStringLiteral("Yellow"),
        QStringLiteral("Green"), QStringLiteral("Blue"),  QStringLiteral("Purple"),
        QStringLiteral("Gray"),
    };
    // indexOf gives 0 to 6 for a colour and -1 for anything else. 99 lies behind every colour, so
    // all other names tie here and tagOrder has to separate them by name.
    const qsizetype rank = colours.indexOf(name);
    return rank >= 0 ? int(rank) : 99;
}

// A record is appended once for each tag it lists, so one tagged "Red" and "Work" is in both
// groups, and an untagged record is in none.
NamedRecords groupByTag(const QList<FileItem> &items)
{
    NamedRecords groups;
    for (const FileItem &item : items) {
        for (const QString &tag : item.tags())
            groups[tag].append(item);
    }
    return groups;
}

} // namespace

size_t qHash(const SourceGroup &group, size_t seed)
{
    // Takes in the same parts that operator== compares, name and records in order, so equal groups
    // hash equally.
    return qHashRange(group.items.cbegin(), group.items.cend(), qHash(group.name, seed));
}

void sortByDownloadDate(QList<FileItem> &items)
{
    items = largestFirst(items, everyRecord, downloadKey);
}

LibrarySnapshot LibrarySnapshot::fromItems(QList<FileItem> items)
{
    LibrarySnapshot snapshot;
    snapshot.m_byCategory = groupByCategory(items);

    snapshot.m_index = RecordIndex(items);

    snapshot.m_recents = largestFirst(
        items, [](const FileItem &item) { return item.category() != FileCategory::apps; },
        recencyKey, recentsLimit);
    snapshot.m_recentDownloads = largestFirst(
        items, [](const FileItem &item) { return item.isInDownloads(); }, downloadKey,
        recentDownloadsLimit);
    snapshot.m_screenshots = largestFirst(
        items, [](const FileItem &item) { return item.isScreenshot(); },
        [](const FileItem &item) { return dateKey(item.created()); });
    snapshot.m_largeFiles = largestFirst(
        items, [](const FileItem &item) { return item.size() >= largeFileSize; },
        [](const FileItem &item) { return item.size(); });

    snapshot.m_sourceGroups = makeGroups(groupBySource(items), sortByDownloadDate);
    std::stable_sort(snapshot.m_sourceGroups.begin(), snapshot.m_sourceGroups.end(),
                     [](const SourceGroup &a, const SourceGroup &b) {
                         return a.items.size() > b.items.size();
                     });

    snapshot.m_tagGroups = makeGroups(groupByTag(items), sortByRecency);
    std::stable_sort(snapshot.m_tagGroups.begin(), snapshot.m_tagGroups.end(), tagOrder);

    snapshot.m_stats.reserve(allFileCategories().size());
    for (FileCategory category : allFileCategories()) {
        // A category without records still gets its row, with count 0 and size 0.
        CategoryStat stat{category, snapshot.byCategory(category).size(), 0};
        for (const FileItem &item : snapshot.byCategory(category))
            stat.size += item.size();
        snapshot.m_totalSize += stat.size;
        snapshot.m_stats.append(stat);
    }

    snapshot.m_items = std::move(items);
    return snapshot;
}

LibrarySnapshot LibrarySnapshot::fromRescan(QList<FileItem> items, const LibrarySnapshot &previous)
{
    // A rescan lists the records in the order of the last scan, except where
    // files came or went: each record is looked for first right after the
    // last one found, and by its path elsewhere. The index holds the
    // positions of previous's own list.
    const QList<FileItem> &before = previous.items();
    qsizetype next = 0;
    for (FileItem &item : items) {
        // With A, B, C, D before and A, C, D now: A is found at 0, so next is 1; B is not C, so
        // the index gives 2 and next is 3; D then matches directly without a look-up.
        const qsizetype at = next < before.size() && before[next].path() == item.path()
                                 ? next
                                 : previous.index().position(item.path());
        // A new file leaves next where it is, so the record after it can still match directly.
        if (at < 0)
            continue;
        next = at + 1;
        // The same path is not enough: a file that changed keeps its fresh record.
        if (before[at].isIdenticalTo(item))
            item = before[at];
    }
    return fromItems(std::move(items));
}

CategoryLists LibrarySnapshot::groupByCategory(const QList<FileItem> &items)
{
    // Counting first sizes every list exactly: these lists hold the whole
    // library, so growth slack would cost as much as a further copy.
    std::array<qsizetype, 8> counts{};
    // The category's numeric value is the index into both arrays, so it must lie between 0 and 7.
    for (const FileItem &item : items)
        ++counts[size_t(item.category())];
    CategoryLists lists;
    for (size_t i = 0; i < lists.size(); ++i)
        lists[i].reserve(counts[i]);
    for (const FileItem &item : items)
        lists[size_t(item.category())].append(item);
    return lists;
}

NamedRecords LibrarySnapshot::groupBySource(const QList<FileItem> &items)
{
    NamedRecords groups;
    for (const FileItem &item : items) {
        if (const std::optional<QString> name = item.sourceName())
            groups[*name].append(item);
    }
    return groups;
}

QList<SourceGroup> LibrarySnapshot::makeGroups(NamedRecords dictionary,
                                               const std::function<void(QList<FileItem> &)> &sort)
{
    QList<SourceGroup> groups;
    groups.reserve(dictionary.size());
    for (auto entry = dictionary.begin(); entry != dictionary.end(); ++entry) {
        // The dictionary is taken by value and used up: each list is moved out, sorted and moved
        // on.
        QList<FileItem> records = std::move(entry.value());
        sort(records);
        groups.append(SourceGroup{entry.key(), std::move(records)});
    }
    return groups;
}

bool LibrarySnapshot::tagOrder(const SourceGroup &a, const SourceGroup &b)
{
    const int rankA = tagRank(a.name);
    const int rankB = tagRank(b.name);
    if (rankA != rankB)
        return rankA < rankB;
    // Equal ranks below 99 mean the same colour, which must give false: a sort needs an order in
    // which nothing comes before itself.
    return rankA == 99 && finderCompare(a.name, b.name) < 0;
}
