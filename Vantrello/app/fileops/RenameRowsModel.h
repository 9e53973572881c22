#pragma once

#include "Vantrello/library/FileItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

// The rename sheet's preview rows: a checkbox, the thumbnail, and the current
// name (or why the new name cannot be used) above the editable new name
// (with the extension after it). The rows
// are painted and edited through RenameNameDelegate, so a batch of any size
// builds no widgets per row. Main thread.
class RenameRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        FileItem item;
        QString newName;
        bool include = true;
        // Whether the new name is the user's: typed in the row, or made from
        // the options they set. Only such a name is refused on its row; a
        // suggestion, or the empty name of a file still waiting for one, is
        // not.
        bool fromUser = false;
    };
    enum Column { IncludeColumn, ThumbnailColumn, NameColumn, ColumnCount };
    // ProblemRole: why the user's new name of an included row cannot be
    // used (see nameProblem); empty when it can or is not the user's.
    enum Role { CurrentNameRole = Qt::UserRole + 1, ExtensionRole, PlaceholderRole, ProblemRole };

    explicit RenameRowsModel(QObject *parent = nullptr);

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);
    // Sets one row's name and switch from a suggestion that arrived.
    void setSuggestedRow(int row, const QString &newName, bool include);
    // The row of a file, in constant time.
    std::optional<int> rowOf(const QString &path) const;
    // Once renamed, nothing can be edited any more.
    void setLocked(bool locked);
    // Whether a row's empty name field reads "Reading…" instead of "New name".
    void setReadingTest(std::function<bool(const FileItem &)> reading) { m_reading = std::move(reading); }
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
    QList<Row> m_rows;
    QHash<QString, int> m_positions; // path -> row
    std::function<bool(const FileItem &)> m_reading;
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

