/*
 * Passes a move to the Trash on to the store and, once the outcome arrives, adds the paths that
 * stayed to the store's error text.
 */
#include "Vantrello/app/cleanup/TrashReport.h"

#include "Vantrello/platform/Format.h"

namespace {
// Beyond this many the list ends in a count: an alert is no place for pages.
constexpr int listedAtMost = 12;
} // namespace

void moveToTrashReporting(LibraryStore &store, const QStringList &paths, TrashCheck check,
                          std::function<void(const TrashOutcome &)> done)
{
    store.moveToTrash(paths, std::move(check), [&store, done = std::move(done)](const TrashOutcome &outcome) {
        const auto &stayed = outcome.stayed;
        if (!stayed.isEmpty() && !store.lastError().isNull()) {
            QStringList lines;
            // With 15 paths left, 12 get a line each and the last line reads "and 3 more".
            for (const auto &[path, why] : stayed.first(std::min<qsizetype>(stayed.size(), listedAtMost)))
                lines.append(abbreviateHome(path) + QStringLiteral(": ") + why);
            if (stayed.size() > listedAtMost)
                lines.append(QStringLiteral("and %1 more").arg(stayed.size() - listedAtMost));
            store.setLastError(store.lastError() + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
        }
        // Called after the error text is complete, so `done` can already read the full list there.
        if (done)
            done(outcome);
    });
}
