/*
 * Works out how much a group would free, orders groups by that amount and draws their ids in bulk.
 * Both group types share one sorting template, which rearranges the caller's list in place. Sums
 * are not cached, so each call follows the current members and keeper.
 */
#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QHashFunctions>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

qint64 DuplicateGroup::reclaimableBytes() const
{
    qint64 total = 0;
    for (const FileItem &item : items) {
        // Matched by path: a `keep` that names no member leaves nothing out.
        if (item.path() != keep)
            total += item.size();
    }
    return total;
}

size_t qHash(const FolderInfo &folder, size_t seed)
{
    // Covers the same four fields as `operator==`, so equal folders hash alike.
    return qHashMulti(seed, folder.path, folder.fileCount, folder.size, folder.modified);
}

qint64 FolderGroup::reclaimableBytes() const
{
    qint64 total = 0;
    for (const FolderInfo &folder : folders) {
        if (folder.path != keep)
            total += folder.size;
    }
    return total;
}

namespace {

template <typename Group>
void sortGroups(QList<Group> &groups)
{
    // The sizes are computed once, not per comparison: each is a walk over
    // the group's members.
    QList<std::pair<qint64, Group>> keyed;
    keyed.reserve(groups.size());
    // The sum is taken before the pair's constructor moves the group's members out.
    for (Group &group : groups)
        keyed.append({group.reclaimableBytes(), std::move(group)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    groups.clear();
    for (auto &entry : keyed)
        groups.append(std::move(entry.second));
}

} // namespace

void sortByReclaimableBytes(QList<DuplicateGroup> &groups)
{
    sortGroups(groups);
}

void sortByReclaimableBytes(QList<FolderGroup> &groups)
{
    sortGroups(groups);
}

QList<QUuid> freshGroupIds(qsizetype count)
{
    std::vector<quint32> words(size_t(count) * 4);
    QRandomGenerator::global()->fillRange(words.data(), qsizetype(words.size()));
    QList<QUuid> ids;
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Four words make one id: i = 2 reads words 8 to 11. With 0xABCD in the upper half of
        // w[1], the third field becomes 0x4BCD.
        const quint32 *w = &words[size_t(i) * 4];
        // Version 4 (random) and the standard variant, as createUuid makes them.
        ids.append(QUuid(w[0], ushort(w[1]), ushort(((w[1] >> 16) & 0x0FFF) | 0x4000), uchar((w[2] & 0x3F) | 0x80),
                         uchar(w[2] >> 8), uchar(w[2] >> 16), uchar(w[2] >> 24), uchar(w[3]), uchar(w[3] >> 8),
                         uchar(w[3] >> 16), uchar(w[3] >> 24)));
    }
    return ids;
}
