#pragma once

#include "Vantrello/fileops/RenameRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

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
// ahead of the moves: before the first file moves, the stored record names
// every move about to be made, or made back, as under way
// (storeUndoRecord with PendingMoves), synced, so that a kill or a crash at
// any moment leaves a record that names every file moved and none moved
// back. The whole record is written once ahead and once at the end, however
// many files (again only when a name taken meanwhile changes a move).
class UndoRecordKeeper
{
public:
    explicit UndoRecordKeeper(QString path);

    // Before moves are made: the record becomes `made` (this batch's moves
    // so far) followed by `planned` (from, to and the identity of the file
    // at `from`). False when it could not be written (errno tells why):
    // then none of `planned` may be made.
    bool storeAheadOfMoves(const QList<RenameRecord> &made, const QList<RenameRecord> &planned);
    // Before moving back every one of `records`.
    bool storeAheadOfUndo(const QList<RenameRecord> &records);

    // When a batch of moves ends, with all its moves: a batch that made none
    // leaves the stored record of the batch before as it was.
    void finishMoves(const QList<RenameRecord> &all);
    // When an undo ends, with the records it leaves.
    void finishUndo(const QList<RenameRecord> &kept);

    // storeAheadOfMoves with the planned records of `steps` from `first` on
    // (each step has its record in `planned`); true without a keeper.
    template<typename Steps>
    static bool storeAhead(UndoRecordKeeper *keeper, const QList<RenameRecord> &made, const Steps &steps,
                           qsizetype first)
    {
        if (!keeper)
            return true;
        QList<RenameRecord> planned;
        for (qsizetype i = first; i < qsizetype(steps.size()); ++i)
            planned.append(steps[i].planned);
        return keeper->storeAheadOfMoves(made, planned);
    }

private:
    QString m_path;
    // The stored record before the first write ahead of moves, as its bytes
    // (none when there was no file); absent until then.
    std::optional<std::optional<QByteArray>> m_before;
};
