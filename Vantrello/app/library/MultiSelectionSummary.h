#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QWidget>

class LibraryStore;

// The inspector's column for several selected files: "N items", their total
// size, thumbnails of the first 24 in columns of at least 60 points for
// `availableWidth`, and "Copy text from all" (reading "Copied!" once used, or
// from the start when `copied`), "Show in Finder" and "Move to Trash" for
// all of them. Main thread; the store must outlive the widget.
class MultiSelectionSummary : public QWidget
{
    Q_OBJECT
public:
    MultiSelectionSummary(const QList<FileItem> &items, int availableWidth, bool copied, LibraryStore &store,
                          QWidget *parent = nullptr);

Q_SIGNALS:
    // "Copy text from all" was used.
    void textCopied();
};
