#pragma once

#include <QTableView>

class FileCollectionView;

// The file collection view's table: the platform's selection rules, plus the
// collection's keys, menu and one-file drags; its columns fitted to their
// texts and to the width there is. Main thread.
class FileTable : public QTableView
{
public:
    FileTable(FileCollectionView *owner, QWidget *parent);

    void setModel(QAbstractItemModel *model) override;

protected:
    // The viewport narrows also when the vertical scroll bar appears.
    bool viewportEvent(QEvent *event) override;

    // Each column as wide as its texts in the first rows (a long list is
    // not measured whole: its rows are of the same kinds), the name taking
    // the rest; a short width narrows the name, then the kind and source,
    // never the size or the date, and leaves out the source, then the kind,
    // when even that is not enough.
    void fitColumnsToWidth();

    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A drag carries the one file it started on, not the selection.
    void startDrag(Qt::DropActions) override;

private:
    FileCollectionView *m_owner;
};
