#include "Vantrello/app/search/LibrarySearch.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/store/LibraryStore.h"

void searchLibrary(LibraryStore &store, const QString &query, const QDateTime &now, const QSet<QString> &removed,
                   QObject *context, const CancellationToken &token,
                   std::function<QList<FileItem>(QList<FileItem>)> finish,
                   std::function<void(const LibrarySearchResult &)> done)
{
    // Implicitly shared copies: later changes of the store make their own
    // data and never reach this search.
    runInBackground(
        TaskPriority::UserInitiated, context,
        [query, now, removed, token, sources = store.searchSources(), finish = std::move(finish)] {
            LibrarySearchResult result;
            // A search that a newer one took over before it began, or while
            // its query was read, does no more: pastes in quick succession
            // do not queue up behind each other.
            if (token.isCancelled())
                return result;
            result.parsed = SearchFilter::parse(query, now);
            if (token.isCancelled())
                return result;
            QList<SearchFilter> active = result.parsed;
            active.removeIf([&removed](const SearchFilter &filter) { return removed.contains(filter.label()); });
            result.found = SearchFilter::apply(active, sources.items, sources.texts, sources.labels);
            result.fromEarlierKeys = !sources.current;
            if (finish)
                result.found = finish(std::move(result.found));
            return result;
        },
        [token, done = std::move(done)](const LibrarySearchResult &result) {
            if (!token.isCancelled())
                done(result);
        });
}
