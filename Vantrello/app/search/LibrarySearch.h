#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/search/SearchFilter.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class LibraryStore;
class QObject;

// The search step that both search views share. Takes, at the call on the
// main thread, copies of the store's search sources (LibraryStore::
// searchSources: the records of now, with the texts and labels of now or,
// while the search keys of those are being made, older ones whose keys are
// made). On a worker thread at user-initiated priority it parses
// `query` at `now` (a long pasted text costs the main thread nothing),
// leaves out the filters whose label is in `removed`, runs
// SearchFilter::apply over the copies, then `finish` when given (sorting,
// cutting); `done` gets on the main thread every filter parsed (for the
// chips) and the files found, unless `token` was cancelled meanwhile (a
// newer search took over) or `context` is gone. A search cancelled before
// its worker starts, or while it parses, stops there.
// `fromEarlierKeys` tells that the files were found over older texts and
// labels: the same search then runs at once over the sources of now
// (LibraryStore::currentSearchSources) and `done` gets its result too,
// unless `token` was cancelled before.
struct LibrarySearchResult
{
    QList<SearchFilter> parsed;
    QList<FileItem> found;
    bool fromEarlierKeys = false;
};

void searchLibrary(LibraryStore &store, const QString &query, const QDateTime &now, const QSet<QString> &removed,
                   QObject *context, const CancellationToken &token,
                   std::function<QList<FileItem>(QList<FileItem>)> finish,
                   std::function<void(const LibrarySearchResult &)> done);
