#pragma once

#include "Vantrello/cleanup/CleanupCards.h"
#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/FolderProblem.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/IndexedText.h"
#include "Vantrello/library/LibraryEdits.h"
#include "Vantrello/library/LibrarySnapshot.h"
#include "Vantrello/library/SmartCollection.h"
#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/platform/Trash.h"
#include "Vantrello/platform/TrashRestore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class DuplicateModel;

// How one move to the Trash ended, each list in the order the paths were
// given.
struct TrashOutcome
{
    QStringList trashed;
    // The paths that stayed where they were, each with the sentence that says
    // why.
    QList<std::pair<QString, QString>> stayed;
    // The paths not tried: the program quit while the move was under way.
    QStringList notReached;
    // Where the trashed files lie in the Trash, for putting them back; one
    // whose place GIO did not let us find is missing here.
    QList<TrashedFile> places;
};

// How putting files back from the Trash ended, in the order given: the
// paths back at their places, and the others with why each stayed.
struct RestoreOutcome
{
    QStringList restored;
    QList<std::pair<QString, RestoreStatus>> stayed;
};

// A last look at one file just before it moves, on the thread that moves it:
// an empty string lets it go, anything else is why it stays.
using TrashCheck = std::function<QString(const QString &path)>;
class FolderWatcher;
class ReaderPool;
class TextIndex;

// The one owner of the library's live state: the roots, the current snapshot,
// the folder problems, the records per root, the clean-up cards, the smart
// collections and the last error. It runs the refresh cycle (a background
// scan, the result installed on the main thread, then the follow-up jobs),
// merges refreshes asked for while a scan runs, debounces the folder
// watcher, and moves files to the Trash or changes their tags while keeping
// the library in step without a scan.
//
// Lives on the main thread; every member is called there. No scan, snapshot
// build, card build or classification runs on the main thread.
//
// Signals: each setter tells only on a real change, except snapshotChanged
// and cleanupCardsChanged, which tell on every assignment. In a refresh the
// order is problemsChanged, snapshotChanged, rootCountsChanged,
// lastScanChanged, isScanningChanged(false), scanFinished; the clean-up cards
// and the smart collections follow later. Snapshots installed by a move to the
// Trash or a tag change arrive a moment after the call (they are built in the
// background), never out of order.
class LibraryStore : public QObject
{
    Q_OBJECT

public:
    // What the store depends on outside the library. The shared store uses
    // the program's services; a test makes a store with its own. `defaults`
    // is required and must outlive the store; an empty function is a
    // service that does nothing.
    struct Services
    {
        Defaults *defaults = nullptr;  // "roots"; the text index reads "ocrEnabled"
        QString textCachePath;         // the text index's cache file
        ReaderPool *readers = nullptr; // required: the text index reads files in its readers
        // Quiet time before a debounced refresh: the watcher's own latency
        // already folds bursts, this folds the bursts of bursts that a copy
        // of many files makes.
        std::chrono::milliseconds refreshDelay{2000};
        // Quiet time before the smart collections are classified again:
        // each batch of text read asks for a rebuild.
        std::chrono::milliseconds collectionsDelay{300};
        std::chrono::milliseconds watcherLatency{3000};
        // The scan of the roots and the clean-up card builder; both run on
        // worker threads.
        std::function<ScanResult(const QStringList &roots)> scan = [](const QStringList &roots) {
            return scanRoots(roots);
        };
        std::function<QList<CleanupCard>(const QList<FileItem> &, const QDateTime &now)> buildCards =
            buildCleanupCards;
        // After each new list of clean-up cards (the reminder, the widget).
        std::function<void()> cardsChanged;
        // After each scan, with its records (automatic sorting).
        std::function<void(const QList<FileItem> &)> autoSortTick;
        // On a background thread after each scan (the storage sample).
        std::function<void(const QList<FileItem> &, const QStringList &, const QDateTime &)> recordSample;
        // Replace the clipboard with text, or with files.
        std::function<void(const QString &)> copyText;
        std::function<void(const QStringList &)> copyFiles;
    };

    // The process-wide store over programServices(), created on first use
    // (on the main thread).
    static LibraryStore &shared();

