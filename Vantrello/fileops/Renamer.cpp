#include "Vantrello/fileops/Renamer.h"

#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/fileops/FreeName.h"

#include <QUuid>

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
// step fails.
MoveResult renameCaseOnly(const QString &path, const QString &target)
{
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString between = folder + QStringLiteral(".vantrello-rename-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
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
    static Renamer *renamer = new Renamer;
    return *renamer;
}

Renamer::Outcome Renamer::applyRenames(const QList<std::pair<FileItem, QString>> &renames)
{
    Outcome outcome;
    QList<RenameRecord> records;
    for (const auto &[item, newName] : renames) {
        const std::optional<QString> cleaned = cleanFileName(newName);
        if (!cleaned) {
            ++outcome.failed;
            continue;
        }
        const QString path = item.path();
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        const QString extension = splitFileName(item.name()).extension;
        int n = 1;
        QString target = folder + numberedName(*cleaned, extension, n);
        auto isTaken = [&](const QString &candidate) {
            return candidate != path && existsAt(candidate) && !isOwnNameInOtherCase(path, candidate);
        };
        while (isTaken(target))
            target = folder + numberedName(*cleaned, extension, n = n < 2 ? 2 : n + 1);
        if (target == path)
            continue;
        if (!stillAsFound(item)) {
            ++outcome.failed;
            continue;
        }
        MoveResult result;
        for (;;) {
            result = isOwnNameInOtherCase(path, target) ? renameCaseOnly(path, target)
                                                        : renameWithoutReplacing(path, target);
            if (result.status != MoveStatus::targetExists)
                break;
            // Taken since it was checked: the next free number, never the
            // other file's place.
            do
                target = folder + numberedName(*cleaned, extension, n = n < 2 ? 2 : n + 1);
            while (isTaken(target));
            if (target == path)
                break;
        }
        if (result.status != MoveStatus::moved) {
            if (target != path)
                ++outcome.failed;
            continue;
        }
        records.append(recordMove(path, target));
        if (m_hooks.fileMoved)
            m_hooks.fileMoved(path, target);
    }
    if (!records.isEmpty())
        m_lastRenames = records;
    QStringList selected;
    for (const RenameRecord &record : std::as_const(records))
        selected.append(record.to);
    if (m_hooks.select)
        m_hooks.select(selected);
    requestRefreshLater(m_hooks);
    outcome.renamed = int(records.size());
    return outcome;
}

int Renamer::undoLastRenames()
{
    const int count = undoMoves(m_lastRenames, m_hooks);
    m_lastRenames.clear();
    requestRefreshLater(m_hooks);
    return count;
}
