#pragma once

#include "Vantrello/fileops/AutoSorter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

// The plan the auto-sort page shows, kept current off the main thread and
// only for what changed: new records of the library are sifted for the
// files directly in Downloads (one pass over every record, on a worker
// thread); new rules plan only those files again. The newest request wins:
// the result of an older one is dropped.
//
// Main thread; planChanged after each plan taken in.
class SortPlanner : public QObject
{
    Q_OBJECT

public:
    struct Plan
    {
        QList<AutoSorter::PlannedMove> moves;
        QHash<QUuid, int> matches; // rule id -> moves the rule makes
    };

    // `downloads` is the Downloads folder's path (empty: nothing is planned).
    explicit SortPlanner(const QString &downloads, QObject *parent = nullptr);

    const Plan &plan() const { return m_plan; }
    // Whether a newer plan is being made.
    bool isPlanning() const { return m_planning; }

    void setItems(const QList<FileItem> &items);
    void setRules(const QList<SortRule> &rules);

Q_SIGNALS:
    void planChanged();

private:
    void start(std::optional<QList<FileItem>> items);

    QString m_downloads;
    QList<SortRule> m_rules;
    QList<FileItem> m_sortable; // of the last records sifted
    bool m_sifting = false;     // records are being sifted
    quint64 m_generation = 0;
    bool m_planning = false;
    Plan m_plan;
};
