#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QHash>
#include <QWidget>

class AppState;
class DuplicateModel;
class LibraryStore;
class QCheckBox;

// One group of duplicate files on the duplicates page: "{n} identical copies"
// or "{n} look-alike photos", the first file's name, what moving the
// non-keepers frees, then a sideways strip of tiles (thumbnail with the KEEP
// badge on the keeper, a mark box labelled with the file's folder, the size).
// A tile shows the full path as tooltip, previews on a double click of its
// thumbnail and offers the file actions on a right click. The marks follow
// the model live. Main thread; model, store and state outlive the row.
class DuplicateGroupRow : public QWidget
{
    Q_OBJECT

public:
    DuplicateGroupRow(const DuplicateGroup &group, DuplicateModel &model, LibraryStore &store, AppState &app,
                      QWidget *parent = nullptr);

    // The height every file row takes in the list.
    static int rowHeight();
    static QString headline(const DuplicateGroup &group);

    // The mark box of a member (by path); null for a path not in the group.
    QCheckBox *markBox(const QString &path) const;
    // The tile of a member, where its tooltip and menu live.
    QWidget *tile(const QString &path) const;

private:
    QWidget *makeTile(const FileItem &item);
    void showMarks();

    DuplicateGroup m_group;
    DuplicateModel &m_model;
    LibraryStore &m_store;
    AppState &m_app;
    QHash<QString, QCheckBox *> m_boxes;
    QHash<QString, QWidget *> m_tiles;
};
