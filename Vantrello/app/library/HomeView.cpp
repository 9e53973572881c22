#include "Vantrello/app/library/HomeView.h"

#include "Vantrello/app/library/CleanupTeaser.h"
#include "Vantrello/app/library/FileTile.h"
#include "Vantrello/app/library/HomeChart.h"
#include "Vantrello/app/library/SearchTips.h"
#include "Vantrello/app/shell/Destinations.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/app/shell/StripScroll.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr int kShelfLimit = 24;
constexpr int kTileMinWidth = 165;
constexpr int kTileSpacing = 14;
constexpr int kMargin = 28;
// The clean-up card's fixed width, and the narrowest the storage card's
// donut and legend read well at.
constexpr int kTeaserWidth = 320;
constexpr int kStorageCardMinWidth = 380;

const QList<FileCategory> &tileCategories()
{
    static const QList<FileCategory> categories = {FileCategory::images,    FileCategory::videos,
                                                   FileCategory::music,     FileCategory::documents,
                                                   FileCategory::archives,  FileCategory::apps,
                                                   FileCategory::code};
    return categories;
}

// Titles and symbols of the home page, "other" included (the legend can show it).
QString tileSymbol(FileCategory category)
{
    return category == FileCategory::other ? QStringLiteral("questionmark.folder") : categorySymbol(category);
}

// A card on a faint rounded background.
class Card : public QWidget
{
public:
    Card(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        fillRounded(painter, QRectF(rect()), m_radius, palette().color(QPalette::WindowText), 0.04);
    }

private:
    qreal m_radius;
};

// The tile of one category: its symbol on a tinted square, its title, and
// "count · size". Clicking it opens the category.
class CategoryTile : public QWidget
{
public:
    CategoryTile(FileCategory category, QWidget *parent)
        : QWidget(parent), m_category(category)
    {
        setObjectName(QStringLiteral("categoryTile"));
        setProperty("category", fileCategoryString(category));
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(kTileMinWidth);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(40, 40);
        m_icon->setAlignment(Qt::AlignCenter);
        column->addWidget(m_icon);
        QLabel *title = plainLabel(categoryTitle(category), this, QStringLiteral("tileTitle"));
        scaleFont(title, 1.0, true);
        column->addWidget(title);
        m_facts = plainLabel(QString(), this, QStringLiteral("tileFacts"));
        setTextTone(m_facts, TextTone::secondary);
        column->addWidget(m_facts);
    }

    // The count and size of the category, in the look; changed in place.
    void setValues(qsizetype count, qint64 size, Look look)
    {
        m_facts->setText(formatGroupedInteger(count) + QStringLiteral(" · ") + formatByteCount(size));
        if (m_look == look)
            return;
        m_look = look;
        showIcon();
        update();
    }

    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The symbol comes on the turn after the tile's first frame: a
        // tinted symbol is drawn at several sizes the first time it is asked
        // for, which the window's first showing need not wait for.
        if (!m_iconsShown) {
            m_iconsShown = true;
            QTimer::singleShot(0, this, [this] { showIcon(); });
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = categoryColor(m_category, Look::playful);
        const QColor fill = m_look == Look::minimal ? palette().color(QPalette::WindowText) : color;
        fillRounded(painter, QRectF(rect()), 16, fill,
                    m_look == Look::minimal ? (m_hovering ? 0.07 : 0.04) : (m_hovering ? 0.16 : 0.09));
        // The icon's square: a gradient of one colour.
        const QRectF square = QRectF(m_icon->geometry());
        QColor base = m_look == Look::minimal ? palette().color(QPalette::WindowText) : color;
        if (m_look == Look::minimal)
            base.setAlphaF(0.08);
        QLinearGradient gradient(square.topLeft(), square.bottomLeft());
        gradient.setColorAt(0, base.lighter(115));
        gradient.setColorAt(1, base);
        QPainterPath iconShape;
        iconShape.addRoundedRect(square, 10, 10);
        painter.fillPath(iconShape, gradient);
    }
    void enterEvent(QEnterEvent *) override { setHovering(true); }
    void leaveEvent(QEvent *) override { setHovering(false); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
            clicked();
    }

private:
    void setHovering(bool hovering)
    {
        m_hovering = hovering;
        update();
    }