    explicit LibraryStore(Services services, QObject *parent = nullptr);
    ~LibraryStore() override;

    const LibrarySnapshot &snapshot() const { return m_snapshot; }
    bool isScanning() const { return m_isScanning; }
    std::optional<QDateTime> lastScan() const { return m_lastScan; }
    const QList<CleanupCard> &cleanupCards() const { return m_cleanupCards; }
    const SmartCollections &collections() const { return m_collections; }
    // Records per root, keyed by the root's standardised path.
    const QHash<QString, int> &rootCounts() const { return m_rootCounts; }
    const QHash<QString, FolderProblem> &problems() const { return m_problems; }
    // A null string when there is no error to show.
    const QString &lastError() const { return m_lastError; }
    void setLastError(const QString &error);
    // Sets the error, after the one not yet seen when there is one. A text
    // cache that the full disk refused is reported this way, once, and so is
    // a run of failed writes of the settings.
    void addError(const QString &error);

    // The folders the library covers, in the user's order. Setting them
    // stores them and restarts watching and scanning, also when they are
    // unchanged; rootsChanged only when they differ.
    QStringList roots() const { return m_roots; }
    void setRoots(const QStringList &roots);

    TextIndex &textIndex() { return *m_textIndex; }
    DuplicateModel &dupes() { return *m_dupes; }

    // What a typed search reads: records, texts and labels, copies that share
    // their data.
    struct SearchSources
    {
        QList<FileItem> items;
        IndexedTexts texts;
        QHash<QString, QStringList> labels;
        // False when the texts and labels are older ones, whose search keys
        // are made, while those of now are still being made.
        bool current = true;
    };
    // The records, texts and labels of now; but while the search keys of
    // newer texts or labels are being made in the background, and those of
    // the records of now are made, the records of now with the newest texts
    // and labels whose keys are made, not current: a search over them
    // answers at once instead of making the keys itself, then searches the
    // sources of now. The records are always those of now: a new scan's
    // records are never answered from the keys of older ones.
    SearchSources searchSources() const;
    // The records, texts and labels of now, whether their keys are made or
    // not.
    SearchSources currentSearchSources() const;

    // The sum of the sizes of the records on the clean-up cards, each file
    // counted once however many cards hold it.
    qint64 reclaimableBytes() const { return m_reclaimableBytes; }

    // The library's record of the path, if any.
    std::optional<FileItem> item(const QString &path) const;

    // Writes the roots to the settings, restarts the watcher, refreshes.
    void saveRoots();
    // Replaces the watcher with one over the current roots.
    void startWatching();
    // One full refresh cycle in the background. While a scan runs it only
    // notes that one more cycle is wanted (however many calls arrive).
    void refresh();
    // A refresh once the calls have been quiet for the refresh delay.
    void scheduleRefresh();
    // The smart collections again, once the calls have been quiet for the
    // collections delay, from the records, texts and labels of then; and the
    // search keys of the records, texts and labels of now at once.
    void refreshCollections();

