#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QScrollArea>
#include <QTimer>

#include <functional>

// A vertical list of rows of known heights whose row widgets exist only
// while they are in view (plus a margin): thousands of rows cost a list of
// heights, not a widget tree each. Rows are made on demand by the caller's
// factory and deleted when they scroll far out of view. Rows in view are made
// first; one turn of the event loop makes rows for a few milliseconds at most
// (at least one) and leaves the rest to the next turns. Main thread.
class LazyRowList : public QScrollArea
{
    Q_OBJECT

public:
    using RowFactory = std::function<QWidget *(qsizetype row, QWidget *parent)>;

    explicit LazyRowList(QWidget *parent = nullptr);

    // Replaces every row: `heights` gives each row's height; rows already
    // made are dropped.
    void setRows(const QList<int> &heights, RowFactory factory);
    // Adds rows after the last one; rows already made stay. `factory` takes
    // over for every row, old and new.
    void appendRows(const QList<int> &heights, RowFactory factory);
    qsizetype rowCount() const { return m_heights.size(); }
    // The widget of a row when it is currently made, else null (also for a
    // row in view for the few turns until it is made).
    QWidget *rowWidget(qsizetype row) const;
    // Scrolls so that the row is in view; it is made at once.
    void scrollToRow(qsizetype row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layoutVisibleRows();
    void makeRow(qsizetype row);
    qsizetype rowAt(int y) const;

    QWidget *m_canvas = nullptr;
    QList<int> m_heights;
    QList<int> m_tops; // running sums: the top of each row
    RowFactory m_factory;
    QHash<qsizetype, QWidget *> m_made;
    // Makes the rows one turn left over.
    QTimer m_more;
    // The time spent making rows in this turn of the event loop.
    QElapsedTimer m_turn;
    bool m_turnOpen = false;
};
