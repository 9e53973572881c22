/*
 * Builds and runs the shelf panel's content: a header, a drop area with either the list or an
 * invitation, and a strip of recent downloads. Dropped files go by signal from ShelfDropArea to
 * the ShelfStore, whose own change signal then refreshes the count and the visible page. The
 * download tiles are rebuilt when the library's snapshot changes. The view also paints the panel's
 * rounded background and moves the window when that background is dragged.
 */
#include "Vantrello/app/desktop/ShelfView.h"

#include "Vantrello/app/desktop/ShelfItemsView.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/FileDrag.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tiles are 52 wide with 8 between them: four take 4 * 52 + 3 * 8 = 232 of the 266 px between the
// section's margins, while five would need 292.
constexpr int kDownloadTiles = 4;

// One local file among the URLs is enough to accept the drag; dropEvent() then leaves out the
// rest. A drag with web links alone is refused.
bool carriesFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

// A recent download: its thumbnail, opened by a double click, dragged out
// as the file.
class DownloadTile : public ThumbnailView
{
public:
    DownloadTile(const QString &path, const QString &name, QWidget *parent)
        : ThumbnailView(path, 96, parent)
    {
        setObjectName(QStringLiteral("shelfDownloadTile"));
        setFixedSize(52, 44);
        setToolTip(name);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressPosition = event->position().toPoint();
        ThumbnailView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The drag starts once the pointer is startDragDistance() away from the press, so the
        // small shake of a double click doesn't carry the file out. The length is the sum of both
        // directions: 6 across and 4 down count as 10.
        if ((event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance())
            dragFilesOut(this, {path()});
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            openWithDesktop(path());
    }

private:
    QPoint m_pressPosition;
};

// The dashed outline of a drop area, drawn above the rows; pointer and
// drag events pass through it.
class DropOutline : public QWidget
{
public:
    explicit DropOutline(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("shelfDropOutline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 2);
        pen.setDashPattern({3, 2}); // 6 on, 4 off at a width of 2
        painter.setPen(pen);
        // A 2 px pen reaches 1 px to each side of its path; the inset of 1 keeps the outline from
        // being cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
};

} // namespace

ShelfDropArea::ShelfDropArea(QWidget *parent)
    : QFrame(parent)
    , m_outline(new DropOutline(this))
{
    setObjectName(QStringLiteral("shelfDropArea"));
    setAcceptDrops(true);
    m_outline->hide();
}

void ShelfDropArea::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    m_outline->setVisible(targeted);
    // The outline is the area's first child, so the page stack added later would cover it; raising
    // puts it on top.
    m_outline->raise();
    Q_EMIT targetedChanged(targeted);
}

void ShelfDropArea::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The outline is in no layout, so its size is kept in step by hand.
    m_outline->setGeometry(rect());
}

void ShelfDropArea::dragEnterEvent(QDragEnterEvent *event)
{
    // A refused enter event also keeps the later move and drop events of this drag from coming
    // here.
    if (!carriesFiles(event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    setTargeted(true);
}

void ShelfDropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    setTargeted(false);
    QFrame::dragLeaveEvent(event);
}

void ShelfDropArea::dropEvent(QDropEvent *event)
{
    // No leave event follows a drop, so the outline is taken away here.
    setTargeted(false);
    event->acceptProposedAction();
    // Only files: other URLs in the list are passed over.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (!paths.isEmpty())
        Q_EMIT filesDropped(paths);
}

// The stages depend on each other: followShelf() connects widgets made by the make functions, and
// the show functions fill those. Both show functions are called once here because the stores'
// signals report only later changes.
ShelfView::ShelfView(ShelfStore &shelf, LibraryStore &store, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_shelf(shelf)
    , m_store(store)
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("shelfView"));
    // Equal to ShelfController::panelSize, by which shelfPanelFrame() places the panel; the two
    // have to change together.
    setFixedSize(290, 470);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(makeHeader());
    column->addWidget(dividerLine(this, true));
    // The stretch gives the drop area the height that the header and downloads leave, including
    // the downloads' share while they are hidden.
    column->addLayout(makeDropArea(), 1);
    column->addWidget(makeDownloads());
    followShelf();
    showShelf();
    showDownloads();
}

