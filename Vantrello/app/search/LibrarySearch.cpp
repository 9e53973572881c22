#include "Vantrello/app/search/LibrarySearch.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/store/LibraryStore.h"

#include <QPointer>

namespace {

struct SearchRequest
{
    QString query;
    QDateTime now;
    QSet<QString> removed;
    CancellationToken token;
    std::function<QList<FileItem>(QList<FileItem>)> finish;
    std::function<void(const LibrarySearchResult &)> done;
};

void runSearch(LibraryStore &store, LibraryStore::SearchSources sources, std::shared_ptr<const SearchRequest> request,
               QObject *context)
{
    // Implicitly shared copies: later changes of the store make their own
    // data and never reach this search.
    runInBackground(
        TaskPriority::UserInitiated, context,
        [request, sources = std::move(sources)] {
            LibrarySearchResult result;
            // A search that a newer one took over before it began, or while
            // its query was read, does no more: pastes in quick succession
            // do not queue up behind each other.
            if (request->token.isCancelled())
                return result;
            result.parsed = SearchFilter::parse(request->query, request->now);
            if (request->token.isCancelled())
                return result;
            QList<SearchFilter> active = result.parsed;
            active.removeIf([&](const SearchFilter &filter) { return request->removed.contains(filter.label()); });
            result.found = SearchFilter::apply(active, sources.items, sources.texts, sources.labels);
            result.fromEarlierKeys = !sources.current;
            if (request->finish)
                result.found = request->finish(std::move(result.found));
            return result;
        },
        [&store, request, context = QPointer<QObject>(context)](const LibrarySearchResult &result) {
            if (request->token.isCancelled())
                return;
            request->done(result);
            // The answer over older texts and labels is followed at once by
            // the one over those of now, which makes their keys itself: the
            // user is waiting, and the store's own making of them may be
            // queued behind other background work. Typing again cancels it.
            if (result.fromEarlierKeys && context && !request->token.isCancelled())
                runSearch(store, store.currentSearchSources(), request, context);
        });
}

} // namespace

void searchLibrary(LibraryStore &store, const QString &query, const QDateTime &now, const QSet<QString> &removed,
                   QObject *context, const CancellationToken &token,
                   std::function<QList<FileItem>(QList<FileItem>)> finish,
                   std::function<void(const LibrarySearchResult &)> done)
{
    auto request = std::make_shared<const SearchRequest>(
        SearchRequest{query, now, removed, token, std::move(finish), std::move(done)});
    runSearch(store, store.searchSources(), std::move(request), context);
}
