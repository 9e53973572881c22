/*
 * Builds the page as one widget tree and swaps it into a scroll area. Signals of the store and a
 * change of look lead to rebuild(), which lets one build method make each section from the current
 * snapshot, clean-up cards and look, then replaces the old tree, so no label is updated in place.
 * A resize rebuilds too, but only when the number of tile columns changes; buildTiles() leaves its
 * count in m_columns for that check. Clicks go the other way: they set the sidebar or the query in
 * the state and touch no widget here.
 */
#include "Vantrello/app/HomePage.h"


#include "Vantrello/app/Destinations.h"
#include "Vantrello/app/FileTile.h"
#include "Vantrello/app/HomeChart.h"
#include "Vantrello/app/Labels.h"
#include "Vantrello/app/RoundedFill.h"
#include "Vantrello/library/LibraryStore.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Caps on what the page shows of longer lists: the tiles in one shelf row and the clean-up cards
// in the teaser. The full lists are reached through "See all" and "Review suggestions".
constexpr int kShelfLimit = 24;
constexpr int kTeaserCards = 3;
// Both the minimum width of a CategoryTile and the width tileColumns() counts with. The two uses
// must agree, or the grid would need more room than the column count allows for.
constexpr int kTileMinWidth = 165;
constexpr int kTileSpacing = 14;
constexpr int kMargin = 28;

// The list's order is the order of the tiles in the grid, and its size is the upper limit of the
// column count. "Other" has no tile, so its files show up only in the storage card.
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

QString buttonText(const QString &text)
{
    // A button takes a single "&" as the mark of a keyboard shortcut and hides it; doubled, it is
    // drawn as one. "a & b" becomes "a && b" and reads "a & b" on the button. Only the label may
    // go through this, never the query.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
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
        // The text colour at 4 % opacity follows the palette: a slight darkening in a light theme,
        // a slight lightening in a dark one.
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
    CategoryTile(FileCategory category, qsizetype count, qint64 size, Look look, QWidget *parent)
        : QWidget(parent), m_category(category), m_look(look)
    {
        setObjectName(QStringLiteral("categoryTile"));
        // All tiles share one object name; the property tells which category a tile stands for.
        setProperty("category", fileCategoryString(category));
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(kTileMinWidth);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        auto *icon = new QLabel(this);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        // The symbol has to stand out from the square that paintEvent() draws behind it: text
        // colour on the faint square of the minimal look, white on the full category colour
        // otherwise.
        const QColor tint = look == Look::minimal ? palette().color(QPalette::WindowText) : QColor(Qt::white);
        icon->setPixmap(symbolIcon(tileSymbol(category), tint).pixmap(22, 22));
        // Kept because paintEvent() reads the label's geometry to place the coloured square; the
        // label itself draws only the symbol.
        m_icon = icon;
        column->addWidget(icon);
        QLabel *title = plainLabel(categoryTitle(category), this, QStringLiteral("tileTitle"));
        scaleFont(title, 1.0, true);
        column->addWidget(title);
        QLabel *facts = plainLabel(formatGroupedInteger(count) + QStringLiteral(" · ") + formatByteCount(size), this,
                                   QStringLiteral("tileFacts"));
        facts->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(facts);
    }

    // Set by the owner after construction. While it is empty, a click does nothing.
    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A parent paints before its children, so the background and the square drawn here lie
        // under the symbol and the texts.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = categoryColor(m_category, Look::playful);
        const QColor fill = m_look == Look::minimal ? palette().color(QPalette::WindowText) : color;
        // Hovering only raises the opacity: from 4 % to 7 % of the text colour in the minimal
        // look, from 9 % to 16 % of the category colour otherwise.
        fillRounded(painter, QRectF(rect()), 16, fill,
                    m_look == Look::minimal ? (m_hovering ? 0.07 : 0.04) : (m_hovering ? 0.16 : 0.09));
        // The icon's square: a gradient of one colour.
        const QRectF square = QRectF(m_icon->geometry());
        QColor base = m_look == Look::minimal ? palette().color(QPalette::WindowText) : color;
        if (m_look == Look::minimal)
            base.setAlphaF(0.08);
        QLinearGradient gradient(square.topLeft(), square.bottomLeft());
        // The top is 15 % brighter than the base colour and fades down to it; the opacity set
        // above stays the same in both stops.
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
        // The release goes to the widget that got the press, even when the pointer has left it by
        // then. The test of the position lets the user call off a click by dragging out of the
        // tile before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
            clicked();
    }

