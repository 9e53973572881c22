#pragma once

#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QList>

// The files in Downloads and on the Desktop that were never opened: not
// applications, arrived (added, else created) more than two days before
// `now`, and without a last-used date in the recently-used list. Oldest
// arrival first (stable). Reads the recently-used list, so it runs on a
// background thread; thread-safe.
QList<FileItem> neverOpenedItems(const QList<FileItem> &items, const QDateTime &now);
