#pragma once

#include "Vantrello/library/FileItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The number of records under each root, keyed by the root's standardised
// path (rootKey). A record counts under the first root, in the given order,
// whose standardised path followed by "/" begins the record's path, so a
// root nested in another counts only what the earlier one does not claim.
// Records under no root are not counted; a root without records has no
// entry. Pure; O(records × roots); safe on any thread.
QHash<QString, int> countItemsPerRoot(const QList<FileItem> &items, const QStringList &roots);