    void showIcon()
    {
        if (!m_iconsShown || m_shownLook == m_look)
            return;
        m_shownLook = m_look;
        const QColor tint = m_look == Look::minimal ? palette().color(QPalette::WindowText) : QColor(Qt::white);
        m_icon->setPixmap(symbolIcon(tileSymbol(m_category), tint).pixmap(22, 22));
    }

    FileCategory m_category;
    Look m_look = Look::playful;
    std::optional<Look> m_shownLook;
    bool m_iconsShown = false;
    QLabel *m_icon = nullptr;
    QLabel *m_facts = nullptr;
    bool m_hovering = false;
};


// A row of recent files: its title with a symbol, "See all", and a tile per
// file. Its tiles are kept: a change of its files gives them their new files
// in place, a longer row adds tiles and a shorter one hides the rest (never
// deleting one, which may be in the middle of its own drag). Hidden while it
// has no files.
class ShelfRow : public QWidget
{
public:
    ShelfRow(const QString &title, const QString &symbol, std::function<void()> seeAll, LibraryStore &store,
             AppState &app, QWidget *parent)
        : QWidget(parent), m_store(store), m_app(app)
    {
        setObjectName(QStringLiteral("shelf:") + title);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *heading = new QHBoxLayout;
        heading->addWidget(symbolHeading(symbol, title, 18, 1.2, this));
        heading->addStretch();
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("seeAll"));
        button->setAutoRaise(true);
        button->setText(QStringLiteral("See all"));
        // The link colour of the palette in force, also after a switch to dark.
        setTextTone(button, TextTone::link);
        connect(button, &QToolButton::clicked, this, std::move(seeAll));
        heading->addWidget(button);
        column->addLayout(heading);
        m_scroll = new StripScroll(this);
        column->addWidget(m_scroll);
        m_row = new QWidget;
        m_tiles = new QHBoxLayout(m_row);
        m_tiles->setContentsMargins(0, 0, 0, 0);
        m_tiles->setSpacing(6);
        m_tiles->addStretch();
        m_scroll->setRow(m_row);
        hide();
    }

    // Shows the first 24 of `items`; a tile whose file is the one it shows
    // is left alone.
    void setItems(const QList<FileItem> &items)
    {
        const qsizetype count = std::min<qsizetype>(items.size(), kShelfLimit);
        setVisible(count > 0);
        const bool first = m_shown.isEmpty();
        for (qsizetype i = 0; i < count; ++i) {
            if (i == m_shown.size()) {
                auto *tile = new FileTile(items[i], 110, m_store, m_app, m_row);
                m_tiles->insertWidget(int(i), tile);
                m_shown.append(tile);
            } else {
                m_shown[i]->setItem(items[i]);
            }
            // A tile made while the row shows is hidden until told.
            m_shown[i]->show();
        }
        for (qsizetype i = count; i < m_shown.size(); ++i)
            m_shown[i]->hide();
        // Every tile has the same height: the strip's is set once.
        if (first && count > 0)
            m_scroll->setRow(m_row);
    }

private:
    LibraryStore &m_store;
    AppState &m_app;
    StripScroll *m_scroll = nullptr;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_tiles = nullptr;
    QList<FileTile *> m_shown; // in row order; those past the files are hidden
};

