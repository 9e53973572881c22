#pragma once

#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/platform/Trash.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AutoSorter;
class FileOperation;
class LibraryStore;
class Renamer;
struct RestoreOutcome;
struct TrashOutcome;
struct UndoResult;

// What Edit ▸ Undo takes back, newest first: the last move to the Trash
// (its files put back from their records), the last sort (the sorter's
// undo) or the last rename (the renamer's undo). A sort or rename counts as
// new when its operation ends with records that were not there before (an
// undo leaves only some of the old ones); those kept from an earlier run are
// older than anything done in this one.
//
// It also keeps the notice the window shows: after a move to the Trash
// "3 files moved to the Trash", offering Undo; after an undo what it did.
//
// Main thread; the store, sorter and renamer must outlive it.
class UndoHistory : public QObject
{
    Q_OBJECT

public:
    enum class Kind { trash, sort, rename };

    UndoHistory(LibraryStore &store, AutoSorter &sorter, Renamer &renamer, QObject *parent = nullptr);

    // The newest action that can be undone now; absent when none can (none
    // done, or its undo or another operation of its kind under way).
    std::optional<Kind> newest() const;
    // Undoes newest(); false, doing nothing, when there is none.
    bool undo();
    // Puts the files of the last move to the Trash back; false when there
    // is none or it is being undone already.
    bool undoTrash();

    // The notice's text; empty while none is shown.
    const QString &notice() const { return m_notice; }
    // Whether the notice offers Undo (it tells of a move to the Trash that
    // can still be taken back).
    bool noticeOffersUndo() const { return m_noticeOffersUndo; }
    void dismissNotice();

Q_SIGNALS:
    // The notice's text or its Undo changed.
    void noticeChanged();

private:
    // A sort or rename history: its records now, those seen when its last
    // operation started, and when it was last new.
    struct Batches
    {
        std::function<QList<RenameRecord>()> records;
        FileOperation *operation = nullptr;
        QList<RenameRecord> seen;
        quint64 stamp = 0; // 0: from an earlier run
    };

    void watch(Batches &batches);
    bool canUndo(const Batches &batches) const;
    void trashed(const TrashOutcome &outcome);
    void undone(Kind kind, const UndoResult &result);
    void setNotice(const QString &text, bool offersUndo);

    LibraryStore &m_store;
    AutoSorter &m_sorter;
    Renamer &m_renamer;
    Batches m_sorts;
    Batches m_renames;
    QList<TrashedFile> m_trash; // the last move to the Trash that can be undone
    quint64 m_trashStamp = 0;
    bool m_restoring = false;
    quint64 m_clock = 0;
    QString m_notice;
    bool m_noticeOffersUndo = false;
};

// The noun of both texts follows `places`: "file", "folder" when all are
// folders, "item" for a mix.
// One file or folder by its name, "report.pdf moved to the Trash"; several
// counted: "3 files moved to the Trash", "2 folders moved to the Trash",
// "2 items moved to the Trash" (files and folders).
QString trashNoticeText(const QStringList &trashed, const QList<TrashedFile> &places);
// What putting files back did: "3 files put back from the Trash", each that
// stayed named with why ("“a.txt” stayed in the Trash: something else is at
// its place now.").
QString restoreNoticeText(const RestoreOutcome &outcome, const QList<TrashedFile> &places);
