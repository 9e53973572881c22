#pragma once

#include "Vantrello/fileops/RenameRecord.h"

#include <QElapsedTimer>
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

// Stores the undo record of a batch as the batch goes, on its worker thread:
// at its first move, so that the record of the batch before never outlives
// the start of one that moved something, then every few seconds, so that a
// batch cut short by a kill or a crash can still be undone up to about where
// it was. A batch that moves nothing leaves the stored record alone.
class UndoRecordKeeper
{
public:
    explicit UndoRecordKeeper(QString path);
    // After each move, with every move of the batch so far.
    void recorded(const QList<RenameRecord> &soFar);
    // When the batch ends, with all its moves.
    void finish(const QList<RenameRecord> &all);

private:
    QString m_path;
    QElapsedTimer m_sinceStored;
};