// The symbol, "Shelf" and the number parked, "Clear" and the hide button.
QLayout *ShelfView::makeHeader()
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->setSpacing(6);
    auto *symbol = new QLabel(this);
    followPalette(symbol, [symbol] {
        symbol->setPixmap(symbolIcon(QStringLiteral("tray.full"), secondaryText(symbol->palette())).pixmap(16, 16));
    });
    auto *title = plainLabel(QStringLiteral("Shelf"), this, QStringLiteral("shelfTitle"));
    scaleFont(title, 1.0, true);
    m_count = plainLabel(QString(), this, QStringLiteral("shelfCount"));
    m_count->setFont(scaledFont(font(), captionScale));
    setTextTone(m_count, TextTone::secondary);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("shelfClear"));
    m_clear->setText(QStringLiteral("Clear"));
    m_clear->setAutoRaise(true);
    m_clear->setFont(scaledFont(font(), captionScale));
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_shelf.setUrls({});
        m_shelf.persist();
    });
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("shelfHide"));
    close->setAutoRaise(true);
    // Secondary like the other symbols: a dark palette's placeholder colour
    // hardly shows against its window.
    followPalette(close, [close] { close->setIcon(symbolIcon(QStringLiteral("xmark"), secondaryText(close->palette()))); });
    close->setToolTip(QStringLiteral("Hide shelf"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    header->addWidget(symbol);
    header->addWidget(title);
    header->addWidget(m_count);
    header->addStretch(1);
    header->addWidget(m_clear);
    header->addWidget(close);
    return header;
}

// The drop area, 6 in from the panel's edges: the parked files' list, or
// the invitation to drop some while there are none.
QLayout *ShelfView::makeDropArea()
{
    // Each widget is the parent of the next, so the order counts: the area, then the stack, then
    // makeEmptyPage(), which uses m_pages as its parent.
    m_dropArea = new ShelfDropArea(this);
    auto *dropLayout = new QVBoxLayout(m_dropArea);
    dropLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(m_dropArea);
    dropLayout->addWidget(m_pages);
    // showShelf() addresses the pages by position: the list is 0, the invitation 1. Swapping these
    // two lines would swap what an empty shelf shows.
    m_pages->addWidget(new ShelfItemsView(m_shelf, m_pages));
    m_pages->addWidget(makeEmptyPage());
    auto *dropFrame = new QVBoxLayout;
    dropFrame->setContentsMargins(6, 6, 6, 6);
    dropFrame->addWidget(m_dropArea);
    return dropFrame;
}

// The empty shelf: the drop symbol, "Drop files here" and what the shelf is for.
QWidget *ShelfView::makeEmptyPage()
{
    auto *empty = new QWidget(m_pages);
    empty->setObjectName(QStringLiteral("shelfEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(20, 20, 20, 20);
    emptyColumn->setSpacing(10);
    emptyColumn->addStretch(1);
    // Left without a picture here: showShelf() sets it, since its colour depends on whether a drag
    // is over the area.
    m_emptySymbol = new QLabel(empty);
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptySymbol);
    auto *invite = plainLabel(QStringLiteral("Drop files here"), empty);
    invite->setAlignment(Qt::AlignCenter);
    scaleFont(invite, 1.0, true);
    emptyColumn->addWidget(invite);
    auto *hint = plainLabel(
        QStringLiteral("Park files while you work, then drag them out wherever you need them."), empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setFont(scaledFont(font(), captionScale));
    setTextTone(hint, TextTone::secondary);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    return empty;
}

// "LATEST DOWNLOADS" over the row of their tiles, filled by showDownloads().
QWidget *ShelfView::makeDownloads()
{
    m_downloads = new QWidget(this);
    m_downloads->setObjectName(QStringLiteral("shelfDownloads"));
    auto *downloads = new QVBoxLayout(m_downloads);
    downloads->setContentsMargins(0, 0, 0, 0);
    downloads->setSpacing(0);
    downloads->addWidget(dividerLine(m_downloads, true));
    auto *section = new QVBoxLayout;
    section->setContentsMargins(12, 12, 12, 12);
    section->setSpacing(6);
    auto *latest = plainLabel(QStringLiteral("LATEST DOWNLOADS"), m_downloads);
    latest->setFont(scaledFont(font(), captionScale * 0.9));
    scaleFont(latest, 1.0, true);
    setTextTone(latest, TextTone::secondary);
    section->addWidget(latest);
    m_downloadTiles = new QWidget(m_downloads);
    auto *tiles = new QHBoxLayout(m_downloadTiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    section->addWidget(m_downloadTiles);
    downloads->addLayout(section);
    return m_downloads;
}

// Drops go onto the shelf; the view follows the shelf, the drag over it and
// the library's downloads.
void ShelfView::followShelf()
{
    // A drop of many files is one change of the shelf, written once.
    connect(m_dropArea, &ShelfDropArea::filesDropped, this, [this](const QStringList &paths) { m_shelf.add(paths); });
    connect(m_dropArea, &ShelfDropArea::targetedChanged, this, [this] { showShelf(); });
    // The list follows the shelf through its own model.
    connect(&m_shelf, &ShelfStore::urlsChanged, this, &ShelfView::showShelf);
    connect(&m_store, &LibraryStore::snapshotChanged, this, &ShelfView::showDownloads);
}

// Sets everything from the store's current list and the drag state, so it can be called at any
// change. With 3 files parked the count reads 3 and page 0 is up; with none the count and "Clear"
// are hidden and page 1 is up.
void ShelfView::showShelf()
{
    const QStringList &urls = m_shelf.urls();
    m_count->setVisible(!urls.isEmpty());
    m_count->setText(QString::number(urls.size()));
    m_clear->setVisible(!urls.isEmpty());
    m_emptySymbol->setPixmap(symbolIcon(QStringLiteral("arrow.down.to.line.compact"),
                                        m_dropArea->targeted() ? palette().color(QPalette::Highlight)
                                                               : secondaryText(palette()))
                                 .pixmap(30, 30));
    m_pages->setCurrentIndex(urls.isEmpty() ? 1 : 0);
}

void ShelfView::showDownloads()
{
    const QList<FileItem> &recent = m_store.snapshot().recentDownloads();
    m_downloads->setVisible(!recent.isEmpty());
    auto *tiles = static_cast<QHBoxLayout *>(m_downloadTiles->layout());
    // takeAt() hands over the layout item but not the widget in it, so both are deleted. The
    // trailing stretch is an item without a widget, and deleting its null pointer does nothing.
    while (QLayoutItem *item = tiles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(kDownloadTiles, recent.size()); ++i)
        tiles->addWidget(new DownloadTile(recent[i].path(), recent[i].name(), m_downloadTiles));
    // Keeps a short row of tiles at the left; the loop above takes the stretch out again on the
    // next call.
    tiles->addStretch(1);
}

void ShelfView::mousePressEvent(QMouseEvent *event)
{
    // The panel has no title bar: its background is where it is held.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The pointer's place within the window, kept constant during the move: a window at (1620,
    // 305) pressed at (1700, 320) gives (80, 15), and with the pointer at (1650, 400)
    // mouseMoveEvent() puts the window at (1570, 385).
    m_moveOffset = event->globalPosition().toPoint() - window()->pos();
    event->accept();
}

void ShelfView::mouseMoveEvent(QMouseEvent *event)
{
    // An offset left over from an earlier press is dropped at the first move without the left
    // button, so the window moves only while it is held.
    if (!m_moveOffset || !(event->buttons() & Qt::LeftButton)) {
        m_moveOffset.reset();
        return QWidget::mouseMoveEvent(event);
    }
    window()->move(event->globalPosition().toPoint() - *m_moveOffset);
}

void ShelfView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A 1 px line centred on a path at half pixels covers whole pixels, so the straight edges stay
    // sharp and inside the widget. The corners outside the shape are left unpainted.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12);
    painter.setPen(QPen(line, 1));
    painter.drawPath(shape);
}
