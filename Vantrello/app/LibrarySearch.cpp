/*
 * Gathers the inputs on the calling thread, filters them on a worker, and brings the result back
 * through one check of the token.
 */
#include "Vantrello/app/LibrarySearch.h"

#include "Vantrello/library/LibraryStore.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/search/TextIndex.h"

void searchLibrary(LibraryStore &store, const QList<SearchFilter> &filters, QObject *context,
                   const CancellationToken &token, std::function<QList<FileItem>(QList<FileItem>)> finish,
                   std::function<void(const QList<FileItem> &)> done)
{
    // Implicitly shared copies: later changes of the store make their own
    // data and never reach this search.
    runInBackground(
        TaskPriority::UserInitiated, context,
        [filters, items = store.snapshot().items(), texts = store.textIndex().texts(),
         labels = store.textIndex().labels(), finish = std::move(finish)] {
            QList<FileItem> found = SearchFilter::apply(filters, items, texts, labels);
            // Without a finishing step the matches go on in the order the filter gave them.
            return finish ? finish(std::move(found)) : found;
        },
        [token, done = std::move(done)](const QList<FileItem> &found) {
            // Checked at delivery, not when the work ends, so a cancel that arrives in between
            // still counts. There is no such test for `done` itself, which must be callable.
            if (!token.isCancelled())
                done(found);
        });
}
