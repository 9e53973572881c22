#pragma once

#include "Vantrello/fileops/RenameRecord.h"

#include <QList>
#include <QObject>
#include <QString>

// The undo record of the sorter or of the renamer: its moves in memory, and
// the data file that keeps them across restarts (UndoRecordFile). Main
// thread. The file of a large batch takes longer than a frame to parse, so
// it is read on a worker after creation: until it arrives there is nothing to
// undo (isReading), and moves set before then stand over the stored ones.
class StoredUndoRecord : public QObject
{
    Q_OBJECT

public:
    explicit StoredUndoRecord(QString path, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    const QList<RenameRecord> &moves() const { return m_moves; }
    // Replaces the moves in memory (the file is the work's to write).
    void setMoves(const QList<RenameRecord> &moves);
    bool isReading() const { return m_reading; }

Q_SIGNALS:
    // The moves changed: set, or read from the file.
    void changed();

private:
    QString m_path;
    QList<RenameRecord> m_moves;
    bool m_reading = true;
    bool m_set = false;
};

// Stores the undo record of a batch, or of its undo, on its worker thread
// ahead of the moves: before a group of moves begins, the stored record
// names them as under way (storeUndoRecord with PendingMoves), synced, so
// that a kill or a crash at any moment leaves a record that names every file
// moved and none moved back. Groups grow with the batch (groupSize): a batch
// of n files rewrites its record about log2(n) times.
class UndoRecordKeeper
{
public:
    explicit UndoRecordKeeper(QString path);

    // How many moves the next group takes when `done` are done so far.
    static qsizetype groupSize(qsizetype done);

    // Before a group of moves: the record becomes `made` (this batch's
    // moves so far) followed by `planned` (from, to and the identity of the
    // file at `from`). False when it could not be written: then the group
    // must not begin.
    bool storeAheadOfMoves(const QList<RenameRecord> &made, const QList<RenameRecord> &planned);
    // Before moving back records[first, first + count) of `records` (what
    // the undo has not yet moved back, in their order).
    bool storeAheadOfUndo(const QList<RenameRecord> &records, qsizetype first, qsizetype count);

    // When a batch of moves ends, with all its moves: a batch that made none
    // leaves the record of the batch before as it was (it is read again
    // before the first group replaces it).
    void finishMoves(const QList<RenameRecord> &all);
    // When an undo ends, with the records it leaves.
    void finishUndo(const QList<RenameRecord> &kept);

private:
    QString m_path;
    std::optional<QList<RenameRecord>> m_before; // set once something was stored ahead of moves
};
