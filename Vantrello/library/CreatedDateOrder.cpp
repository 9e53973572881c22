/*
 * Sorts in place with a stable sort, so files with equal dates keep their order.
 */
#include "Vantrello/library/CreatedDateOrder.h"

#include <algorithm>

void sortByCreatedDate(QList<FileItem> &items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const FileItem &a, const FileItem &b) { return a.created() < b.created(); });
}
