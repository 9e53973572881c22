#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"
#include "Vantrello/library/CreatedDateOrder.h" // the finders' oldest-first order

#include <QList>
#include <QString>

#include <utility>

// Which member of a duplicate group to suggest keeping, and the orders the
// duplicate finder relies on. All functions are pure (the folder rule also
// reads the user's Downloads folder) and callable from any thread.

// Whether a file name carries a copy mark: " copy" anywhere, or digits in
// parentheses anywhere ("Report copy.pdf", "IMG_0412 (1).jpg", "Photo(3).jpg").
bool fileNameLooksLikeCopy(const QString &name);
// Whether a folder name carries a copy mark: "copy" anywhere (no space
// needed), digits in parentheses, or white space and digits at the end
// ("Project 2").
bool folderNameLooksLikeCopy(const QString &name);

// The path of the file to keep: lowest penalty (2 when in Downloads, plus 1
// for a copy mark), then the earliest created, then the shortest path; the
// first in the list among equals. Precondition: `items` is not empty.
QString suggestedKeeper(const QList<FileItem> &items);

// The path of the folder to keep: lowest penalty (2 when below the Downloads
// folder, plus 1 for a copy mark), then the shortest path; the first among
// equals. Dates play no part. Precondition: `folders` is not empty.
QString suggestedFolderKeeper(const QList<FolderInfo> &folders);

// One file below a folder: its path relative to the folder and its size.
using FolderEntry = std::pair<QString, qint64>;
// By relative path, plain case-sensitive code-unit order (no locale); stable.
void sortFolderEntries(QList<FolderEntry> &entries);
