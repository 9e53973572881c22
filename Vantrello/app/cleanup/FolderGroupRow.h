#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QHash>
#include <QWidget>

class DuplicateModel;
class QCheckBox;

// One group of duplicate folders on the duplicates page: "{n} identical
// folders", the first folder's name and file count, what moving the
// non-keepers frees, then one line per folder (mark box, icon, path with the
// home folder as "~", KEEP on the keeper, size and when it changed, a button
// that shows the folder in the file manager). Marks follow the model live.
// Main thread; the model outlives the row.
class FolderGroupRow : public QWidget
{
    Q_OBJECT

public:
    FolderGroupRow(const FolderGroup &group, DuplicateModel &model, QWidget *parent = nullptr);

    static int rowHeight(const FolderGroup &group);

    QCheckBox *markBox(const QString &path) const;

private:
    QWidget *makeLine(const FolderInfo &folder);
    void showMarks();

    FolderGroup m_group;
    DuplicateModel &m_model;
    QHash<QString, QCheckBox *> m_boxes;
};
