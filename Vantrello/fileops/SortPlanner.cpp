/*
 * Plans the moves of the sort rules on a worker thread and takes the result in on the planner's
 * own thread. Both setters lead to start, which hands the worker copies of the rules and the
 * sifted files, so members are touched only outside it.
 */
#include "Vantrello/fileops/SortPlanner.h"

#include "Vantrello/platform/Background.h"

SortPlanner::SortPlanner(const QString &downloads, QObject *parent)
    : QObject(parent)
    , m_downloads(downloads)
{
}

void SortPlanner::setItems(const QList<FileItem> &items)
{
    start(items);
}

void SortPlanner::setRules(const QList<SortRule> &rules)
{
    // The running pass holds the old rules; its completion compares them with m_rows' counterpart
    // here, m_rules, and plans again when they differ.
    m_rules = rules;
    // Records being sifted are planned with the new rules when they arrive.
    if (m_sifting)
        return;
    start(std::nullopt);
}

void SortPlanner::start(std::optional<QList<FileItem>> items)
{
    // Each start outdates those before it: if 1 is still running when 2 starts, the result of 1
    // fails the comparison below and is dropped.
    const quint64 generation = ++m_generation;
    m_planning = true;
    m_sifting = items.has_value();
    struct Result
    {
        std::optional<QList<FileItem>> sortable; // set when records were sifted
        Plan plan;
    };
    runInBackground(
        TaskPriority::UserInitiated, this,
        [items = std::move(items), sortable = m_sortable, rules = m_rules, downloads = m_downloads] {
            Result result;
            if (items)
                result.sortable = AutoSorter::sortableFiles(*items, downloads);
            result.plan.moves = AutoSorter::plan(rules, result.sortable.value_or(sortable), downloads);
            for (const AutoSorter::PlannedMove &move : std::as_const(result.plan.moves))
                ++result.plan.matches[move.rule.id];
            return result;
        },
        [this, generation, rules = m_rules](Result result) {
            if (generation != m_generation)
                return;
            // Stored before the rules are compared, because the restart plans from m_sortable.
            if (result.sortable)
                m_sortable = std::move(*result.sortable);
            m_sifting = false;
            if (rules != m_rules) {
                // The rules changed while records were sifted.
                start(std::nullopt);
                return;
            }
            m_planning = false;
            m_plan = std::move(result.plan);
            Q_EMIT planChanged();
        });
}
