#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QString>

#include <optional>

// The orders a list of files can be shown in. Each key's text is its
// identity, as the settings store it.
enum class SortKey : quint8 { modified, added, name, size, kind };

QString sortKeyString(SortKey key);
std::optional<SortKey> sortKeyFromString(const QString &string);
// Every key, in declared order.
const QList<SortKey> &allSortKeys();

// The items in the order of the key, as a new list; stable (items that
// compare equal keep their input order). Newest first by modified and by
// added (the creation date standing in for a missing added date), largest
// first by size, by name in the file manager's order (numbers by value, case
// only between otherwise equal names), by kind the type description, then
// the name, both in plain (locale-independent, case-sensitive) text order.
// No state: safe from any thread.
QList<FileItem> sortItems(const QList<FileItem> &items, SortKey key);
