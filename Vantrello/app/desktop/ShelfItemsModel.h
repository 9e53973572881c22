#pragma once

#include <QAbstractListModel>
#include <QStringList>

class ShelfStore;

// The parked files of a shelf as a list model, one row per entry of
// ShelfStore::urls(), in shelf order. Follows the store: files appended at
// the end are one row insertion, one run of entries taken out is one row
// removal, anything else one reset, so a batch of any size is one change
// of the model. Nothing here reads the files: each row's texts are made
// from its path when a view asks for them. Main thread.
class ShelfItemsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        PathRole = Qt::UserRole, // QString: the entry's path
        FolderRole,              // QString: shelfFolderText() of the path
    };

    explicit ShelfItemsModel(ShelfStore &shelf, QObject *parent = nullptr);

    QString path(int row) const { return m_paths.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the file name (the path's last part), PathRole, FolderRole.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void follow();

    ShelfStore &m_shelf;
    QStringList m_paths; // what the rows show, in step with the signals sent
};

// The parent folder of `path` as the shelf shows it, with the home folder
// written as "~" (Format's abbreviateHome(): "/home/meg" stays itself when
// home is /home/me).
QString shelfFolderText(const QString &path);
