#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QHashFunctions>

#include <algorithm>

qint64 DuplicateGroup::reclaimableBytes() const
{
    qint64 total = 0;
    for (const FileItem &item : items) {
        if (item.path() != keep)
            total += item.size();
    }
    return total;
}

size_t qHash(const FolderInfo &folder, size_t seed)
{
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
