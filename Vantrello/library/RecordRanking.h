#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/DateCoding.h"

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <limits>
#include <vector>

// Ordering of records by a 64-bit key, largest first, for the library's
// newest-first and largest-first lists. Keys are computed once per record, so
// a sort of the whole library does no date arithmetic inside comparisons.

// A date as an ordering key: milliseconds since the epoch; an invalid date
// orders before every valid one, as QDateTime itself orders them.
inline qint64 dateKey(const QDateTime &date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The key of recencyDate(): the later of the added date (the distant past
// when absent) and the modification date.
inline qint64 recencyKey(const FileItem &item)
{
    static const qint64 distantPastKey = dateKey(distantPast());
    const std::optional<QDateTime> added = item.added();
    return std::max(added ? dateKey(*added) : distantPastKey, dateKey(item.modified()));
}

// When a download arrived: the added date, else the modification date.
inline qint64 downloadKey(const FileItem &item)
{
    const std::optional<QDateTime> added = item.added();
    return dateKey(added ? *added : item.modified());
}

// The records of `items` for which `keep` holds, largest `key` first; records
// with equal keys keep their order in `items` (a stable order). With a
// non-negative `limit`, only the first `limit` of that order, found in
// O(n log limit) without ordering the rest. The records are shared, not copied.
template <typename Keep, typename Key>
QList<FileItem> largestFirst(const QList<FileItem> &items, Keep keep, Key key, qsizetype limit = -1)
{
    struct Ranked
    {
        qint64 key;
        qsizetype position;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (keep(items[i]))
            ranked.push_back({key(items[i]), i});
    }
    // The position breaks ties, which makes this a total order: an unstable
    // (partial) sort then yields exactly the stable order.
    const auto before = [](const Ranked &a, const Ranked &b) {
        return a.key != b.key ? a.key > b.key : a.position < b.position;
    };
    if (limit >= 0 && size_t(limit) < ranked.size()) {
        std::partial_sort(ranked.begin(), ranked.begin() + limit, ranked.end(), before);
        ranked.resize(size_t(limit));
    } else {
        std::sort(ranked.begin(), ranked.end(), before);
    }
    QList<FileItem> result;
    result.reserve(qsizetype(ranked.size()));
    for (const Ranked &entry : ranked)
        result.append(items[entry.position]);
    return result;
}

inline bool everyRecord(const FileItem &)
{
    return true;
}
