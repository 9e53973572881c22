#include "Vantrello/fileops/Renamer.h"

#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/fileops/FreeName.h"
#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/OperationJournal.h"

#include <QFile>
#include <QUuid>

#include <map>

namespace {

// Whether `target` names the file at `path` itself under another letter case
// (a case-insensitive file system): then the name is the file's own.
bool isOwnNameInOtherCase(const QString &path, const QString &target)
{
    if (path.compare(target, Qt::CaseInsensitive) != 0)
        return false;
    const std::optional<FileIdentity> self = identityOf(path);
    const std::optional<FileIdentity> other = identityOf(target);
    return self && other && self->sameFile(*other);
}

// A rename that only changes letter case, where the file system sees both
// names as one: through a hidden name of our own, back again when the second
// step fails. The journal names the hidden name first, so a file left there
// by an interruption gets its name back at the next start.
MoveResult renameCaseOnly(const QString &path, const QString &target)
{
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString between = folder + QStringLiteral(".vantrello-rename-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::optional<FileIdentity> folderIdentity = identityOf(folder);
    if (!folderIdentity)
        return {MoveStatus::failed, errno};
    JournalRecord record;
    record.kind = JournalRecord::Kind::rename;
    record.source = QFile::encodeName(path);
    record.destination = QFile::encodeName(target);
    record.temporary = QFile::encodeName(between);
    record.temporaryDevice = folderIdentity->device;
    const JournalEntry entry(record);
    if (!entry.isWritten())
        return {MoveStatus::notRecorded, entry.error()};
    const MoveResult first = renameWithoutReplacing(path, between);
    if (first.status != MoveStatus::moved)
        return first;
    const MoveResult second = renameWithoutReplacing(between, target);
    if (second.status != MoveStatus::moved)
        renameWithoutReplacing(between, path);
    return second;
}

} // namespace

Renamer &Renamer::shared()
{
    static Renamer *renamer = new Renamer(renameUndoRecordPath());
    return *renamer;
}

Renamer::Renamer(QString undoRecordPath)
    : m_undoRecord(std::move(undoRecordPath))
{
}

FileOperation::Outcome Renamer::renameFiles(const Renames &renames, const FileOperation::FileDone &fileDone,
                                            UndoRecordKeeper *keeper)
{
    // One rename: the file, its folder's free names, and the name chosen.
    struct Step
    {
        const FileItem *item;
        QString cleaned;
        QString extension;
        QString own;
        QString folder;
        TakenNames *names;
        RenameRecord planned;
    };
    FileOperation::Outcome outcome;
    const auto done = [&] {
        if (fileDone)
            fileDone();
    };
    const auto fail = [&] {
        ++outcome.failed;
        done();
    };
    // Every name is chosen, and named in the undo record, before the first
    // file is renamed. Each folder is listed once; free names then come from
    // that listing, kept up to date as if each rename before succeeded (a
    // file's own name is free again for the next), as they are made one
    // after the other.
    std::map<QString, TakenNames> folders;
    QList<Step> steps;
    for (const auto &[item, newName] : renames) {
        const std::optional<QString> cleaned = cleanFileName(newName);
        if (!cleaned) {
            fail();
            continue;
        }
        const QString path = item.path();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = path.left(slash + 1);
        const QString own = path.mid(slash + 1);
        const QString extension = splitFileName(item.name()).extension;
        TakenNames &names = folders.try_emplace(folder, folder).first->second;
        const QString name = names.freeName(*cleaned, extension, own);
        if (name == own) {
            done();
            continue;
        }
        names.release(own);
        names.take(name);
        steps.append({&item, *cleaned, extension, own, folder, &names,
                      {path, folder + name, identityOf(path).value_or(FileIdentity{})}});
    }
    // From `first` on: the renames not yet made.
    const auto storeAhead = [&](qsizetype first) {
        return UndoRecordKeeper::storeAhead(keeper, outcome.records, steps, first);
    };
    if (!steps.isEmpty() && !storeAhead(0)) {
        for (qsizetype i = 0; i < steps.size(); ++i)
            fail();
        return outcome;
    }
    for (Step &step : steps) {
        if (fileDone.shouldStop(outcome.records.size()))
            break;
        const QString &path = step.planned.from;
        // The file keeps its name: the name it was to take is free again.
        const auto stays = [&] {
            step.names->take(step.own);
            step.names->release(step.planned.to.mid(step.folder.size()));
        };
        if (!stillAsFound(*step.item)) {
            stays();
            fail();
            continue;
        }
        MoveResult result;
        bool own = false;
        for (int round = 0; round < 1000; ++round) {
            const QString &target = step.planned.to;
            result = isOwnNameInOtherCase(path, target) ? renameCaseOnly(path, target)
                                                        : renameWithoutReplacing(path, target);
            if (result.status != MoveStatus::targetExists)
                break;
            // Taken since the listing: the next free number, never the
            // other file's place, named in the record before the rename.
            const QString name = step.names->freeName(step.cleaned, step.extension, step.own);
            own = name == step.own;
            if (own)
                break;
            step.names->take(name);
            step.planned.to = step.folder + name;
            if (!storeAhead(&step - steps.data())) {
                result = {MoveStatus::notRecorded, errno};
                break;
            }
        }
        if (own) {
            step.names->take(step.own);
            done();
            continue;
        }
        if (result.status != MoveStatus::moved) {
            stays();
            fail();
            continue;
        }
        outcome.records.append(recordMove(path, step.planned.to));
        done();
    }
    return outcome;
}

bool Renamer::applyRenames(const Renames &renames, std::function<void(Outcome)> done)
{
    return m_operation.start(
        int(renames.size()),
        [renames, recordPath = m_undoRecord.path()](const FileOperation::FileDone &fileDone) {
            UndoRecordKeeper keeper(recordPath);
            FileOperation::Outcome outcome = renameFiles(renames, fileDone, &keeper);
            // Stored before the batch counts as done, so that a restart right
            // after it can still undo it.
            keeper.finishMoves(outcome.records);
            return outcome;
        },
        [this, done = std::move(done)](const FileOperation::Outcome &outcome) {
            if (!outcome.records.isEmpty())
                m_undoRecord.setMoves(outcome.records);
            tellMoves(m_hooks, outcome.records);
            QStringList selected;
            for (const RenameRecord &record : outcome.records)
                selected.append(record.to);
            if (m_hooks.select)
                m_hooks.select(selected);
            requestRefreshLater(m_hooks, &m_operation);
            if (done)
                done({int(outcome.records.size()), outcome.failed});
        },
        {QStringLiteral("renaming %1"), QStringLiteral("renamed")});
}

bool Renamer::undoLastRenames(std::function<void(const UndoResult &)> done)
{
    // An undo of nothing would store an empty record over the one being read.
    if (m_undoRecord.isReading())
        return false;
    return startUndo(m_operation, m_undoRecord.moves(), m_undoRecord.path(), m_hooks, &m_operation,
                     [this](const QList<RenameRecord> &kept) { m_undoRecord.setMoves(kept); }, std::move(done));
}
