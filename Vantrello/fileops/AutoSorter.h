#pragma once

#include "Vantrello/fileops/FileOperation.h"
#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/fileops/SortRule.h"
#include "Vantrello/fileops/StoredUndoRecord.h"
#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class Defaults;

// Moves new downloads out of the Downloads folder into the folders the sort
// rules name: plans, performs, undoes the last sort, and sorts on its own
// after each library scan while automatic sorting is on.
//
// Main thread only; the moves of a sort or an undo run on a worker thread
// (operation()), one at a time, and what they change here (the undo record,
// the hooks) is changed on the main thread when they end. The settings "sortRules", "autoSortEnabled" and
// "autoSortSince" are read at creation and written by save(), which every
// assignment of rules or of the switch runs. A change of "autoSortEnabled"
// made elsewhere (the settings window) is taken over as if it were set here.
// Rules stored in a form that cannot be read are never dropped: they are kept
// under "sortRules.unreadable" and counted by unreadableRuleCount(). The undo
// record is kept in a data file of its own, so that undo still works after a
// restart; the record of a large sort takes longer than a frame to read, so
// it is read on a worker after creation.
class AutoSorter : public QObject
{
    Q_OBJECT

public:
    struct PlannedMove
    {
        FileItem item;
        SortRule rule;
    };
    struct Outcome
    {
        int moved = 0;
        int failed = 0;
        QList<StayedFile> stayed; // the files not moved, with why, in plan order
    };

    // The process-wide sorter over Defaults::shared() and the undo record in
    // the data folder, created on first use.
    static AutoSorter &shared();

    // Reads the settings, and starts reading the undo record stored at
    // `undoRecordPath` (loadUndoRecord), which every sort and undo replaces.
    AutoSorter(Defaults &defaults, QString undoRecordPath, QObject *parent = nullptr);

    // What a move asks of the library (its text index, its refresh).
    void setHooks(FileMoveHooks hooks) { m_hooks = std::move(hooks); }
    // The current time; the system clock unless tests give another.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    const QList<SortRule> &rules() const { return m_rules; }
    // Saves; tells rulesChanged only when the list differs.
    void setRules(const QList<SortRule> &rules);

    bool autoEnabled() const { return m_autoEnabled; }
    // Switching on sets enabledSince to now; every call saves.
    void setAutoEnabled(bool enabled);

    std::optional<QDateTime> enabledSince() const { return m_enabledSince; }

    // The moves of the last sort that moved anything, in the order made;
    // after an undo, those it could not undo. Kept across restarts: empty
    // until the stored record has been read (lastMovesChanged then), unless
    // a sort, an undo or setLastMoves came first, which then stands.
    const QList<RenameRecord> &lastMoves() const { return m_undoRecord.moves(); }
    void setLastMoves(const QList<RenameRecord> &moves);
    // Whether the stored undo record is still being read.
    bool isReadingUndoRecord() const { return m_undoRecord.isReading(); }

    // Stored rules that could not be read and were set aside.
    int unreadableRuleCount() const;

    // Writes the three settings (and the rules set aside, when there are
    // new ones).
    void save();

    // plan() of the current rules and Downloads folder.
    QList<PlannedMove> plan(const QList<FileItem> &items) const;
    // The moves `rules` would make now, in item order: files directly in
    // `downloads`, not partial downloads, given to the first active rule
    // that matches; none whose destination is its own folder or is not an
    // absolute or "~" path. Pure; any thread; O(items × active rules).
    static QList<PlannedMove> plan(const QList<SortRule> &rules, const QList<FileItem> &items,
                                   const QString &downloads);
    // The files of `items` that a plan may move: directly in `downloads` and
    // not partial downloads, in item order. Pure; any thread.
    static QList<FileItem> sortableFiles(const QList<FileItem> &items, const QString &downloads);

    // The sort or undo under way (progress, whether one runs).
    FileOperation &operation() { return m_operation; }
    // Moves each file on a worker thread, never replacing anything; a file
    // that changed or vanished since it was planned is not moved and counts
    // as failed, with why. The undo record names every move before it is
    // made, and is stored whole before the work ends.
    // When done, on the main thread: the undo record, the hooks
    // (once for all moves), then `done`. Gives false, doing nothing, while
    // another sort or undo runs.
    bool perform(const QList<PlannedMove> &moves, std::function<void(Outcome)> done = {});
    // Moves the files of the last sort back on a worker thread; `done` gets
    // how many of how many, and which stayed and why. What could not be
    // undone and still may be stays the undo record (a file that is gone is
    // told of and dropped). False, doing nothing, while a sort or undo runs or the
    // stored record is still being read.
    bool undoLastSort(std::function<void(const UndoResult &)> done = {});
    // After each full scan, with all its items: picks the candidates and
    // plans on a worker thread, then performs (unless a sort runs by then).
    void autoSortTick(const QList<FileItem> &items);

    // The moves themselves: blocking, any thread; `fileDone` after each,
    // and `keeper` storing every move ahead of it (storeAheadOfMoves: none is
    // made when that fails).
    static FileOperation::Outcome moveFiles(const QList<PlannedMove> &moves,
                                            const FileOperation::FileDone &fileDone = {},
                                            UndoRecordKeeper *keeper = nullptr);

Q_SIGNALS:
    void rulesChanged();
    void autoEnabledChanged();
    void lastMovesChanged();
    void unreadableRulesChanged();

private:
    void takeStoredAutoEnabled();

    Defaults &m_defaults;
    FileMoveHooks m_hooks;
    std::function<QDateTime()> m_now;
    QList<SortRule> m_rules;
    bool m_autoEnabled = false;
    std::optional<QDateTime> m_enabledSince;
    StoredUndoRecord m_undoRecord;
    QJsonArray m_unreadablePending; // read at creation, not yet set aside
    FileOperation m_operation;
};

// A destination as a folder path: a leading "~" (alone or before "/")
// becomes the home folder; absolute paths stay; anything else is no usable
// folder. "." and ".." steps are cleaned away (QDir::cleanPath); links are
// not resolved.
std::optional<QString> expandDestination(const QString &destination);
