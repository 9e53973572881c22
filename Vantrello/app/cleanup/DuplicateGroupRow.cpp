/*
 * Builds one list row for a duplicate group and keeps its check boxes in step with the model. The
 * constructor lays a sideways strip of tiles into the shared row frame; makeTile() builds each
 * tile and files its box and widget in two hashes keyed by path. A toggled box writes to the
 * model, and markedChanged brings the result back through showMarks(), so the model and not the
 * box holds the truth. The thumbnail, menu and box handlers work with paths, not with pointers
 * into the group.
 */
#include "Vantrello/app/cleanup/DuplicateGroupRow.h"

#include "Vantrello/app/cleanup/GroupRowFrame.h"
#include "Vantrello/app/cleanup/KeepBadge.h"
#include "Vantrello/app/cleanup/MarkBoxes.h"
#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Turns a double click on a thumbnail into a preview of its file.
class PreviewOnDoubleClick : public QObject
{
public:
    // The parent is the thumbnail being watched, so the filter is deleted together with it.
    PreviewOnDoubleClick(QString path, AppState &app, QObject *parent)
        : QObject(parent), m_path(std::move(path)), m_app(app)
    {
    }

protected:
    // Returning true ends the event here, so the thumbnail does not handle the double click as
    // well; every other event takes the normal route.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_app.setQuickLookURL(m_path);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_path;
    AppState &m_app;
};

// The inner QFileInfo strips the file name and the outer one takes the last part of what is left:
// "/a/b/c.jpg" gives "/a/b" and then "b". A file directly in the root gives an empty name.
QString parentFolderName(const QString &path)
{
    return QFileInfo(QFileInfo(path).path()).fileName();
}

} // namespace

// The list asks for this before any row exists, so it cannot depend on a group. A tile has to fit
// into it: the strip shows no vertical scroll bar for anything taller.
int DuplicateGroupRow::rowHeight()
{
    return 178;
}

QString DuplicateGroupRow::headline(const DuplicateGroup &group)
{
    const QString noun = group.kind == DuplicateGroup::Kind::exact ? QStringLiteral("identical copy")
                                                                   : QStringLiteral("look-alike photo");
    return formatCountOf(group.items.size(), noun, CountGrouping::plain);
}

DuplicateGroupRow::DuplicateGroupRow(const DuplicateGroup &group, DuplicateModel &model, LibraryStore &store,
                                     AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_group(group)
    , m_model(model)
    , m_store(store)
    , m_app(app)
{
    setObjectName(QStringLiteral("duplicateGroupRow"));
    // first() must not be called on an empty list, so an empty group gets an empty name.
    const QString firstName = group.items.isEmpty() ? QString() : group.items.first().name();
    QVBoxLayout *column = groupRowFrame(this, DuplicateGroupRow::headline(group), QStringLiteral("· ") + firstName,
                                        group.reclaimableBytes());

    auto *strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("tileStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFocusPolicy(Qt::NoFocus);
    // Hiding the bars does not turn scrolling off: a strip wider than the row still moves with a
    // sideways wheel or trackpad gesture.
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto *tiles = new QWidget;
    tiles->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    for (const FileItem &item : group.items)
        row->addWidget(makeTile(item), 0, Qt::AlignTop);
    row->addStretch(1);
    strip->setWidget(tiles);
    strip->viewport()->setAutoFillBackground(false);
    column->addWidget(strip, 1);

    connect(&model, &DuplicateModel::markedChanged, this, &DuplicateGroupRow::showMarks);
    // The boxes start unchecked, so marks set before this row was made have to be fetched once; it
    // must come after the tiles, which fill m_boxes.
    showMarks();
}

QWidget *DuplicateGroupRow::makeTile(const FileItem &item)
{
    // A copy, because the handlers below capture it and run long after the item reference has
    // gone.
    const QString path = item.path();
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("duplicateTile"));
    tile->setToolTip(path);
    tile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tile, &QWidget::customContextMenuRequested, this, [this, tile, path](const QPoint &at) {
        // The menu belongs to the window: a move to the Trash from it
        // rebuilds the list, and with it this row.
        auto *menu = new FileActionsMenu({path}, m_store, m_app, window());
        // popup() returns at once and the window owns the menu, so without this each right click
        // would leave another menu behind until the window closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(tile->mapToGlobal(at));
    });
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *thumbnail = new ThumbnailView(path, 220, tile);
    thumbnail->setFixedSize(110, 86);
    thumbnail->installEventFilter(new PreviewOnDoubleClick(path, m_app, thumbnail));
    // The badge is a child of the thumbnail and in no layout, so its position counts from the
    // thumbnail's top left corner.
    if (path == m_group.keep) {
        auto *badge = new KeepBadge(thumbnail);
        badge->move(4, 4);
    }
    column->addWidget(thumbnail, 0, Qt::AlignHCenter);

    auto *box = new QCheckBox(tile);
    box->setFixedWidth(120);
    box->setFont(scaledFont(box->font(), captionScale));
    const QString folder = parentFolderName(path);
    // The metrics come from the box's font, so the smaller font must be set first. The text gets
    // 96 of the 120 pixels, which leaves 24 for the check mark and its gap; the accessible name
    // keeps the folder uncut.
    box->setText(box->fontMetrics().elidedText(folder, Qt::ElideRight, 96));
    box->setAccessibleName(folder);
    connect(box, &QCheckBox::toggled, this, [this, path](bool on) { m_model.setFileMarked(path, on); });
    column->addWidget(box, 0, Qt::AlignHCenter);
    m_boxes.insert(path, box);

    QLabel *size = plainLabel(formatByteCount(item.size()), tile, QStringLiteral("tileSize"));
    size->setFont(scaledFont(size->font(), 0.78));
    setTextTone(size, TextTone::secondary);
    column->addWidget(size, 0, Qt::AlignHCenter);
    m_tiles.insert(path, tile);
    return tile;
}

void DuplicateGroupRow::showMarks()
{
    showMarkBoxes(m_boxes, m_model.marked());
}

QCheckBox *DuplicateGroupRow::markBox(const QString &path) const
{
    return m_boxes.value(path);
}

QWidget *DuplicateGroupRow::tile(const QString &path) const
{
    return m_tiles.value(path);
}
