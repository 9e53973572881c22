/*
 * Paints one file with the grid delegate's painter and handles its clicks, drags, opening and menu
 * itself. The selection and the look are read from the shared state at each paint, so their change
 * signals only need to ask for a repaint. The thumbnail comes from the shared loader, either at
 * once or later through its signal, and is matched to the tile by key.
 */
#include "Vantrello/app/library/FileTile.h"

#include "Vantrello/app/library/GridTileDelegate.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/library/TileContextMenu.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/FileDrag.h"
#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/FileManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

FileTile::FileTile(const FileItem &item, int size, LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_size(size)
    , m_store(store)
    , m_app(app)
    , m_opener(openWithDesktop)
{
    setToolTip(item.path());
    setFixedSize(sizeHint());
    // The loader is shared, so this hears of other tiles' images too; the key picks out the one
    // for the file shown now, also after setItem has changed it. An image that is already there is
    // kept.
    connect(&ThumbnailLoader::shared(), &ThumbnailLoader::loaded, this,
            [this](const QString &loadedKey, const QImage &image) {
                if (loadedKey == m_thumbnailKey && m_thumbnail.isNull()) {
                    m_thumbnail = image;
                    update();
                }
            });
    // The key is set before the image is asked for, so that a later answer can be recognised.
    // Until then the thumbnail is a null image.
    m_thumbnailKey = ThumbnailCache::key(item.path(), size);
    m_thumbnail = ThumbnailLoader::shared().image(item.path(), size).value_or(QImage());
    connect(&app, &AppState::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(&app, &AppState::lookChanged, this, qOverload<>(&QWidget::update));
}

void FileTile::setItem(const FileItem &item)
{
    if (item == m_item)
        return;
    m_item = item;
    setToolTip(item.path());
    const QString key = ThumbnailCache::key(item.path(), m_size);
    // When only other details of the file changed, the key is the same and the picture stays,
    // without a new request.
    if (key != m_thumbnailKey) {
        m_thumbnailKey = key;
        m_thumbnail = ThumbnailLoader::shared().image(item.path(), m_size).value_or(QImage());
    }
    update();
}

QSize FileTile::sizeHint() const
{
    return GridTileDelegate::tileSize(m_size);
}

void FileTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    GridTileDelegate::Tile tile{m_item, m_size, m_app.look(), m_app.selection().contains(m_item.path()), m_hovering};
    GridTileDelegate::paint(&painter, rect(), tile, m_thumbnail, palette());
}

void FileTile::enterEvent(QEnterEvent *)
{
    m_hovering = true;
    update();
}

void FileTile::leaveEvent(QEvent *)
{
    m_hovering = false;
    update();
}

void FileTile::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave the selection as it is, so a right click still finds a selection of
    // several files whole.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPos = event->position().toPoint();
    m_app.fileSelection().click(m_item.path(), event->modifiers());
}

void FileTile::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both directions: with a drag distance of 10, moving 6 across and
    // 3 down is still a click, 6 and 4 starts the drag.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    dragFilesOut(this, {m_item.path()});
}

void FileTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double-click here and not to mousePressEvent, so the
    // selection rule runs once and a Ctrl toggle is not undone.
    if (event->button() != Qt::LeftButton)
        return;
    if (m_opener)
        m_opener(m_item.path());
}

void FileTile::contextMenuEvent(QContextMenuEvent *event)
{
    // The tile may show another file by the time the menu is chosen from:
    // the menu belongs to the window and holds the files themselves.
    TileContextMenu::open(TileContextMenu::filesFor(m_item.path(), m_app.fileSelection()), m_store, m_app, window(),
                          event->globalPos());
}
