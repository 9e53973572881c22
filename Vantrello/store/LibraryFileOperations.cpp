// The store's operations on the user's files: each changes the files, then
// shows the change in the library without a scan.
#include "Vantrello/store/LibraryStore.h"

#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/cleanup/DuplicateTrashCheck.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/ExtendedAttributes.h"
#include "Vantrello/platform/OperationsUnderWay.h"
#include "Vantrello/platform/Trash.h"
#include "Vantrello/platform/TrashRestore.h"
#include "Vantrello/search/TextIndex.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

// The files are moved one by one on a worker, so `check` runs there too and must not touch what
// belongs to this thread. The continuation comes back here to end the ticket, show the change and
// call `done`. Each path ends up in exactly one of `trashed`, `stayed` and `notReached`.
void LibraryStore::moveToTrash(const QStringList &paths, TrashCheck check,
                               std::function<void(const TrashOutcome &)> done)
{
    // Whoever moves them, marked duplicates are looked at again; the check
    // copies what it needs of the model, which lives on this thread.
    auto duplicates = std::make_shared<const DuplicateTrashCheck>(*m_dupes, paths);
    // Shared by both lambdas: the worker reports progress and looks for a stop request through it,
    // the continuation ends it.
    std::shared_ptr<OperationTicket> ticket = OperationsUnderWay::shared().begin(
        {QStringLiteral("moving %1 to the Trash"), QStringLiteral("moved")}, int(paths.size()));
    runInBackground(
        TaskPriority::UserFiles, this,
        [paths, check = std::move(check), duplicates, ticket] {
            TrashOutcome outcome;
            for (qsizetype i = 0; i < paths.size(); ++i) {
                // Quitting: the file under way has gone or stayed; the rest
                // stay untouched.
                ticket->setDone(int(outcome.trashed.size()));
                if (ticket->stopRequested()) {
                    // With five paths and a stop seen at i = 2, mid(2) takes the last three, the
                    // current one included, as it has not been touched yet.
                    outcome.notReached = paths.mid(i);
                    break;
                }
                const QString &path = paths[i];
                // An empty reason means go ahead. The caller's check is asked only when the
                // duplicate check has no objection, and the move is tried only when neither has
                // one.
                QString why = duplicates->reasonToStay(path);
                if (why.isEmpty() && check)
                    why = check(path);
                if (why.isEmpty()) {
                    // `places` follows result.trashed while `trashed` follows the empty error, so
                    // the two lists must not be paired by index.
                    const TrashResult result = moveFileToTrash(path);
                    why = result.error;
                    if (result.trashed)
                        outcome.places.append(*result.trashed);
                }
                if (why.isEmpty())
                    outcome.trashed.append(path);
                else
                    outcome.stayed.append({path, why});
            }
            // The loop reports before each file, so the last file's result is counted only here.
            ticket->setDone(int(outcome.trashed.size()));
            return outcome;
        },
        [this, ticket, done = std::move(done)](const TrashOutcome &outcome) {
            OperationsUnderWay::shared().end(ticket, int(outcome.trashed.size()));
            finishTrash(outcome);
            if (done)
                done(outcome);
        });
}

void LibraryStore::finishTrash(const TrashOutcome &outcome)
{
    // Files not reached because of a stop are no failures: with one file moved, one refused and
    // three not reached, the message speaks of one item.
    const qsizetype failures = outcome.stayed.size();
    if (failures > 0) {
        setLastError(QStringLiteral("Couldn't move %1 to the Trash.")
                         .arg(formatCountOf(failures, QStringLiteral("item"), CountGrouping::plain)));
    }
    // When nothing was moved, neither signal below is sent, and only `done` hears of the outcome.
    if (outcome.trashed.isEmpty())
        return;
    const QSet<QString> trashed(outcome.trashed.cbegin(), outcome.trashed.cend());
    // Also when no trashed file was in the library: the snapshot is
    // installed again and its follow-up jobs run.
    LibraryEdit edit;
    edit.trashed = trashed;
    // The edit is built into the snapshot in the background, so receivers of the signals below may
    // still find the files in the library and must go by the set they are given.
    recordEdit(std::move(edit));
    Q_EMIT filesTrashed(trashed);
    m_dupes->removeTrashedFiles(trashed);
    Q_EMIT trashMoveFinished(outcome);
}

