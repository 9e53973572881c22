#pragma once

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/SmartCollection.h"

#include <QColor>
#include <QList>
#include <QString>

// The names, symbols and tints under which the main window shows its
// destinations. Pure.

// "Images", "Videos", … "Other".
QString categoryTitle(FileCategory category);
// The sidebar symbol of a category; "other" has none (it has no row).
QString categorySymbol(FileCategory category);
// The seven categories that have a sidebar row, in order (all but "other").
const QList<FileCategory> &sidebarCategories();

// "Receipts & Invoices", …
QString collectionTitle(SmartCollection collection);
// "Bills, invoices and order receipts", …
QString collectionSubtitle(SmartCollection collection);
QString collectionSymbol(SmartCollection collection);
// The icon tint of a collection in a look (the secondary colour in the minimal look).
QColor collectionTint(SmartCollection collection, Look look);
