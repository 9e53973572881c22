#include "Vantrello/fileops/StoredUndoRecord.h"

#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/Background.h"

#include <utility>

namespace {

// Storing the record rewrites and syncs it whole: a few times a minute keeps
// that a small part of a long batch.
constexpr qint64 kStoreEveryMs = 3000;

} // namespace

StoredUndoRecord::StoredUndoRecord(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    runInBackground(
        TaskPriority::UserFiles, this, [path = m_path] { return loadUndoRecord(path); },
        [this](const QList<RenameRecord> &stored) {
            m_reading = false;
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

void UndoRecordKeeper::recorded(const QList<RenameRecord> &soFar)
{
    if (m_sinceStored.isValid() && !m_sinceStored.hasExpired(kStoreEveryMs))
        return;
    storeUndoRecord(m_path, soFar);
    m_sinceStored.start();
}

void UndoRecordKeeper::finish(const QList<RenameRecord> &all)
{
    if (!all.isEmpty())
        storeUndoRecord(m_path, all);
}
