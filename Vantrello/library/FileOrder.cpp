#include "Vantrello/library/FileOrder.h"

#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/platform/FinderOrder.h"

#include <algorithm>
#include <numeric>

namespace {

// Comparison by Unicode scalar values of two texts already in one
// normalisation form. UTF-16 order differs from scalar order only where a
// surrogate meets a unit at or above U+E000; moving both ranges fixes that.
int compareScalars(const QString &a, const QString &b)
{
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString plainKey(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// What the kind order compares of a file.
struct KindKey
{
    QString type;
    QString name;
};

KindKey kindKey(const FileItem &item)
{
    return {plainKey(item.typeDescription()), plainKey(item.name())};
}

// The order of SortKey::kind: type description, then name, both in plain
// text order (Unicode scalar values after canonical normalisation).
bool compareByKind(const KindKey &a, const KindKey &b)
{
    const int byType = compareScalars(a.type, b.type);
    if (byType != 0)
        return byType < 0;
    return compareScalars(a.name, b.name) < 0;
}

QDateTime addedOrCreated(const FileItem &item)
{
    return item.added().value_or(item.created());
}

QList<FileItem> sortedByName(const QList<FileItem> &items)
{
    QList<FileItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FileItem &a, const FileItem &b) { return finderCompare(a.name(), b.name()) < 0; });
    return sorted;
}

QList<FileItem> sortedByKind(const QList<FileItem> &items)
{
    // Normalise each text once rather than in every comparison.
    QList<KindKey> keys;
    keys.reserve(items.size());
    for (const FileItem &item : items)
        keys.append(kindKey(item));
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return compareByKind(keys.at(a), keys.at(b)); });
    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : std::as_const(order))
        sorted.append(items.at(index));
    return sorted;
}

} // namespace

QString sortKeyString(SortKey key)
{
    switch (key) {
    case SortKey::modified:
        return QStringLiteral("modified");
    case SortKey::added:
        return QStringLiteral("added");
    case SortKey::name:
        return QStringLiteral("name");
    case SortKey::size:
        return QStringLiteral("size");
    case SortKey::kind:
        return QStringLiteral("kind");
    }
    return QStringLiteral("modified");
}

std::optional<SortKey> sortKeyFromString(const QString &string)
{
    for (SortKey key : allSortKeys()) {
        if (sortKeyString(key) == string)
            return key;
    }
    return std::nullopt;
}

const QList<SortKey> &allSortKeys()
{
    static const QList<SortKey> keys{SortKey::modified, SortKey::added, SortKey::name, SortKey::size, SortKey::kind};
    return keys;
}

QList<FileItem> sortItems(const QList<FileItem> &items, SortKey key)
{
    // The newest-first and largest-first orders take each record's key once
    // (a page can hold the whole library) and keep equal keys in input order.
    switch (key) {
    case SortKey::modified:
        return largestFirst(items, everyRecord, [](const FileItem &item) { return dateKey(item.modified()); });
    case SortKey::added:
        return largestFirst(items, everyRecord, [](const FileItem &item) { return dateKey(addedOrCreated(item)); });
    case SortKey::size:
        return largestFirst(items, everyRecord, [](const FileItem &item) { return item.size(); });
    case SortKey::name:
        return sortedByName(items);
    case SortKey::kind:
        return sortedByKind(items);
    }
    return items;
}
