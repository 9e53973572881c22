/*
 * Carries a quick action from the background to the main window: clean up, work, report, rescan,
 * select. The selection has to wait for the scan, because only files the store has an item for can
 * be selected.
 */
#include "Vantrello/app/fileops/QuickActionRun.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/OperationJournal.h"
#include "Vantrello/store/LibraryStore.h"

#include <QDir>

namespace {

void selectWritten(LibraryStore &store, AppState &app, const QStringList &written)
{
    QStringList made;
    for (const QString &path : written) {
        // Paths are cleaned before the lookup, so "/a/./b.png" is looked up as "/a/b.png"; files
        // without an item are skipped.
        if (const std::optional<FileItem> item = store.item(QDir::cleanPath(path)))
            made.append(item->path());
    }
    // Selected where the page shows them, never out of sight.
    app.fileSelection().selectWhenShown(made);
}

} // namespace

void runQuickAction(LibraryStore &store, AppState &app, std::function<QuickActions::Result()> work)
{
    // Outputs an earlier run left half written go before new ones are made.
    const auto settledFirst = [work = std::move(work)] {
        settleInterruptedOperations(SettleMode::quiet);
        return work();
    };
    runInBackground(TaskPriority::UserFiles, &store, settledFirst, [&store, &app](QuickActions::Result result) {
        if (result.error) {
            store.setLastError(*result.error);
            return;
        }
        // Skipped files do not end the run: what was written is still rescanned and selected.
        const QString skipped = QuickActions::skippedNotice(result);
        if (!skipped.isEmpty())
            store.setLastError(skipped);
        const QStringList written = result.written;
        if (store.isScanning()) {
            store.refresh();
            selectWritten(store, app, written);
            return;
        }
        // Connected before refresh() so the end of the scan cannot be missed, and single-shot so
        // later scans leave the selection alone.
        QObject::connect(
            &store, &LibraryStore::scanFinished, &store, [&store, &app, written] { selectWritten(store, app, written); },
            Qt::SingleShotConnection);
        store.refresh();
    });
}
