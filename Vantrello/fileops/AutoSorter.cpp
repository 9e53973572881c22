/*
 * Sorts files lying directly in Downloads into folders chosen by the user's rules, by hand or
 * automatically, and can undo the last sort. Planning and moving are separate: plan() pairs files
 * with rules without touching the disk's contents, and perform() hands the pairs to moveFiles(),
 * which names every target in the undo record before moving anything. autoSortTick() plans in the
 * background and feeds the same perform(). Rules, the automatic switch and its start time are held
 * in members and written together by save(), so members must be set before it is called.
 */
#include "Vantrello/fileops/AutoSorter.h"

#include "Vantrello/fileops/FreeName.h"
#include "Vantrello/fileops/SortRuleList.h"
#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/UserFolders.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace {

const QString kSortRules = QStringLiteral("sortRules");
const QString kUnreadable = QStringLiteral("sortRules.unreadable");
const QString kAutoSortEnabled = QStringLiteral("autoSortEnabled");
const QString kAutoSortSince = QStringLiteral("autoSortSince");

// Extensions of files a browser or download tool is still writing.
bool isPartialDownload(const QString &ext)
{
    static const QSet<QString> partial = {
        QStringLiteral("crdownload"), QStringLiteral("download"), QStringLiteral("part"),
        QStringLiteral("partial"),    QStringLiteral("opdownload"), QStringLiteral("tmp"),
    };
    return partial.contains(ext);
}

// Falls back to the creation time when no added time is known.
QDateTime arrival(const FileItem &item)
{
    return item.added().value_or(item.created());
}

} // namespace

