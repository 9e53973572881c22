/*
 * Holds an undo list in memory and, separately, writes its file around a batch. StoredUndoRecord
 * reads the file once and setMoves writes nothing to disk; UndoRecordKeeper writes the file ahead
 * of the moves and again when they end.
 */
#include "Vantrello/fileops/StoredUndoRecord.h"

#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/Background.h"

#include <utility>

StoredUndoRecord::StoredUndoRecord(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    runInBackground(
        TaskPriority::UserFiles, this, [path = m_path] { return loadUndoRecord(path); },
        [this](const QList<RenameRecord> &stored) {
            m_reading = false;
            // m_set is tested, not whether m_moves is empty, because an empty list given to
            // setMoves must also win over the stored moves.
            if (m_set || stored.isEmpty())
                return;
            m_moves = stored;
            Q_EMIT changed();
        });
}

void StoredUndoRecord::setMoves(const QList<RenameRecord> &moves)
{
    m_set = true;
    m_moves = moves;
    Q_EMIT changed();
}

UndoRecordKeeper::UndoRecordKeeper(QString path)
    : m_path(std::move(path))
{
}

bool UndoRecordKeeper::storeAheadOfMoves(const QList<RenameRecord> &made, const QList<RenameRecord> &planned)
{
    // Taken on the first call only: a later one would capture this batch's own pending record
    // instead of the record before it.
    if (!m_before)
        m_before = undoRecordBytes(m_path);
    return storeUndoRecord(m_path, made + planned, {made.size(), planned.size(), PendingMoves::Step::moving});
}

bool UndoRecordKeeper::storeAheadOfUndo(const QList<RenameRecord> &records)
{
    return storeUndoRecord(m_path, records, {0, records.size(), PendingMoves::Step::movingBack});
}

void UndoRecordKeeper::finishMoves(const QList<RenameRecord> &all)
{
    if (!all.isEmpty())
        storeUndoRecord(m_path, all);
    else if (m_before)
        restoreUndoRecord(m_path, *m_before);
}

void UndoRecordKeeper::finishUndo(const QList<RenameRecord> &kept)
{
    storeUndoRecord(m_path, kept);
}
