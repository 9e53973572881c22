/*
 * Answers one undo request with the newest of three kinds of batch: a move to the Trash, a sort or
 * a rename. The kinds are compared by stamps from one shared counter, m_clock. The store's
 * trashMoveFinished signal stamps the Trash, and the runningChanged signals of the two file
 * operations stamp the others. undo() hands the chosen batch back to the store, the sorter or the
 * renamer, and the result returns through a callback that becomes the notice text.
 */
#include "Vantrello/store/UndoHistory.h"

#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/FileOperation.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/PathPlace.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

namespace {

// How many of the files that stayed in the Trash the notice names; the rest
// are counted.
constexpr int kNamedStayers = 3;

// Whether `part` is `whole` with some records left out: what an undo leaves.
bool isPartOf(const QList<RenameRecord> &part, const QList<RenameRecord> &whole)
{
    // The search position only moves forward, so order counts: of a, b, c, the list a, c is a
    // part, but c, a is not. An empty part always passes.
    auto next = whole.cbegin();
    for (const RenameRecord &record : part) {
        next = std::find(next, whole.cend(), record);
        if (next == whole.cend())
            return false;
        ++next;
    }
    return true;
}

// Mixed files and folders become "item". An empty list gives "file", which happens when no place
// in the Trash was found for what was moved.
QString nounFor(const QList<TrashedFile> &places)
{
    const auto isFolder = [](const TrashedFile &file) { return file.identity.type == FileIdentity::Type::directory; };
    if (!places.isEmpty() && std::all_of(places.cbegin(), places.cend(), isFolder))
        return QStringLiteral("folder");
    if (std::any_of(places.cbegin(), places.cend(), isFolder))
        return QStringLiteral("item");
    return QStringLiteral("file");
}

// A file's name as the notices show it.
QString shownName(const QString &path)
{
    return QFile::decodeName(placeOf(QFile::encodeName(path)).name);
}

QString whyStayed(RestoreStatus status)
{
    switch (status) {
    case RestoreStatus::occupied:
        return QStringLiteral("stayed in the Trash: something else is at its place now.");
    case RestoreStatus::folderGone:
        return QStringLiteral("stayed in the Trash: the folder it came from is gone.");
    case RestoreStatus::notInTrash:
        return QStringLiteral("couldn't be put back: the Trash no longer holds it as it was.");
    case RestoreStatus::restored:
    case RestoreStatus::failed:
    case RestoreStatus::notRecorded:
        // These share the general sentence below. Listing them instead of using a default lets the
        // compiler warn when a new status is not handled.
        break;
    }
    return QStringLiteral("stayed in the Trash: it couldn't be put back.");
}

QString undoneText(UndoHistory::Kind kind, const UndoResult &result)
{
    QString text = undoneSentence(result, kind == UndoHistory::Kind::sort ? QStringLiteral("%1 moved back")
                                                                          : QStringLiteral("%1 renamed back"));
    // The first files that stayed are named; the page and the sheet give why.
    const qsizetype named = std::min<qsizetype>(result.stayed.size(), kNamedStayers);
    // With five files stayed, three are named and the text ends with " 2 more stayed."
    for (qsizetype i = 0; i < named; ++i) {
        const QString &path = result.stayed[i].path;
        text += QStringLiteral(" “%1” stayed.").arg(QFile::decodeName(placeOf(QFile::encodeName(path)).name));
    }
    if (result.stayed.size() > named)
        text += QStringLiteral(" %1 more stayed.").arg(result.stayed.size() - named);
    return text;
}

} // namespace

QString trashNoticeText(const QStringList &trashed, const QList<TrashedFile> &places)
{
    // One file is named, so that the user sees which one went.
    if (trashed.size() == 1)
        return QStringLiteral("%1 moved to the Trash").arg(shownName(trashed.first()));
    return QStringLiteral("%1 moved to the Trash")
        .arg(formatCountOf(trashed.size(), nounFor(places), CountGrouping::plain));
}

QString restoreNoticeText(const RestoreOutcome &outcome, const QList<TrashedFile> &places)
{
    QStringList sentences;
    if (!outcome.restored.isEmpty()) {
        // The count covers only what came back, but the noun is judged from all the places asked
        // for.
        sentences.append(QStringLiteral("%1 put back from the Trash.")
                             .arg(formatCountOf(outcome.restored.size(), nounFor(places), CountGrouping::plain)));
    }
    const qsizetype named = std::min<qsizetype>(outcome.stayed.size(), kNamedStayers);
    for (qsizetype i = 0; i < named; ++i) {
        const auto &[path, status] = outcome.stayed[i];
        // Both values go into one arg call, so a file name that itself contains "%2" is not filled
        // in.
        sentences.append(QStringLiteral("“%1” %2").arg(shownName(path), whyStayed(status)));
    }
    if (outcome.stayed.size() > named)
        sentences.append(QStringLiteral("%1 more stayed in the Trash.").arg(outcome.stayed.size() - named));
    return sentences.join(u' ');
}