// Accepts "~", "~/..." and absolute paths; anything else, such as "Documents" or "~name/x", gives
// nothing. With the home folder /home/u, "~/a/../b" becomes /home/u/b.
std::optional<QString> expandDestination(const QString &destination)
{
    // Cleaned of "." and ".." steps: the folder is named as it reads, and
    // the operation journal records only such paths.
    if (destination == QLatin1String("~"))
        return QDir::cleanPath(homePath());
    if (destination.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(homePath() + destination.mid(1));
    if (destination.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(destination);
    return std::nullopt;
}

AutoSorter &AutoSorter::shared()
{
    // Created on first use and not deleted, so it stays usable while the process shuts down.
    static AutoSorter *sorter = new AutoSorter(Defaults::shared(), sortUndoRecordPath());
    return *sorter;
}

AutoSorter::AutoSorter(Defaults &defaults, QString undoRecordPath, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
    , m_undoRecord(std::move(undoRecordPath))
{
    connect(&m_undoRecord, &StoredUndoRecord::changed, this, &AutoSorter::lastMovesChanged);
    // Rules that cannot be decoded wait in m_unreadablePending; loading writes nothing, and the
    // next save() puts them aside.
    DecodedRules decoded = decodeSortRules(m_defaults.value(kSortRules));
    m_rules = std::move(decoded.rules);
    m_unreadablePending = std::move(decoded.unreadable);
    m_autoEnabled = m_defaults.boolValue(kAutoSortEnabled, false);
    m_enabledSince = m_defaults.dateValue(kAutoSortSince);
    // Picks up changes made to the switch elsewhere. Writes by save() may arrive here as well, and
    // takeStoredAutoEnabled() ignores them because the stored value then equals the member.
    connect(&m_defaults, &Defaults::valueChanged, this, [this](const QString &key) {
        if (key == kAutoSortEnabled)
            takeStoredAutoEnabled();
    });
}

// Saves even when the rules are equal, but signals only a real change, and only after it is
// stored.
void AutoSorter::setRules(const QList<SortRule> &rules)
{
    const bool changed = rules != m_rules;
    m_rules = rules;
    save();
    if (changed)
        Q_EMIT rulesChanged();
}

void AutoSorter::setAutoEnabled(bool enabled)
{
    const bool switchedOn = enabled && !m_autoEnabled;
    const bool changed = enabled != m_autoEnabled;
    m_autoEnabled = enabled;
    // Only going from off to on moves the start time. Enabling again while already on keeps it, so
    // files that arrived since the first switch stay eligible.
    if (switchedOn)
        m_enabledSince = m_now();
    save();
    if (changed)
        Q_EMIT autoEnabledChanged();
}

void AutoSorter::takeStoredAutoEnabled()
{
    const bool stored = m_defaults.boolValue(kAutoSortEnabled, false);
    // Going through setAutoEnabled() gives an outside change the same start time, saving and
    // signal as a direct call.
    if (stored != m_autoEnabled)
        setAutoEnabled(stored);
}

void AutoSorter::setLastMoves(const QList<RenameRecord> &moves)
{
    m_undoRecord.setMoves(moves);
}

int AutoSorter::unreadableRuleCount() const
{
    if (m_unreadablePending.isEmpty())
        return unreadableCount(m_defaults.value(kUnreadable));
    // Counts the pending rules as if they had already been merged into the stored ones, without
    // writing them, so the number covers both before the first save.
    return unreadableCount(mergeUnreadable(m_defaults.value(kUnreadable), m_unreadablePending));
}

void AutoSorter::save()
{
    // Rules that could not be read go aside before the list is set again:
    // every write of the settings from then on holds them beside the
    // readable ones, so writing those never loses the others.
    if (!m_unreadablePending.isEmpty()) {
        m_defaults.setValue(kUnreadable, mergeUnreadable(m_defaults.value(kUnreadable), m_unreadablePending));
        m_unreadablePending = {};
        Q_EMIT unreadableRulesChanged();
    }
    m_defaults.setValue(kSortRules, encodeSortRules(m_rules));
    m_defaults.setValue(kAutoSortEnabled, m_autoEnabled);
    if (m_enabledSince)
        m_defaults.setDate(kAutoSortSince, *m_enabledSince);
    else
        m_defaults.remove(kAutoSortSince);
}

QList<AutoSorter::PlannedMove> AutoSorter::plan(const QList<FileItem> &items) const
{
    return plan(m_rules, items, userFolderPath(UserFolder::Downloads));
}

// Keeps direct children only: the last slash must sit right where the Downloads path ends. For
// /home/u/Downloads (17 characters), /home/u/Downloads/a.pdf has it at 17 and is kept, while
// /home/u/Downloads/x/a.pdf has it at 19 and is not. The folder path must therefore come without a
// trailing slash.
QList<FileItem> AutoSorter::sortableFiles(const QList<FileItem> &items, const QString &downloads)
{
    QList<FileItem> files;
    if (downloads.isEmpty())
        return files;
    for (const FileItem &item : items) {
        const QString &path = item.path();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash == downloads.size() && path.startsWith(downloads) && !isPartialDownload(item.ext()))
            files.append(item);
    }
    return files;
}

// The first enabled rule that matches a file decides about it, so the order of the rules matters.
// Rules are prepared once, before the loop over the files.
QList<AutoSorter::PlannedMove> AutoSorter::plan(const QList<SortRule> &rules, const QList<FileItem> &items,
                                                const QString &downloads)
{
    struct Active
    {
        // Points into the caller's list, which outlives this call; the planned moves get a copy of
        // the rule.
        const SortRule *rule;
        SortRuleMatcher matcher;
        bool stays; // no usable destination, or Downloads itself
    };
    if (downloads.isEmpty())
        return {};
    const QString downloadsClean = QDir::cleanPath(downloads);
    const QString downloadsCanonical = QFileInfo(downloads).canonicalFilePath();

    std::vector<Active> active;
    for (const SortRule &rule : rules) {
        SortRuleMatcher matcher(rule);
        // A rule without conditions takes no part, so it cannot claim files from the rules after
        // it.
        if (!rule.enabled || !matcher.hasConditions())
            continue;
        const std::optional<QString> destination = expandDestination(rule.destination);
        bool stays = !destination;
        if (destination) {
            // Also through links: a destination that is Downloads under
            // another name would "move" files onto themselves.
            const QString canonical = QFileInfo(*destination).canonicalFilePath();
            // The canonical path is empty for a folder that does not exist yet. Without the
            // isEmpty() test, a missing destination would equal a missing Downloads.
            stays = QDir::cleanPath(*destination) == downloadsClean
                || (!canonical.isEmpty() && canonical == downloadsCanonical);
        }
        active.push_back({&rule, std::move(matcher), stays});
    }
    if (active.empty())
        return {};

    QList<PlannedMove> moves;
    for (const FileItem &item : sortableFiles(items, downloads)) {
        // Lowered once per file, since several rules may be tried on it.
        const QString lowerName = item.name().toLower();
        for (const Active &candidate : active) {
            if (!candidate.matcher.matches(item, lowerName))
                continue;
            if (!candidate.stays)
                moves.append({item, *candidate.rule});
            // Ends the search even when the matching rule stays. If rule 1 keeps PDFs in Downloads
            // and rule 2 sends them to ~/Docs, a PDF is not moved.
            break;
        }
    }
    return moves;
}

// Works in three steps: choose a target for each file, store the planned moves, then move. The
// outcome's records hold the moves really made, and files that could not be moved are reported
// through stay().
FileOperation::Outcome AutoSorter::moveFiles(const QList<PlannedMove> &moves, const FileOperation::FileDone &fileDone,
                                             UndoRecordKeeper *keeper)
{
    // One move: the folder's free names, and where the file goes.
    struct Step
    {
        const PlannedMove *move;
        QString folder;
        // Points into the map of folders, whose elements keep their address while others are
        // inserted.
        TakenNames *names;
        RenameRecord planned;
    };
    FileOperation::Outcome outcome;
    const auto stay = [&](const QString &path, StayReason reason, int error = 0) {
        outcome.stay(path, reason, error);
        if (fileDone)
            fileDone();
    };
    // Every place is chosen, and named in the undo record, before the first
    // file moves. Each destination folder is made and listed once; free
    // names then come from that one listing.
    std::map<QString, TakenNames> folders;
    QList<Step> steps;
    for (const PlannedMove &move : moves) {
        const std::optional<QString> folder = expandDestination(move.rule.destination);
        auto names = folder ? folders.find(*folder) : folders.end();
        // A folder that cannot be made is not entered in the map, so the next file bound for it
        // tries again.
        if (folder && names == folders.end() && QDir().mkpath(*folder))
            names = folders.try_emplace(*folder, *folder).first;
        if (names == folders.end()) {
            stay(move.item.path(), StayReason::noFolder);
            continue;
        }
        const NameParts parts = splitFileName(move.item.name());
        const QString name = names->second.freeName(parts.base, parts.extension);
        // Reserved at once, so that a later file of the same batch cannot be given the same name.
        names->second.take(name);
        const QString from = move.item.path();
        steps.append({&move, *folder, &names->second,
                      {from, *folder + QLatin1Char('/') + name, identityOf(from).value_or(FileIdentity{})}});
    }
    // From `first` on: the moves not yet made.
    const auto storeAhead = [&](qsizetype first) {
        // Stores the moves already made together with those planned from `first` on, so the record
        // stays complete while the batch is under way.
        return UndoRecordKeeper::storeAhead(keeper, outcome.records, steps, first);
    };
    if (!steps.isEmpty() && !storeAhead(0)) {
        // Read before anything else runs, because the calls in stay() could change errno.
        const int error = errno;
        for (const Step &step : std::as_const(steps))
            stay(step.planned.from, StayReason::notRecorded, error);
        return outcome;
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // Files not reached when the operation stops stay where they are and are not reported as
        // stayed.
        if (fileDone.shouldStop(outcome.records.size()))
            break;
        Step &step = steps[i];
        const QString &from = step.planned.from;
        // The plan may be older than the file's present state, so the file is checked again right
        // before its move.
        if (!stillAsFound(step.move->item)) {
            stay(from, StayReason::changedSinceListed);
            continue;
        }
        // A name taken since the listing (by another program) is skipped,
        // the next one named in the record before the move; a file system
        // that keeps refusing names ends the try.
        MoveResult result = moveWithoutReplacing(from, step.planned.to);
        for (int round = 0; result.status == MoveStatus::targetExists && round < 1000; ++round) {
            const NameParts parts = splitFileName(step.move->item.name());
            const QString name = step.names->freeName(parts.base, parts.extension);
            step.names->take(name);
            step.planned.to = step.folder + QLatin1Char('/') + name;
            // The new target is stored before the move is tried, with records for the files
            // already moved. If storing fails, the status becomes notRecorded, which ends the loop
            // and leaves the file in place.
            result = storeAhead(i) ? moveWithoutReplacing(from, step.planned.to)
                                   : MoveResult{MoveStatus::notRecorded, errno};
        }
        if (result.status != MoveStatus::moved) {
            stay(from, stayReasonOf(result.status), result.error);
            continue;
        }
        // Uses the final target, which differs from the first choice when a name had been taken.
        outcome.records.append(recordMove(from, step.planned.to));
        if (fileDone)
            fileDone();
    }
    return outcome;
}

bool AutoSorter::perform(const QList<PlannedMove> &moves, std::function<void(Outcome)> done)
{
    return m_operation.start(
        int(moves.size()),
        [moves, recordPath = m_undoRecord.path()](const FileOperation::FileDone &fileDone) {
            // Built from a copy of the path, so the work does not reach into m_undoRecord, which
            // the completion step updates through setLastMoves().
            UndoRecordKeeper keeper(recordPath);
            FileOperation::Outcome outcome = moveFiles(moves, fileDone, &keeper);
            // Stored before the sort counts as done, so that a restart right
            // after it can still undo it.
            keeper.finishMoves(outcome.records);
            return outcome;
        },
        [this, done = std::move(done)](const FileOperation::Outcome &outcome) {
            // When nothing moved, the last moves held in memory are not replaced by an empty list,
            // and no refresh is asked for.
            if (!outcome.records.isEmpty()) {
                setLastMoves(outcome.records);
                tellMoves(m_hooks, outcome.records);
                requestRefreshLater(m_hooks, this);
            }
            // Optional: an automatic sort passes no callback.
            if (done)
                done({int(outcome.records.size()), outcome.failed, outcome.stayed});
        },
        {QStringLiteral("sorting %1"), QStringLiteral("moved")});
}

bool AutoSorter::undoLastSort(std::function<void(const UndoResult &)> done)
{
    // An undo of nothing would store an empty record over the one being read.
    if (m_undoRecord.isReading())
        return false;
    // The moves the undo keeps are handed to setLastMoves() and become the new last moves.
    return startUndo(m_operation, m_undoRecord.moves(), m_undoRecord.path(), m_hooks, this,
                     [this](const QList<RenameRecord> &kept) { setLastMoves(kept); }, std::move(done));
}

void AutoSorter::autoSortTick(const QList<FileItem> &items)
{
    // A tick during a running operation is dropped rather than queued; the files it would have
    // found are still candidates on a later one.
    if (!m_autoEnabled || !m_enabledSince || m_operation.isRunning())
        return;
    const QDateTime now = m_now();
    const QDateTime since = *m_enabledSince;
    // Copied here so that the background work does not read members that the main thread may
    // change.
    const QList<SortRule> rules = m_rules;
    const QString downloads = userFolderPath(UserFolder::Downloads);
    // A pass over every record: not on the main thread.
    runInBackground(
        TaskPriority::Utility, this,
        [items, now, since, rules, downloads] {
            QList<FileItem> candidates;
            for (const FileItem &item : sortableFiles(items, downloads)) {
                const QDateTime arrived = arrival(item);
                // Takes only files that arrived after the switch was turned on and more than a
                // minute ago. Switched on at 12:00:00, a file from 12:00:30 is left alone at
                // 12:01:20 (50 seconds old) and taken at 12:02:00 (90 seconds old).
                if (arrived > since && arrived.msecsTo(now) > 60'000)
                    candidates.append(item);
            }
            return plan(rules, candidates, downloads);
        },
        [this](const QList<PlannedMove> &moves) {
            // Switched off meanwhile: nothing moves.
            if (m_autoEnabled && !moves.isEmpty())
                perform(moves);
        });
}
