#include "Vantrello/fileops/AutoSorter.h"

#include "Vantrello/fileops/FreeName.h"
#include "Vantrello/fileops/SortRuleList.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/UserFolders.h"

#include <QDir>
#include <QFileInfo>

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

QDateTime arrival(const FileItem &item)
{
    return item.added().value_or(item.created());
}

} // namespace

std::optional<QString> expandDestination(const QString &destination)
{
    if (destination == QLatin1String("~"))
        return homePath();
    if (destination.startsWith(QLatin1String("~/")))
        return homePath() + destination.mid(1);
    if (destination.startsWith(QLatin1Char('/')))
        return destination;
    return std::nullopt;
}

AutoSorter &AutoSorter::shared()
{
    static AutoSorter *sorter = new AutoSorter(Defaults::shared());
    return *sorter;
}

AutoSorter::AutoSorter(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    DecodedRules decoded = decodeSortRules(m_defaults.value(kSortRules));
    m_rules = std::move(decoded.rules);
    m_unreadablePending = std::move(decoded.unreadable);
    m_autoEnabled = m_defaults.boolValue(kAutoSortEnabled, false);
    m_enabledSince = m_defaults.dateValue(kAutoSortSince);
    connect(&m_defaults, &Defaults::valueChanged, this, [this](const QString &key) {
        if (key == kAutoSortEnabled)
            takeStoredAutoEnabled();
    });
}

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
    if (switchedOn)
        setEnabledSince(m_now());
    save();
    if (changed)
        Q_EMIT autoEnabledChanged();
}

void AutoSorter::takeStoredAutoEnabled()
{
    const bool stored = m_defaults.boolValue(kAutoSortEnabled, false);
    if (stored != m_autoEnabled)
        setAutoEnabled(stored);
}

void AutoSorter::setEnabledSince(const std::optional<QDateTime> &since)
{
    if (since == m_enabledSince)
        return;
    m_enabledSince = since;
    Q_EMIT enabledSinceChanged();
}

void AutoSorter::setLastMoves(const QList<RenameRecord> &moves)
{
    m_lastMoves = moves;
    Q_EMIT lastMovesChanged();
}

int AutoSorter::unreadableRuleCount() const
{
    if (m_unreadablePending.isEmpty())
        return unreadableCount(m_defaults.value(kUnreadable));
    return unreadableCount(mergeUnreadable(m_defaults.value(kUnreadable), m_unreadablePending));
}

void AutoSorter::save()
{
    // Rules that could not be read go aside before the list is written
    // again, so that writing the readable ones never loses the others; the
    // list is not written at all when they cannot be put aside.
    bool rulesSafe = true;
    if (!m_unreadablePending.isEmpty()) {
        rulesSafe = m_defaults.setValue(kUnreadable, mergeUnreadable(m_defaults.value(kUnreadable), m_unreadablePending));
        if (rulesSafe) {
            m_unreadablePending = {};
            Q_EMIT unreadableRulesChanged();
        }
    }
    if (rulesSafe)
        m_defaults.setValue(kSortRules, encodeSortRules(m_rules));
    m_defaults.setValue(kAutoSortEnabled, m_autoEnabled);
    if (m_enabledSince)
        m_defaults.setDate(kAutoSortSince, *m_enabledSince);
    else
        m_defaults.remove(kAutoSortSince);
}

QList<AutoSorter::PlannedMove> AutoSorter::plan(const QList<FileItem> &items) const
{
    struct Active
    {
        const SortRule *rule;
        SortRuleMatcher matcher;
        bool stays; // no usable destination, or Downloads itself
    };
    const QString downloads = userFolderPath(UserFolder::Downloads);
    if (downloads.isEmpty())
        return {};
    const QString downloadsClean = QDir::cleanPath(downloads);
    const QString downloadsCanonical = QFileInfo(downloads).canonicalFilePath();

    std::vector<Active> active;
    for (const SortRule &rule : m_rules) {
        SortRuleMatcher matcher(rule);
        if (!rule.enabled || !matcher.hasConditions())
            continue;
        const std::optional<QString> destination = expandDestination(rule.destination);
        bool stays = !destination;
        if (destination) {
            // Also through links: a destination that is Downloads under
            // another name would "move" files onto themselves.
            const QString canonical = QFileInfo(*destination).canonicalFilePath();
            stays = QDir::cleanPath(*destination) == downloadsClean
                || (!canonical.isEmpty() && canonical == downloadsCanonical);
        }
        active.push_back({&rule, std::move(matcher), stays});
    }
    if (active.empty())
        return {};

    QList<PlannedMove> moves;
    for (const FileItem &item : items) {
        const QString &path = item.path();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash != downloads.size() || !path.startsWith(downloads) || isPartialDownload(item.ext()))
            continue;
        const QString lowerName = item.name().toLower();
        for (const Active &candidate : active) {
            if (!candidate.matcher.matches(item, lowerName))
                continue;
            if (!candidate.stays)
                moves.append({item, *candidate.rule});
            break;
        }
    }
    return moves;
}

AutoSorter::Outcome AutoSorter::perform(const QList<PlannedMove> &moves)
{
    Outcome outcome;
    QList<RenameRecord> records;
    for (const PlannedMove &move : moves) {
        const std::optional<QString> folder = expandDestination(move.rule.destination);
        if (!folder || !QDir().mkpath(*folder) || !stillAsFound(move.item)) {
            ++outcome.failed;
            continue;
        }
        const QString from = move.item.path();
        const Placed placed = placeAtFreeName(*folder + QLatin1Char('/') + move.item.name(), [&](const QString &to) {
            return moveWithoutReplacing(from, to);
        });
        if (placed.result.status != MoveStatus::moved) {
            ++outcome.failed;
            continue;
        }
        records.append(recordMove(from, placed.path));
        if (m_hooks.fileMoved)
            m_hooks.fileMoved(from, placed.path);
    }
    outcome.moved = int(records.size());
    if (!records.isEmpty()) {
        setLastMoves(records);
        requestRefreshLater(m_hooks);
    }
    return outcome;
}

int AutoSorter::undoLastSort()
{
    const int count = undoMoves(m_lastMoves, m_hooks);
    setLastMoves({});
    requestRefreshLater(m_hooks);
    return count;
}

void AutoSorter::autoSortTick(const QList<FileItem> &items)
{
    if (!m_autoEnabled || !m_enabledSince)
        return;
    const QDateTime now = m_now();
    const QDateTime since = *m_enabledSince;
    QList<FileItem> candidates;
    for (const FileItem &item : items) {
        const QDateTime arrived = arrival(item);
        if (arrived > since && arrived.msecsTo(now) > 60'000)
            candidates.append(item);
    }
    const QList<PlannedMove> moves = plan(candidates);
    if (!moves.isEmpty())
        perform(moves);
}