UndoHistory::UndoHistory(LibraryStore &store, AutoSorter &sorter, Renamer &renamer, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_sorter(sorter)
    , m_renamer(renamer)
{
    // The records are read through functions, so each look gets the list of that moment. The
    // operation must be set before watch(), which connects to it.
    m_sorts.records = [&sorter] { return sorter.lastMoves(); };
    m_sorts.operation = &sorter.operation();
    m_renames.records = [&renamer] { return renamer.lastRenames(); };
    m_renames.operation = &renamer.operation();
    watch(m_sorts);
    watch(m_renames);
    connect(&store, &LibraryStore::trashMoveFinished, this, &UndoHistory::trashed);
}

void UndoHistory::watch(Batches &batches)
{
    connect(batches.operation, &FileOperation::runningChanged, this, [this, &batches] {
        // The records as the operation found them and as it left them
        // (in place before it tells it ended).
        if (batches.operation->isRunning()) {
            batches.seen = batches.records();
            return;
        }
        // An undo only takes records away, so what it leaves keeps its old stamp and does not pass
        // as a newer batch. From a, b to b there is no new stamp; from a, b to c there is.
        const QList<RenameRecord> now = batches.records();
        if (!now.isEmpty() && !isPartOf(now, batches.seen))
            batches.stamp = ++m_clock;
    });
}

bool UndoHistory::canUndo(const Batches &batches) const
{
    return !batches.operation->isRunning() && !batches.records().isEmpty();
}

// With stamps Trash 4, sort 6 and rename 5 the sort wins, or the rename while a sort is running. A
// possible kind counts whatever its stamp, and on equal stamps the one considered first stays.
std::optional<UndoHistory::Kind> UndoHistory::newest() const
{
    std::optional<Kind> newest;
    quint64 newestStamp = 0;
    const auto consider = [&](Kind kind, bool possible, quint64 stamp) {
        if (possible && (!newest || stamp > newestStamp)) {
            newest = kind;
            newestStamp = stamp;
        }
    };
    consider(Kind::trash, !m_trash.isEmpty() && !m_restoring, m_trashStamp);
    consider(Kind::sort, canUndo(m_sorts) && !m_sorter.isReadingUndoRecord(), m_sorts.stamp);
    consider(Kind::rename, canUndo(m_renames) && !m_renamer.isReadingUndoRecord(), m_renames.stamp);
    return newest;
}

bool UndoHistory::undo()
{
    const std::optional<Kind> kind = newest();
    if (!kind)
        return false;
    // The result may arrive after this object is gone; the guarded pointer then drops it.
    const QPointer<UndoHistory> self(this);
    const auto done = [self, kind](const UndoResult &result) {
        if (self)
            self->undone(*kind, result);
    };
    switch (*kind) {
    case Kind::trash:
        return undoTrash();
    case Kind::sort:
        return m_sorter.undoLastSort(done);
    case Kind::rename:
        return m_renamer.undoLastRenames(done);
    }
    return false;
}

bool UndoHistory::undoTrash()
{
    if (m_trash.isEmpty() || m_restoring)
        return false;
    // Set before the restore starts, so that a second undo cannot ask for the same files again.
    // The notice keeps its text but loses its undo offer.
    m_restoring = true;
    setNotice(m_notice, false);
    const QList<TrashedFile> places = m_trash;
    m_store.restoreFromTrash(places, [self = QPointer<UndoHistory>(this), places](const RestoreOutcome &outcome) {
        if (!self)
            return;
        self->m_restoring = false;
        // Whatever stayed is for the file manager now: the move is undone
        // as far as it can be.
        if (self->m_trash == places) {
            // Another move to the Trash may have replaced the list during the restore. The lists
            // then differ, and the newer move keeps its files and stamp and can still be undone.
            self->m_trash.clear();
            self->m_trashStamp = 0;
        }
        self->setNotice(restoreNoticeText(outcome, places), false);
    });
    return true;
}

// Clears only the notice; the batches can still be undone.
void UndoHistory::dismissNotice()
{
    setNotice(QString(), false);
}

void UndoHistory::trashed(const TrashOutcome &outcome)
{
    // Replaces the earlier move, so only the last one can be undone. Without known places there is
    // nothing to put back, and no undo is offered.
    m_trash = outcome.places;
    m_trashStamp = ++m_clock;
    setNotice(trashNoticeText(outcome.trashed, outcome.places), !m_trash.isEmpty() && !m_restoring);
}

void UndoHistory::undone(Kind kind, const UndoResult &result)
{
    setNotice(undoneText(kind, result), false);
}

void UndoHistory::setNotice(const QString &text, bool offersUndo)
{
    if (text == m_notice && offersUndo == m_noticeOffersUndo)
        return;
    // Both values are set before the signal, so a slot that reads them sees a matching pair.
    m_notice = text;
    m_noticeOffersUndo = offersUndo;
    Q_EMIT noticeChanged();
}
