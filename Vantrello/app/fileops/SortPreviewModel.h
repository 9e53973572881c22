#pragma once

#include "Vantrello/fileops/AutoSorter.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

// The auto-sort page's preview: one row per planned move, at most the first
// `kShownMoves` of the plan (the rest is only counted by the page). Rows are
// painted by SortPreviewDelegate, so a long plan costs no widgets; a row's
// picture is the thumbnail loader's (none until it arrives). Main thread.
class SortPreviewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kShownMoves = 200;
    enum Role { DestinationRole = Qt::UserRole + 1, PathRole };

    explicit SortPreviewModel(QObject *parent = nullptr);

    void setPlan(const QList<AutoSorter::PlannedMove> &plan);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<AutoSorter::PlannedMove> m_moves;
};

// Draws a preview row: thumbnail, file name shortened in the middle, an
// arrow and the destination shortened at its start (at most 260 wide).
class SortPreviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
