#pragma once

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/LibrarySnapshot.h"

#include <QList>
#include <QWidget>

// A donut of the library's space by category, 150 by 150: one sector per
// entry in the given order, its angle by the entry's size, coloured by
// categoryColor in the look. Main thread.
class HomeChart : public QWidget
{
    Q_OBJECT
public:
    explicit HomeChart(QWidget *parent = nullptr);

    void setStats(const QList<CategoryStat> &stats, Look look);
    const QList<CategoryStat> &stats() const { return m_stats; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<CategoryStat> m_stats;
    Look m_look = Look::playful;
};
