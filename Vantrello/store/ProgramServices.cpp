#include "Vantrello/store/ProgramServices.h"

#include "Vantrello/cleanup/StorageHistory.h"
#include "Vantrello/cleanup/WeeklyReminder.h"
#include "Vantrello/desktop/WidgetPublisher.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/Notifications.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/OnDeviceAI.h"
#include "Vantrello/search/TextIndex.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

LibraryStore::Services programServices()
{
    LibraryStore::Services services;
    services.defaults = &Defaults::shared();
    services.textCachePath = dataFolderPath() + QStringLiteral("/text-cache.json");
    services.readers = &ReaderPool::shared();
    services.cardsChanged = [] {
        scheduleWeeklyReminder();
        const LibraryStore &store = LibraryStore::shared();
        scheduleWidgetUpdate(programWidgetPublisher(), store.snapshot(), store.reclaimableBytes());
    };
    AutoSorter::shared().setHooks(programFileMoveHooks());
    Renamer::shared().setHooks(programFileMoveHooks());
    services.autoSortTick = [](const QList<FileItem> &items) { AutoSorter::shared().autoSortTick(items); };
    services.recordSample = [](const QList<FileItem> &items, const QStringList &roots, const QDateTime &date) {
        recordSample(items, roots, date);
    };
    services.copyText = copyTextToClipboard;
    services.copyFiles = copyFilesToClipboard;
    return services;
}

ThumbnailCache &programThumbnails()
{
    static ThumbnailCache *const cache = new ThumbnailCache(ReaderPool::shared());
    return *cache;
}

WidgetPublisher &programWidgetPublisher()
{
    static WidgetPublisher *const publisher =
        new WidgetPublisher(std::chrono::seconds(1), [&cache = programThumbnails()](const QString &path) {
            return cache.thumbnail(path, WidgetPublisher::thumbnailSize);
        });
    return *publisher;
}

WeeklyReminder &programReminder()
{
    static WeeklyReminder *const reminder = new WeeklyReminder(
        Defaults::shared(), Notifications::shared(), {[] { return LibraryStore::shared().reclaimableBytes(); }});
    return *reminder;
}

void scheduleWeeklyReminder()
{
    programReminder().schedule();
}

AskModel &programAskModel()
{
    static AskModel *const model = new AskModel([] {
        LibraryStore &store = LibraryStore::shared();
        return AskModel::Library{store.snapshot().items(), store.textIndex().texts(), store.textIndex().labels()};
    });
    return *model;
}

namespace {

// The read texts follow the moved files in slices of a few milliseconds,
// one per turn of the event loop and the first on the turn after the
// operation's end, so that an operation over many thousands of files never
// holds up the window: the window's repaint, the watcher's events and the
// operation's own hand-over all share a turn with a slice.
void followMovesLater(const QList<RenameRecord> &moves, qsizetype first)
{
    TextIndex &index = LibraryStore::shared().textIndex();
    QTimer::singleShot(0, &index, [&index, moves, first] {
        constexpr qint64 kSliceMs = 3;
        QElapsedTimer slice;
        slice.start();
        qsizetype next = first;
        while (next < moves.size() && (next == first || slice.elapsed() < kSliceMs)) {
            index.move(moves[next].from, moves[next].to);
            ++next;
        }
        if (next < moves.size())
            followMovesLater(moves, next);
    });
}

} // namespace

FileMoveHooks programFileMoveHooks()
{
    return {
        [](const QList<RenameRecord> &moves) { followMovesLater(moves, 0); },
        [] { LibraryStore::shared().refresh(); },
        {},
    };
}

NamingModel programNamingModel()
{
    return [](const QString &instructions, const QString &prompt,
              const StopRequest &stop) -> std::optional<QString> {
        // Asked even when the model was unavailable at the last look: the
        // request checks again first, and a server started meanwhile answers.
        // The reply is handed to this worker thread through a local event
        // loop, which ends with it, or at once when `stop` is called: the
        // context then goes, and the request with it closes its connection.
        std::optional<QString> reply;
        bool answered = false;
        QEventLoop loop;
        QObject context;
        OnDeviceAI::respond(instructions, prompt, OnDeviceAI::nameJob(), &context,
                            [&](const OnDeviceAI::Response &response) {
                                if (response.kind == OnDeviceAI::Response::Kind::replied)
                                    reply = response.text;
                                answered = true;
                                loop.quit();
                            });
        stop.whenStopped(&loop, [&loop] { loop.quit(); });
        if (!answered && !stop.isStopped())
            loop.exec();
        return answered ? reply : std::nullopt;
    };
}

bool namingModelAvailable()
{
    return !OnDeviceAI::availabilityMessage().has_value();
}
