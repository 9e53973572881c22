#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/search/SearchFilter.h"

#include <QList>

#include <functional>

class LibraryStore;
class QObject;

// The search step that both search views share. Takes, at the call on the
// main thread, copies of the store's current items and of the text index's
// texts and labels; runs SearchFilter::apply over them on a worker thread at
// user-initiated priority, then `finish` there too when given (sorting,
// cutting); and hands the result to `done` on the main thread, unless
// `token` was cancelled meanwhile (a newer search took over) or `context`
// is gone. The worker's step always runs to its end: a cancelled search
// only drops its result.
void searchLibrary(LibraryStore &store, const QList<SearchFilter> &filters, QObject *context,
                   const CancellationToken &token, std::function<QList<FileItem>(QList<FileItem>)> finish,
                   std::function<void(const QList<FileItem> &)> done);