// Where the space goes: a donut of the categories with files of some size
// and its legend, largest first. Changed in place: the legend keeps its
// entries and makes or hides only those that come or go.
class StorageCard : public Card
{
public:
    explicit StorageCard(QWidget *parent) : Card(18, parent)
    {
        setObjectName(QStringLiteral("storageCard"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(12);
        column->addWidget(
            symbolHeading(QStringLiteral("chart.pie"), QStringLiteral("What's taking up space"), 18, 1.0, this));
        auto *row = new QHBoxLayout;
        row->setSpacing(20);
        m_chart = new HomeChart(this);
        row->addWidget(m_chart);
        m_entries = new QVBoxLayout;
        m_entries->setSpacing(6);
        m_entries->addStretch();
        row->addLayout(m_entries, 1);
        column->addLayout(row);
    }

    void setStats(const QList<CategoryStat> &stats, Look look)
    {
        m_chart->setStats(stats, look);
        QList<CategoryStat> legend = stats;
        std::stable_sort(legend.begin(), legend.end(),
                         [](const CategoryStat &a, const CategoryStat &b) { return a.size > b.size; });
        for (qsizetype i = 0; i < legend.size(); ++i) {
            if (i == m_legend.size())
                m_legend.append(addEntry(int(i)));
            const Entry &entry = m_legend[i];
            const CategoryStat &stat = legend[i];
            entry.dot->setPixmap(dotIcon(categoryColor(stat.category, look), 8).pixmap(8, 8));
            entry.title->setText(categoryTitle(stat.category));
            entry.size->setText(formatByteCount(stat.size));
            entry.widget->show();
        }
        for (qsizetype i = legend.size(); i < m_legend.size(); ++i)
            m_legend[i].widget->hide();
    }

private:
    struct Entry
    {
        QWidget *widget;
        QLabel *dot;
        QLabel *title;
        QLabel *size;
    };

    Entry addEntry(int position)
    {
        Entry entry;
        entry.widget = new QWidget(this);
        auto *line = new QHBoxLayout(entry.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        entry.dot = new QLabel(entry.widget);
        line->addWidget(entry.dot);
        entry.title = plainLabel(QString(), entry.widget, QStringLiteral("legendTitle"));
        line->addWidget(entry.title);
        line->addStretch();
        entry.size = plainLabel(QString(), entry.widget);
        setTextTone(entry.size, TextTone::secondary);
        QFont digits = font();
        digits.setStyleHint(QFont::Monospace);
        entry.size->setFont(digits);
        line->addWidget(entry.size);
        m_entries->insertWidget(position, entry.widget);
        return entry;
    }

    HomeChart *m_chart = nullptr;
    QVBoxLayout *m_entries = nullptr;
    QList<Entry> m_legend; // in legend order; those past the categories shown are hidden
};

} // namespace

HomeView::HomeView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent), m_store(store), m_app(app)
{
    setObjectName(QStringLiteral("homePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes through its controls, scrolling each into view
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(30);
    column->addWidget(buildHeader(content));
    m_tileGrid = new QWidget(content);
    m_tileGrid->setObjectName(QStringLiteral("tileGrid"));
    m_tileLayout = new QGridLayout(m_tileGrid);
    m_tileLayout->setContentsMargins(0, 0, 0, 0);
    m_tileLayout->setSpacing(kTileSpacing);
    for (FileCategory category : tileCategories()) {
        auto *tile = new CategoryTile(category, m_tileGrid);
        tile->clicked = [this, category] { m_app.setSidebar(SidebarItem::ofCategory(category)); };
        m_tiles.append(tile);
    }
    column->addWidget(m_tileGrid);
    m_cards = new QHBoxLayout;
    m_cards->setSpacing(16);
    m_cards->addWidget(new CleanupTeaser(store, app, content), 0, Qt::AlignTop | Qt::AlignLeft);
    column->addLayout(m_cards);
    const auto seeAll = [this](SidebarItem::Kind destination) {
        return [this, destination] { m_app.setSidebar(SidebarItem::of(destination)); };
    };
    m_rows = {
        new ShelfRow(QStringLiteral("Latest downloads"), QStringLiteral("arrow.down.circle"),
                     seeAll(SidebarItem::Kind::sources), store, app, content),
        new ShelfRow(QStringLiteral("Recently changed"), QStringLiteral("clock"), seeAll(SidebarItem::Kind::recents),
                     store, app, content),
        new ShelfRow(QStringLiteral("Screenshots"), QStringLiteral("camera.viewfinder"),
                     seeAll(SidebarItem::Kind::screenshots), store, app, content),
    };
    for (QWidget *row : m_rows)
        column->addWidget(row);
    column->addWidget(new SearchTips(m_app, content));
    column->addStretch();
    m_scroll->setWidget(content);

    // Each part follows only what it shows, and changes in place: a new
    // snapshot gives the rows' tiles their new files.
    connect(&store, &LibraryStore::snapshotChanged, this, [this] {
        updateHeader();
        updateTiles();
        updateStorageCard();
        updateRows();
    });
    connect(&store, &LibraryStore::isScanningChanged, this, &HomeView::updateHeader);
    connect(&store, &LibraryStore::rootsChanged, this, &HomeView::updateHeader);
    connect(&app, &AppState::lookChanged, this, [this] {
        updateTiles();
        updateStorageCard();
    });
    updateHeader();
    updateTiles();
    updateStorageCard();
    updateRows();
}

QString HomeView::greeting(int hour)
{
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("Good morning");
    if (hour >= 12 && hour <= 16)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

bool HomeView::eventFilter(QObject *watched, QEvent *event)
{
    // The tile grid's columns follow the width of the scrolled area.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void HomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The greeting follows the hour.
    m_greeting->setText(greeting(QTime::currentTime().hour()));
}

int HomeView::tileColumns() const
{
    const int width = m_scroll->viewport()->width() - 2 * kMargin;
    return std::clamp((width + kTileSpacing) / (kTileMinWidth + kTileSpacing), 1, int(tileCategories().size()));
}

QWidget *HomeView::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_greeting = plainLabel(greeting(QTime::currentTime().hour()), header, QStringLiteral("greeting"));
    scaleFont(m_greeting, 2.2, true);
    column->addWidget(m_greeting);
    m_summary = plainLabel(QString(), header, QStringLiteral("summary"));
    setTextTone(m_summary, TextTone::secondary);
    column->addWidget(m_summary);
    return header;
}

void HomeView::updateHeader()
{
    const LibrarySnapshot &snapshot = m_store.snapshot();
    m_greeting->setText(greeting(QTime::currentTime().hour()));
    m_summary->setText(snapshot.items().isEmpty() && m_store.isScanning()
                           ? QStringLiteral("Taking stock of your computer… this only takes a moment.")
                           : formatCountOf(snapshot.items().size(), QStringLiteral("file")) + QStringLiteral(" across ")
                               + formatCountOf(m_store.roots().size(), QStringLiteral("folder"), CountGrouping::plain)
                               + QStringLiteral(" · ")
                               + formatByteCount(snapshot.totalSize()));
}

void HomeView::updateTiles()
{
    const QList<CategoryStat> &stats = m_store.snapshot().stats();
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const FileCategory category = tileCategories()[i];
        const auto found = std::find_if(stats.begin(), stats.end(),
                                        [category](const CategoryStat &s) { return s.category == category; });
        const CategoryStat stat = found != stats.end() ? *found : CategoryStat{category, 0, 0};
        static_cast<CategoryTile *>(m_tiles[i])->setValues(stat.count, stat.size, m_app.look());
    }
    layoutTiles();
}

void HomeView::layoutTiles()
{
    // The storage card and the clean-up card side by side where both fit
    // whole, the one above the other in a narrow window.
    const int width = m_scroll->viewport()->width() - 2 * kMargin;
    const int sideBySide = kStorageCardMinWidth + m_cards->spacing() + kTeaserWidth;
    m_cards->setDirection(width >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);

    const int columns = tileColumns();
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *tile : std::as_const(m_tiles))
        m_tileLayout->removeWidget(tile);
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tileLayout->addWidget(m_tiles[i], i / columns, i % columns);
}

void HomeView::updateStorageCard()
{
    QList<CategoryStat> stats;
    for (const CategoryStat &stat : m_store.snapshot().stats()) {
        if (stat.size > 0)
            stats.append(stat);
    }
    if (m_storageCard && stats == m_storageStats && m_app.look() == m_storageLook)
        return;
    m_storageStats = stats;
    m_storageLook = m_app.look();
    if (!m_storageCard) {
        m_storageCard = new StorageCard(m_tileGrid->parentWidget());
        m_cards->insertWidget(0, m_storageCard, 1, Qt::AlignTop);
    }
    static_cast<StorageCard *>(m_storageCard)->setStats(stats, m_storageLook);
}

void HomeView::updateRows()
{
    const LibrarySnapshot &snapshot = m_store.snapshot();
    static_cast<ShelfRow *>(m_rows[0])->setItems(snapshot.recentDownloads());
    static_cast<ShelfRow *>(m_rows[1])->setItems(snapshot.recents());
    static_cast<ShelfRow *>(m_rows[2])->setItems(snapshot.screenshots());
}