void LibraryStore::restoreFromTrash(const QList<TrashedFile> &files, std::function<void(const RestoreOutcome &)> done)
{
    std::shared_ptr<OperationTicket> ticket = OperationsUnderWay::shared().begin(
        {QStringLiteral("putting %1 back from the Trash"), QStringLiteral("put back")}, int(files.size()));
    runInBackground(
        TaskPriority::UserFiles, this,
        [files, ticket] {
            RestoreOutcome outcome;
            for (const TrashedFile &file : files) {
                ticket->setDone(int(outcome.restored.size()));
                const QString path = QFile::decodeName(file.originalPath);
                // A stop does not leave the loop: each remaining file passes through here and is
                // listed as failed, so `restored` and `stayed` together account for the whole
                // list.
                if (ticket->stopRequested()) {
                    outcome.stayed.append({path, RestoreStatus::failed});
                    continue;
                }
                // The leading :: reaches the free function; without it the name would resolve to
                // this member, which hides it.
                const RestoreResult result = ::restoreFromTrash(file);
                if (result.status == RestoreStatus::restored)
                    outcome.restored.append(path);
                else
                    outcome.stayed.append({path, result.status});
            }
            ticket->setDone(int(outcome.restored.size()));
            return outcome;
        },
        [this, ticket, done = std::move(done)](const RestoreOutcome &outcome) {
            OperationsUnderWay::shared().end(ticket, int(outcome.restored.size()));
            // The files come back with everything a scan reads of them.
            if (!outcome.restored.isEmpty())
                refresh();
            if (done)
                done(outcome);
        });
}

// Takes the tag off when each file found has it, and otherwise adds it where it is missing. If A
// has the tag and B does not, the first call writes only B; a second call finds it on both and
// removes it from both. That works even right after the first, because currentItem includes edits
// not yet built in. Paths the library does not know are ignored.
void LibraryStore::toggleTag(const QString &tag, const QStringList &paths)
{
    QList<FileItem> items;
    for (const QString &path : paths) {
        if (const std::optional<FileItem> found = currentItem(path))
            items.append(*found);
    }
    const bool everyHasTag = !items.isEmpty() && std::all_of(items.cbegin(), items.cend(), [&](const FileItem &item) {
        return item.tags().contains(tag);
    });

    QList<std::pair<FileItem, QStringList>> changes;
    for (const FileItem &item : std::as_const(items)) {
        QStringList tags = item.tags();
        if (everyHasTag) {
            tags.removeAll(tag);
        } else {
            if (tags.contains(tag))
                continue;
            tags.append(tag);
        }
        changes.append({item, tags});
    }
    writeTagLists(changes);
}

void LibraryStore::clearTags(const QStringList &paths)
{
    QList<std::pair<FileItem, QStringList>> changes;
    for (const QString &path : paths) {
        const std::optional<FileItem> found = currentItem(path);
        // Files without tags are left out, so clearing them again neither writes to disk nor
        // records an edit.
        if (found && !found->tags().isEmpty())
            changes.append({*found, QStringList()});
    }
    writeTagLists(changes);
}

// Writes to disk first, on the calling thread, and passes on to the library only the lists that
// were written.
void LibraryStore::writeTagLists(const QList<std::pair<FileItem, QStringList>> &changes)
{
    // A file whose tags could not be written keeps its old tags in the
    // library, which is what the next scan will read.
    QHash<QString, QStringList> written;
    for (const auto &[item, tags] : changes) {
        if (writeTags(QFile::encodeName(item.path()), tags))
            written.insert(item.path(), tags);
    }
    replaceItems(written);
}

void LibraryStore::replaceItems(const QHash<QString, QStringList> &tags)
{
    // An empty edit would still take a sequence number and set off a rebuild of the snapshot, and
    // another scan if one is running.
    if (tags.isEmpty())
        return;
    LibraryEdit edit;
    edit.tags = tags;
    recordEdit(std::move(edit));
}

void LibraryStore::copyText(const QStringList &paths)
{
    QList<FileItem> items;
    for (const QString &path : paths) {
        if (const std::optional<FileItem> found = item(path))
            items.append(*found);
    }
    // The texts arrive in any order (some are read on demand); they are
    // joined in the order of the paths once the last has arrived.
    struct Gathering
    {
        std::vector<QString> texts;
        qsizetype waiting = 0;
    };
    auto gathering = std::make_shared<Gathering>();
    // One slot per file, made before the first request, lets each text land at its own index
    // whatever order they come in.
    gathering->texts.resize(size_t(items.size()));
    // Set in full before any request: counted up along the way, it could reach zero early if a
    // text were handed over during the call itself.
    gathering->waiting = items.size();
    const auto finish = [this, gathering] {
        QStringList kept;
        // Files without text leave no gap: of three texts with the second empty, the first and
        // third are joined by a single blank line.
        for (const QString &text : gathering->texts) {
            if (!text.isEmpty())
                kept.append(text);
        }
        if (m_services.copyText)
            m_services.copyText(kept.join(QStringLiteral("\n\n")));
    };
    // With no files no callback would ever run, so the copy, of an empty string, is made directly.
    if (items.isEmpty()) {
        finish();
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        m_textIndex->text(items[i], this, [gathering, i, finish](const QString &text) {
            gathering->texts[size_t(i)] = text;
            if (--gathering->waiting == 0)
                finish();
        });
    }
}

void LibraryStore::copyFiles(const QStringList &paths)
{
    // The paths go on as given, without being looked up in the library.
    if (m_services.copyFiles)
        m_services.copyFiles(paths);
}
