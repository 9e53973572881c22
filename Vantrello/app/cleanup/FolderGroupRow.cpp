/*
 * Lays out one duplicate group as a widget: the shared frame with its headline, then a line for
 * each folder. The constructor builds the lines once through makeLine(), which also files each
 * mark box in m_boxes under its folder's path. A tick goes from the box to the model; marks come
 * back through markedFoldersChanged to showMarks(), which sets the boxes with their signals
 * blocked, so the two do not chase each other.
 */
#include "Vantrello/app/cleanup/FolderGroupRow.h"

#include "Vantrello/app/cleanup/GroupRowFrame.h"
#include "Vantrello/app/cleanup/KeepBadge.h"
#include "Vantrello/app/cleanup/MarkBoxes.h"
#include "Vantrello/app/cleanup/RevealFolderButton.h"
#include "Vantrello/app/shell/ElidedLabel.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int lineHeight = 30;
constexpr int headerHeight = 24;
} // namespace

int FolderGroupRow::rowHeight(const FolderGroup &group)
{
    // Needs only the group, not a built row. The 12 is the frame's top and bottom margin of 6
    // each, and the 8s are its spacing: two folders give 12 + 24 + 8 + 2 * 38 = 120. Change it
    // together with groupRowFrame().
    return 12 + headerHeight + 8 + int(group.folders.size()) * (lineHeight + 8);
}

FolderGroupRow::FolderGroupRow(const FolderGroup &group, DuplicateModel &model, QWidget *parent)
    : QWidget(parent)
    , m_group(group)
    , m_model(model)
{
    setObjectName(QStringLiteral("folderGroupRow"));
    // A group without folders falls back to a default FolderInfo, as first() must not be called on
    // an empty list.
    const FolderInfo first = group.folders.isEmpty() ? FolderInfo() : group.folders.first();
    QVBoxLayout *column = groupRowFrame(
        this, formatCountOf(group.folders.size(), QStringLiteral("identical folder"), CountGrouping::plain),
        QStringLiteral("· %1 · %2")
            .arg(QFileInfo(first.path).fileName(),
                 formatCountOf(first.fileCount, QStringLiteral("file"), CountGrouping::plain)),
        group.reclaimableBytes());

    for (const FolderInfo &folder : group.folders)
        column->addWidget(makeLine(folder));
    column->addStretch(1);

    connect(&model, &DuplicateModel::markedFoldersChanged, this, &FolderGroupRow::showMarks);
    // The signal tells only of later changes, so marks set before this row existed are read here,
    // once m_boxes is filled.
    showMarks();
}

QWidget *FolderGroupRow::makeLine(const FolderInfo &folder)
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("folderLine"));
    line->setFixedHeight(lineHeight);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *box = new QCheckBox(line);
    box->setAccessibleName(folder.path);
    const QString path = folder.path;
    // The lambda holds its own copy of the path, since `folder` is a reference that may be gone
    // when the box is toggled.
    connect(box, &QCheckBox::toggled, this, [this, path](bool on) { m_model.setFolderMarked(path, on); });
    row->addWidget(box);
    m_boxes.insert(path, box);

    auto *icon = new QLabel(line);
    // One provider serves the lines of all rows, made at the first call.
    static const QFileIconProvider icons;
    icon->setPixmap(icons.icon(QFileIconProvider::Folder).pixmap(22, 22));
    row->addWidget(icon);

    // As wide as the path, the keeper's badge right after it; cut in the
    // middle when the line is short, as both ends of a path tell.
    const QString shown = abbreviateHome(path);
    auto *pathLabel = new ElidedLabel(shown, Qt::ElideMiddle, line);
    pathLabel->setObjectName(QStringLiteral("folderPath"));
    pathLabel->setToolTip(shown);
    row->addWidget(pathLabel);
    // The keeper is found by its exact path, so `keep` must be spelled as in the folder list.
    if (path == m_group.keep)
        row->addWidget(new KeepBadge(line));
    row->addStretch(1);

    QLabel *details = plainLabel(QStringLiteral("%1 · changed %2")
                                     .arg(formatByteCount(folder.size),
                                          formatRelativeDate(folder.modified, QDateTime::currentDateTime())),
                                 line, QStringLiteral("folderDetails"));
    details->setFont(scaledFont(details->font(), captionScale));
    setTextTone(details, TextTone::secondary);
    row->addWidget(details);

    row->addWidget(revealFolderButton(path, line));
    return line;
}

void FolderGroupRow::showMarks()
{
    showMarkBoxes(m_boxes, m_model.markedFolders());
}

QCheckBox *FolderGroupRow::markBox(const QString &path) const
{
    // Null for a path that has no line in this group.
    return m_boxes.value(path);
}
