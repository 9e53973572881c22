#pragma once

#include "Vantrello/search/SearchFilter.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

// A row of filter chips that shows only as many chips as fit its width,
// followed by "+N more" for the rest and then its trailing widgets (which
// always show). However many filters a pasted text yields, the row makes at
// most the chips it shows, again when its width changes. Old chips go once
// control is back in the event loop: a chip's own button may be what
// changed the filters. Main thread.
class ChipRow : public QWidget
{
    Q_OBJECT

public:
    using Maker = std::function<QWidget *(const SearchFilter &filter, QWidget *parent)>;

    explicit ChipRow(Maker make, QWidget *parent = nullptr);

    void setFilters(const QList<SearchFilter> &filters);
    const QList<SearchFilter> &filters() const { return m_filters; }
    // Widgets placed after the chips and "+N more", in order.
    void addTrailing(QWidget *widget);
    // Fits the row again (after a trailing widget was shown or hidden).
    void relayout();

    // The chips on show, in order.
    const QList<QWidget *> &chips() const { return m_chips; }
    // "+N more"; hidden when every filter has its chip.
    QLabel *moreLabel() const { return m_more; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refit();
    // Puts the chips' controls before the trailing widgets in the Tab
    // chain, and the focus on the chip at `focusedChip` (the one that had it
    // before the row was made again), if any.
    void orderTabStops(qsizetype focusedChip);

    Maker m_make;
    QList<SearchFilter> m_filters;
    QList<QWidget *> m_chips;
    QList<QWidget *> m_trailing;
    QLabel *m_more = nullptr;
    int m_fittedWidth = -1;
};