    // Moves the files to the Trash, one after the other in the given order,
    // on a worker thread: the window stays responsive and the call returns
    // at once. Just before each file moves it is looked at again: a marked
    // duplicate must still be what the search found (DuplicateTrashCheck),
    // and `check`, when given, must let it go. Whatever fails stays where it
    // is. Back on the main thread, in this order: the failures are counted
    // in lastError ("Couldn't move {n} item(s) to the Trash."), the trashed
    // files leave the library as one edit (one new snapshot), filesTrashed
    // tells the selection, the duplicate finder forgets them, and `done`
    // receives the outcome. Nothing happens on the main thread when the
    // store is gone by then. Calls may overlap; each ends on its own. Each is
    // one of OperationsUnderWay: quitting stops it before its next file.
    void moveToTrash(const QStringList &paths, TrashCheck check = {},
                     std::function<void(const TrashOutcome &)> done = {});
    // Puts files moved to the Trash back at their places (restoreFromTrash),
    // one after the other on a worker thread; never over something now
    // there. Back on the main thread: a refresh brings them into the
    // library, then `done` receives the outcome (not when the store is gone
    // by then). One of OperationsUnderWay: quitting stops it before its next
    // file, and the files not reached stay in the Trash.
    void restoreFromTrash(const QList<TrashedFile> &files, std::function<void(const RestoreOutcome &)> done = {});
    // Adds the tag to the library's files among `paths` that lack it, or,
    // when every one has it, removes it from all.
    void toggleTag(const QString &tag, const QStringList &paths);
    // Removes every tag from the library's files among `paths`.
    void clearTags(const QStringList &paths);
    // Shows the files with these tags (path -> new list) in the library.
    void replaceItems(const QHash<QString, QStringList> &tags);
    // The indexed text of the library's files among `paths`, in order, joined
    // by a blank line, to the clipboard once every text has been read.
    void copyText(const QStringList &paths);
    // The files to the clipboard.
    void copyFiles(const QStringList &paths);

Q_SIGNALS:
    void snapshotChanged();
    void isScanningChanged();
    void lastScanChanged();
    void cleanupCardsChanged();
    void collectionsChanged();
    // The search keys of newer records, texts or labels are made.
    void searchKeysMade();
    void rootCountsChanged();
    void problemsChanged();
    void lastErrorChanged();
    void rootsChanged();
    // After a scan's result was installed and its follow-up jobs started.
    void scanFinished();
    // Files that went to the Trash (the selection forgets them).
    void filesTrashed(const QSet<QString> &paths);
    // Every move to the Trash that moved something, at its end (after
    // filesTrashed, before the caller's `done`).
    void trashMoveFinished(const TrashOutcome &outcome);

private:
    struct Prepared;
    struct ScanOutcome;

    void watcherDidChange();
    void finishScan(std::shared_ptr<ScanOutcome> outcome);
    // The one way a new snapshot is installed (after a scan, a move to the
    // Trash, a tag change): the snapshot, the records per root, then the
    // clean-up cards and the smart collections are started. `sequence` is
    // the last edit the snapshot shows.
    void apply(const Prepared &prepared, quint64 sequence);
    void recordEdit(LibraryEdit edit);
    void buildEdits();
    void pruneEdits();
    QList<LibraryEdit> editsAfter(quint64 sequence) const;
    std::optional<FileItem> currentItem(const QString &path) const;
    void finishTrash(const TrashOutcome &outcome);
    void writeTagLists(const QList<std::pair<FileItem, QStringList>> &changes);
    void startCleanupCards(const QList<FileItem> &items);
    // Makes the search keys of the records, texts and labels of now in the
    // background, unless they are made; one run at a time, and one more
    // after it when asked meanwhile.
    void makeSearchKeys();
    void setIsScanning(bool scanning);
    void setRootCounts(const QHash<QString, int> &counts);

    Services m_services;
    Defaults &m_defaults;

    LibrarySnapshot m_snapshot;
    bool m_isScanning = false;
    std::optional<QDateTime> m_lastScan;
    QList<CleanupCard> m_cleanupCards;
    qint64 m_reclaimableBytes = 0;
    SmartCollections m_collections;
    QHash<QString, int> m_rootCounts;
    QHash<QString, FolderProblem> m_problems;
    QString m_lastError;
    QStringList m_roots;
    TextIndex *m_textIndex = nullptr;
    DuplicateModel *m_dupes = nullptr;
    std::unique_ptr<FolderWatcher> m_watcher;
    Debouncer m_pendingRefresh;
    Debouncer m_collectionsJob;
    // The newest sources whose search keys are made (when any are), whether
    // keys are being made, and whether newer ones are wanted after them.
    std::optional<SearchSources> m_keyed;
    bool m_makingKeys = false;
    bool m_keysWanted = false;
    bool m_rescanRequested = false;

    // Edits not yet in every snapshot that must show them: the installed
    // snapshot shows those up to m_installedSequence, and a running scan
    // needs those after m_scanStartSequence.
    QList<LibraryEdit> m_edits;
    quint64 m_lastSequence = 0;
    quint64 m_installedSequence = 0;
    quint64 m_scanStartSequence = 0;
    // Counts installations, so that a build made from an older snapshot is
    // not installed over a newer one.
    quint64 m_installation = 0;
    bool m_editBuildRunning = false;
    // Counts clean-up card jobs: only the newest one's cards are kept.
    quint64 m_cardsJob = 0;
};
