#pragma once

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/RecordIndex.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// One row of the snapshot's statistics. Identity: its category.
struct CategoryStat
{
    FileCategory category = FileCategory::other;
    qsizetype count = 0; // number of records
    qint64 size = 0;     // summed bytes

    friend bool operator==(const CategoryStat &, const CategoryStat &) = default;
};

// A named list of records: a download source or a Finder tag with its files.
// Identity: its name. Equal when the names are equal and the records are equal
// element by element (record equality).
struct SourceGroup
{
    QString name;
    QList<FileItem> items;

    friend bool operator==(const SourceGroup &, const SourceGroup &) = default;
};

size_t qHash(const SourceGroup &group, size_t seed = 0);

// The records of each category, indexed by the category's position; an empty
// list stands for a category without records.
using CategoryLists = std::array<QList<FileItem>, 8>;

// A dictionary from a name (source or tag) to its records.
using NamedRecords = QHash<QString, QList<FileItem>>;

// The immutable state of the library: every record of one scan with the lists,
// groups and totals the pages show, all derived once when the snapshot is made.
// A plain value, made on any thread and only read afterwards; copies share the
// records (implicit sharing) and are cheap.
//
// Memory: besides `items`, only `byCategory` and `index` hold every record;
// the other lists hold a subset or are capped.
class LibrarySnapshot
{
public:
    // The empty snapshot (the library before its first scan): no records and
    // no statistics rows at all.
    LibrarySnapshot() = default;
    static LibrarySnapshot empty() { return {}; }

    // The snapshot of a list of records; the only way to a non-empty one. Pure
    // and O(n log n) in the number of records. Even an empty list gives eight
    // statistics rows.
    static LibrarySnapshot fromItems(QList<FileItem> items);
    // The snapshot of a rescan's records that shares with `previous` every
    // record identical to previous's record of the same path (the fresh
    // copies are freed here). The library then stays where it lies in memory
    // rescan after rescan, instead of being made anew in the gaps of the last
    // one, which would scatter it over ever more pages. Linear in the number
    // of records on top of fromItems.
    static LibrarySnapshot fromRescan(QList<FileItem> items, const LibrarySnapshot &previous);

    // Every record, in the order the scan found them.
    const QList<FileItem> &items() const { return m_items; }
    // The records of a category in the order of items(); empty when none.
    const QList<FileItem> &byCategory(FileCategory category) const
    {
        return m_byCategory[size_t(category)];
    }
    // The record of each path; of records sharing a path, the first in items().
    const RecordIndex &index() const { return m_index; }
    // At most 300 records that are not applications, newest first by recency.
    const QList<FileItem> &recents() const { return m_recents; }
    // At most 200 records in the Downloads folder, newest first by date added
    // (the modification date when there is none).
    const QList<FileItem> &recentDownloads() const { return m_recentDownloads; }
    // Every screenshot, newest first by creation date.
    const QList<FileItem> &screenshots() const { return m_screenshots; }
    // Every record of at least 250,000,000 bytes, largest first.
    const QList<FileItem> &largeFiles() const { return m_largeFiles; }
    // One group per source name, most records first (equal counts in no
    // defined order); records newest first by date added.
    const QList<SourceGroup> &sourceGroups() const { return m_sourceGroups; }
    // One group per Finder tag, in tag order; records newest first by recency.
    const QList<SourceGroup> &tagGroups() const { return m_tagGroups; }
    // One row per category in declared order, except in the empty snapshot.
    const QList<CategoryStat> &stats() const { return m_stats; }
    qint64 totalSize() const { return m_totalSize; }

    // Records by category, each list in input order.
    static CategoryLists groupByCategory(const QList<FileItem> &items);
    // Records that have a source name, by that name, each list in input order.
    static NamedRecords groupBySource(const QList<FileItem> &items);
    // One group per entry, its records ordered by `sort`, the groups in the
    // dictionary's iteration order.
    static QList<SourceGroup> makeGroups(NamedRecords dictionary,
                                         const std::function<void(QList<FileItem> &)> &sort);
    // Whether group a comes before group b in tag order: the colour tags
    // "Red" … "Gray" first in that order, then every other name in Finder order.
    static bool tagOrder(const SourceGroup &a, const SourceGroup &b);

private:
    QList<FileItem> m_items;
    CategoryLists m_byCategory;
    RecordIndex m_index;
    QList<FileItem> m_recents;
    QList<FileItem> m_recentDownloads;
    QList<FileItem> m_screenshots;
    QList<FileItem> m_largeFiles;
    QList<SourceGroup> m_sourceGroups;
    QList<SourceGroup> m_tagGroups;
    QList<CategoryStat> m_stats;
    qint64 m_totalSize = 0;
};

// Newest first by date added (the modification date when absent); stable.
void sortByDownloadDate(QList<FileItem> &items);