private:
    void setHovering(bool hovering)
    {
        m_hovering = hovering;
        // The flag is read only while painting, so a change needs a repaint to be seen.
        update();
    }

    FileCategory m_category;
    Look m_look;
    QLabel *m_icon = nullptr;
    bool m_hovering = false;
};

} // namespace

HomePage::HomePage(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent), m_store(store), m_app(app)
{
    setObjectName(QStringLiteral("homePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    // The content takes the width of the viewport, so the cards and the tile grid stretch with the
    // window.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always there, the viewport's width does not depend on the height of the
    // content. Otherwise a rebuild that makes the bar come or go could change the column count it
    // has just used.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_scroll);

    // The loop works because these signals share one member pointer type. A signal with other
    // parameters cannot join the list and needs a connect of its own.
    for (auto signal : {&LibraryStore::snapshotChanged, &LibraryStore::isScanningChanged,
                        &LibraryStore::rootsChanged, &LibraryStore::cleanupCardsChanged})
        connect(&store, signal, this, &HomePage::rebuild);
    connect(&app, &AppState::lookChanged, this, &HomePage::rebuild);
    // Fills the page before any signal arrives and gives m_columns its first real value.
    rebuild();
}

QString HomePage::greeting(int hour)
{
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("Good morning");
    if (hour >= 12 && hour <= 16)
        return QStringLiteral("Good afternoon");
    // Reached by 17 to 23 and also by 0 to 4, so two o'clock at night still gets the evening
    // greeting.
    return QStringLiteral("Good evening");
}

const QStringList &HomePage::searchExamples()
{
    // Static, so the returned reference stays valid. Each text is used twice, as the label of a
    // button and, unchanged, as the query that the button sets.
    static const QStringList examples = {
        QStringLiteral("screenshots from today"), QStringLiteral("pdfs from last week over 5 MB"),
        QStringLiteral("invoice in downloads"),   QStringLiteral("videos larger than 1 GB"),
        QStringLiteral("from gmail"),             QStringLiteral("photos in 2024"),
        QStringLiteral("old installers"),         QStringLiteral("receipt"),
    };
    return examples;
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tile grid's columns follow the width.
    if (tileColumns() != m_columns)
        rebuild();
}

int HomePage::tileColumns() const
{
    // Measured from the viewport, not from the grid, because buildTiles() asks before the new grid
    // has been laid out. The margins taken off are those rebuild() puts around the content.
    const int width = m_scroll->viewport()->width() - 2 * kMargin;
    // n tiles have only n - 1 gaps, so one gap is added to the width before dividing by tile plus
    // gap. A viewport of 800 leaves 744; (744 + 14) / 179 gives 4 columns, which need 4 * 165 + 3
    // * 14 = 702. A fifth would need 881. The clamp keeps at least one column, which also prevents
    // a division by zero in buildTiles(), and at most one for each category.
    return std::clamp((width + kTileSpacing) / (kTileMinWidth + kTileSpacing), 1, int(tileCategories().size()));
}

void HomePage::rebuild()
{
    // Read before the swap, since the position belongs to the old content; it is put back at the
    // end so that a finished scan does not throw the reader to the top.
    const int scroll = m_scroll->verticalScrollBar()->value();
    // Has no parent until setWidget() below hands it to the scroll area. The old content stays in
    // place while the new one is built.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(30);
    column->addWidget(buildHeader(content));
    column->addWidget(buildTiles(content));
    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    // The storage card takes the spare width; the teaser beside it has a fixed one. Aligned to the
    // top, each card keeps its own height.
    cards->addWidget(buildStorageCard(content), 1, Qt::AlignTop);
    cards->addWidget(buildCleanupTeaser(content), 0, Qt::AlignTop);
    column->addLayout(cards);
    const LibrarySnapshot &snapshot = m_store.snapshot();
    // The rows hold pointers into the store's snapshot, not copies. They serve only within this
    // call and must not be kept in a member or a lambda, as a later snapshot may replace the
    // lists.
    const std::array<std::tuple<QString, QString, const QList<FileItem> *, SidebarItem::Kind>, 3> rows = {{
        {QStringLiteral("Latest downloads"), QStringLiteral("arrow.down.circle"), &snapshot.recentDownloads(),
         SidebarItem::Kind::sources},
        {QStringLiteral("Recently changed"), QStringLiteral("clock"), &snapshot.recents(), SidebarItem::Kind::recents},
        {QStringLiteral("Screenshots"), QStringLiteral("camera.viewfinder"), &snapshot.screenshots(),
         SidebarItem::Kind::screenshots},
    }};
    for (const auto &[title, symbol, items, destination] : rows) {
        // An empty list leaves out its whole row, heading included.
        if (!items->isEmpty())
            column->addWidget(buildShelfRow(title, symbol, *items, destination, content));
    }
    column->addWidget(buildSearchTips(content));
    column->addStretch();
    // takeWidget() gives up the scroll area's ownership, so the old tree has to be deleted here.
    // On the first build it returns null, which delete accepts. Every pointer to a widget of the
    // old tree is dead from here on, which is why the page keeps none.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    // A scroll bar cuts a value beyond its range to the nearest end, so shorter content needs no
    // check here.
    m_scroll->verticalScrollBar()->setValue(scroll);
}

QWidget *HomePage::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *title = plainLabel(greeting(QTime::currentTime().hour()), header, QStringLiteral("greeting"));
    scaleFont(title, 2.2, true);
    column->addWidget(title);
    const LibrarySnapshot &snapshot = m_store.snapshot();
    // The waiting text needs both conditions. A rescan of a filled library keeps showing its
    // numbers, and an empty library with no scan running reads "0 files" instead of promising a
    // result.
    const QString summary = snapshot.items().isEmpty() && m_store.isScanning()
        ? QStringLiteral("Taking stock of your Mac… this only takes a moment.")
        : formatGroupedInteger(snapshot.items().size()) + QStringLiteral(" files across ")
            + QString::number(m_store.roots().size()) + QStringLiteral(" folders · ")
            + formatByteCount(snapshot.totalSize());
    QLabel *line = plainLabel(summary, header, QStringLiteral("summary"));
    line->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(line);
    return header;
}

QWidget *HomePage::buildTiles(QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("tileGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTileSpacing);
    // Stored for resizeEvent(), which rebuilds as soon as the width asks for another count than
    // the one laid out here.
    m_columns = tileColumns();
    const QList<CategoryStat> &stats = m_store.snapshot().stats();
    int position = 0;
    for (FileCategory category : tileCategories()) {
        // A category the snapshot has no entry for keeps these zeros, so its tile is still shown
        // and the grid has the same tiles in the same places whatever the library holds.
        CategoryStat stat{category, 0, 0};
        const auto found = std::find_if(stats.begin(), stats.end(),
                                        [category](const CategoryStat &s) { return s.category == category; });
        if (found != stats.end())
            stat = *found;
        auto *tile = new CategoryTile(category, stat.count, stat.size, m_app.look(), grid);
        // The category is captured by value because the loop variable is gone when the click
        // comes.
        tile->clicked = [this, category] { m_app.setSidebar(SidebarItem::ofCategory(category)); };
        // Fills the grid row by row: with 4 columns, position 5 lands in row 1, column 1, and the
        // seven tiles make rows of 4 and 3.
        layout->addWidget(tile, position / m_columns, position % m_columns);
        ++position;
    }
    return grid;
}

QWidget *HomePage::buildStorageCard(QWidget *parent)
{
    auto *card = new Card(18, parent);
    card->setObjectName(QStringLiteral("storageCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(symbolHeading(QStringLiteral("chart.pie"), QStringLiteral("What's taking up space"), 18, 1.0, card));
    // Categories without any bytes are left out of both the chart and the legend. Unlike the
    // tiles, this list comes straight from the statistics, so "other" can be in it.
    QList<CategoryStat> stats;
    for (const CategoryStat &stat : m_store.snapshot().stats()) {
        if (stat.size > 0)
            stats.append(stat);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *chart = new HomeChart(card);
    chart->setStats(stats, m_app.look());
    row->addWidget(chart);
    // Sorted as a copy: the chart has been given the order of the statistics, while the legend
    // lists the largest first. The stable sort keeps categories of equal size in their former
    // order, so they do not trade places between rebuilds.
    QList<CategoryStat> legend = stats;
    std::stable_sort(legend.begin(), legend.end(),
                     [](const CategoryStat &a, const CategoryStat &b) { return a.size > b.size; });
    auto *entries = new QVBoxLayout;
    entries->setSpacing(6);
    QFont digits = card->font();
    digits.setStyleHint(QFont::Monospace);
    for (const CategoryStat &stat : std::as_const(legend)) {
        auto *entry = new QHBoxLayout;
        entry->setSpacing(8);
        auto *dot = new QLabel(card);
        // The same look goes to the chart and to the dots, so a rebuild after a change of look
        // renews both together.
        dot->setPixmap(dotIcon(categoryColor(stat.category, m_app.look()), 8).pixmap(8, 8));
        entry->addWidget(dot);
        entry->addWidget(plainLabel(categoryTitle(stat.category), card, QStringLiteral("legendTitle")));
        entry->addStretch();
        QLabel *size = plainLabel(formatByteCount(stat.size), card);
        size->setForegroundRole(QPalette::PlaceholderText);
        size->setFont(digits);
        entry->addWidget(size);
        entries->addLayout(entry);
    }
    // Takes up the height left over when the chart is taller, which keeps the entries together at
    // the top.
    entries->addStretch();
    row->addLayout(entries, 1);
    column->addLayout(row);
    return card;
}

QWidget *HomePage::buildCleanupTeaser(QWidget *parent)
{
    auto *card = new Card(18, parent);
    card->setObjectName(QStringLiteral("cleanupTeaser"));
    card->setFixedWidth(320);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(symbolHeading(QStringLiteral("sparkles"), QStringLiteral("Clean Up"), 18, 1.0, card));
    // The total comes from the store and is not the sum of the rows below, which show only the
    // first few cards.
    QLabel *total = plainLabel(formatByteCount(m_store.reclaimableBytes()), card, QStringLiteral("reclaimable"));
    QFont big = total->font();
    big.setPointSizeF(26);
    big.setBold(true);
    total->setFont(big);
    column->addWidget(total);
    QLabel *sentence = plainLabel(
        QStringLiteral("could be freed from old installers, forgotten downloads, screenshots and more."), card);
    sentence->setWordWrap(true);
    sentence->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(sentence);
    const QList<CleanupCard> &cards = m_store.cleanupCards();
    // Shows the first cards in the store's order, without sorting them here: of five cards the
    // first three appear, and with none the loop is skipped. The template argument is needed
    // because the size and the limit have different integer types.
    for (qsizetype i = 0; i < std::min<qsizetype>(cards.size(), kTeaserCards); ++i) {
        const CleanupCard &cleanup = cards[i];
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(symbolIcon(cleanup.symbol, cleanup.color).pixmap(16, 16));
        row->addWidget(icon);
        row->addWidget(plainLabel(cleanup.title, card, QStringLiteral("teaserCard")));
        row->addStretch();
        // The size of a card is added up from its items at every rebuild.
        qint64 bytes = 0;
        for (const FileItem &item : cleanup.items)
            bytes += item.size();
        QLabel *size = plainLabel(formatByteCount(bytes), card);
        size->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(size);
        column->addLayout(row);
    }
    auto *review = new QPushButton(QStringLiteral("Review suggestions"), card);
    review->setObjectName(QStringLiteral("reviewSuggestions"));
    review->setDefault(true);
    connect(review, &QPushButton::clicked, this,
            [this] { m_app.setSidebar(SidebarItem::of(SidebarItem::Kind::cleanup)); });
    column->addWidget(review, 0, Qt::AlignLeft);
    return card;
}

QWidget *HomePage::buildShelfRow(const QString &title, const QString &symbol, const QList<FileItem> &items,
                                 SidebarItem::Kind destination, QWidget *parent)
{
    auto *shelf = new QWidget(parent);
    // The title in the name tells the shelves apart; the "See all" buttons inside them share one
    // name.
    shelf->setObjectName(QStringLiteral("shelf:") + title);
    auto *column = new QVBoxLayout(shelf);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(symbolHeading(symbol, title, 18, 1.2, shelf));
    heading->addStretch();
    auto *seeAll = new QToolButton(shelf);
    seeAll->setObjectName(QStringLiteral("seeAll"));
    seeAll->setAutoRaise(true);
    seeAll->setText(QStringLiteral("See all"));
    seeAll->setStyleSheet(QStringLiteral("QToolButton { color: palette(link); }"));
    connect(seeAll, &QToolButton::clicked, this,
            [this, destination] { m_app.setSidebar(SidebarItem::of(destination)); });
    heading->addWidget(seeAll);
    column->addLayout(heading);
    auto *scroll = new QScrollArea(shelf);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget;
    auto *tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    // A list of 60 files gives 24 tiles, which bounds the widgets made at each rebuild; "See all"
    // leads to the destination for the rest.
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), kShelfLimit); ++i)
        tiles->addWidget(new FileTile(items[i], 110, m_app, row));
    // Keeps a few tiles at the left at their own width instead of spreading them over the row.
    tiles->addStretch();
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    // Must follow the loop: the size hint counts the tiles only once they are in the layout. The
    // fixed height keeps the page's column from squeezing or stretching the shelf.
    scroll->setFixedHeight(row->sizeHint().height() + 4);
    column->addWidget(scroll);
    return shelf;
}

QWidget *HomePage::buildSearchTips(QWidget *parent)
{
    auto *tips = new QWidget(parent);
    tips->setObjectName(QStringLiteral("searchTips"));
    auto *column = new QVBoxLayout(tips);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(symbolHeading(QStringLiteral("text.bubble"), QStringLiteral("Search the way you talk"), 18, 1.2, tips));
    QLabel *text = plainLabel(QStringLiteral("Searches look at names, tags and the text inside images and PDFs. "
                                             "Press ⇧⌘Space from any app."),
                              tips);
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(text);
    auto *scroll = new QScrollArea(tips);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (const QString &example : searchExamples()) {
        // The label is escaped for display, while the click below sends the untouched example, so
        // the search never sees a doubled "&".
        auto *button = new QPushButton(buttonText(example), row);
        button->setObjectName(QStringLiteral("example"));
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; padding: 4px 12px;"
                                             " border: 1px solid palette(mid); }"));
        connect(button, &QPushButton::clicked, this, [this, example] { m_app.setQuery(example); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    // Taken after the buttons are added, for the same reason as the height of a shelf.
    scroll->setFixedHeight(row->sizeHint().height() + 4);
    column->addWidget(scroll);
    return tips;
}
