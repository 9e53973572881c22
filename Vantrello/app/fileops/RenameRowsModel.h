#pragma once

#include "Vantrello/fileops/RenamePlan.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>

// The rename sheet's preview rows, shown from its rename plan: a checkbox,
// the thumbnail, and the current name (or why the new name cannot be used)
// above the editable new name (with the extension after it). The rows are
// painted and edited through RenameNameDelegate, so a batch of any size
// builds no widgets per row. Main thread.
class RenameRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Row = RenamePlan::Row;
    enum Column { IncludeColumn, ThumbnailColumn, NameColumn, ColumnCount };
    // ProblemRole: why the user's new name of an included row cannot be
    // used (RenamePlan::problem); empty when it can or is not the user's.
    enum Role { CurrentNameRole = Qt::UserRole + 1, ExtensionRole, PlaceholderRole, ProblemRole };

    // The plan of a batch of `items`.
    explicit RenameRowsModel(const QList<FileItem> &items, QObject *parent = nullptr);

    const RenamePlan &plan() const { return m_plan; }
    const QList<Row> &rows() const { return m_plan.rows(); }
    // The plan takes the options; the rows show the names they made.
    void setOptions(const RenamePlan::OptionsKey &options);
    // The plan stores a file's suggestion; its row shows it when `show`.
    void addSuggestion(const QString &path, const QString &name, bool show);
    // Once renamed, nothing can be edited any more.
    void setLocked(bool locked);
    // Whether a row waiting for its suggestion reads "Reading…" instead of
    // "New name" in its empty name field: while suggestions are being made.
    void setReadingTest(std::function<bool()> reading) { m_reading = std::move(reading); }
    // The placeholders are asked again.
    void placeholdersChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The user changed a name or a switch.
    void rowsEdited();

private:
    void rowsChanged();

    RenamePlan m_plan;
    std::function<bool()> m_reading;
    bool m_locked = false;
};

// The name cell: the current name in small secondary text, below it the new
// name in a field (or its placeholder) followed by "." and the extension.
class RenameNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Where the new name's field lies within the cell.
    static QRect fieldRect(const QStyleOptionViewItem &option);

protected:
    // Tab and Shift+Tab in a name end its editing and move on to the
    // sheet's next or previous control, as anywhere else in the sheet,
    // instead of through the list's cells.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The switch cell: the style's check box in the middle of the cell, outlined
// in the tertiary tone so that it shows against the list in any palette, and
// the focus mark around the box itself. A click in the cell, Space or Select
// flips it.
class RenameCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the box lies within the cell.
    static QRect boxRect(const QStyleOptionViewItem &option);
};

