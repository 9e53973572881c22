#include "Vantrello/app/search/SearchResultsView.h"

#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/search/AddFilterMenu.h"
#include "Vantrello/app/search/ChipRow.h"
#include "Vantrello/app/search/FilterChip.h"
#include "Vantrello/app/search/LibrarySearch.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/QuestionWords.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/ProgramServices.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The pause that absorbs typing: every keystroke changes the key and starts
// the wait again, so a search begins only once the user stops for a moment.
constexpr std::chrono::milliseconds kSearchDelay{120};
// The text index changes the key at most once per this many new texts, not
// after every file it reads.
constexpr qsizetype kTextsPerStep = 50;
// More of a query than any window shows on one line.
constexpr int kQueryShown = 300;


const QString kNoResultsSymbol = QStringLiteral("magnifyingglass");
const QString kNoResultsHint = QStringLiteral("Check the spelling or try a new search.");

qint64 totalSize(const QList<FileItem> &items)
{
    qint64 total = 0;
    for (const FileItem &item : items)
        total += item.size();
    return total;
}

// The offer to ask the query: the whole rounded rectangle is the button.
// Draws the sparkles, the text (cut off at the end when it does not fit) and
// an arrow at the far end.
class AskButton : public QAbstractButton
{
public:
    explicit AskButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("askRow"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return QSize(2 * kPadX + 2 * iconSize() + 2 * kSpacing + fontMetrics().horizontalAdvance(text()),
                     contentHeight() + 2 * kPadY);
    }
    QSize minimumSizeHint() const override
    {
        return QSize(2 * kPadX + 2 * iconSize() + 2 * kSpacing, contentHeight() + 2 * kPadY);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        fillRounded(painter, QRectF(rect()), 10, palette().color(QPalette::Highlight), 0.14);

        const QRect inner = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
        const int size = iconSize();
        const int iconTop = inner.top() + (inner.height() - size) / 2;
        const QColor ink = palette().color(QPalette::WindowText);
        painter.drawPixmap(inner.left(), iconTop, symbolIcon(QStringLiteral("sparkles"), ink).pixmap(size, size));
        painter.drawPixmap(inner.right() - size + 1, iconTop,
                           symbolIcon(QStringLiteral("arrow.right"), ink).pixmap(size, size));
        const QRect textRect = inner.adjusted(size + kSpacing, 0, -(size + kSpacing), 0);
        painter.setPen(ink);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    static constexpr int kPadX = 14;
    static constexpr int kPadY = 10;
    static constexpr int kSpacing = 8;

    int iconSize() const { return fontMetrics().height(); }
    int contentHeight() const { return fontMetrics().height(); }
};

} // namespace

SearchResultsView::SearchResultsView(LibraryStore &store, AppState &app, const QString &query,
                                     const std::optional<QString> &title, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
    , m_query(query)
    , m_title(title)
    , m_debouncer(new Debouncer(kSearchDelay, this))
{
    if (!m_title) {
        auto *save = new QPushButton(symbolIcon(QStringLiteral("bookmark")), QStringLiteral("Save Search"));
        save->setObjectName(QStringLiteral("saveSearch"));
        save->setToolTip(QStringLiteral("Keep this search in the sidebar"));
        connect(save, &QPushButton::clicked, this, &SearchResultsView::saveSearch);
        m_saveButton = save;
    }
    m_header = new PageHeader(m_title.value_or(QStringLiteral("Search")), std::nullopt, 0, 0, m_saveButton, this);

    // Made before the files, so that Tab goes through them in the order they read.
    QWidget *askRow = makeAskRow();
    QWidget *filtersRow = makeFiltersRow();
    auto *divider = dividerLine(this);

    // FileCollectionView lays its grid out with spacing 10, row spacing 14
    // and padding 16: what this page asks for.
    m_collection = new FileCollectionView(store, app, this);
    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("searchProgress"));
    auto *busyLayout = new QVBoxLayout(m_busy);
    auto *spinner = new QProgressBar(m_busy);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_empty = new EmptyStateView(QString(), kNoResultsSymbol, kNoResultsHint, this);
    m_empty->setObjectName(QStringLiteral("noResults"));
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_collection);
    m_stack->addWidget(m_busy);
    m_stack->addWidget(m_empty);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(askRow);
    layout->addWidget(filtersRow);
    layout->addWidget(divider);
    layout->addWidget(m_stack, 1);

    connect(&store, &LibraryStore::lastScanChanged, this, &SearchResultsView::updateSearch);
    connect(&store.textIndex(), &TextIndex::textsChanged, this, &SearchResultsView::updateSearch);
    connect(&app, &AppState::lookChanged, this, &SearchResultsView::updateChips);
    // Asked to go into the files before they are found: once they are.
    connect(&app, &AppState::gridFocusTokenChanged, this, [this] { m_enterWhenFound = m_searching; });

    updateQueryParts();
    updateChips();
    updateSearch();
}

SearchResultsView::~SearchResultsView()
{
    // A search still filtering hands nothing to a page that is gone.
    m_debouncer->cancel();
}

QWidget *SearchResultsView::makeAskRow()
{
    m_askBox = new QWidget(this);
    auto *layout = new QHBoxLayout(m_askBox);
    layout->setContentsMargins(20, 0, 20, 10);
    m_askRow = new AskButton(m_askBox);
    connect(m_askRow, &QAbstractButton::clicked, this, &SearchResultsView::askQuestion);
    layout->addWidget(m_askRow);
    return m_askBox;
}

QWidget *SearchResultsView::makeFiltersRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("filtersRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(6);
    QLabel *caption = plainLabel(QStringLiteral("Understood:"), row, QStringLiteral("understood"));
    scaleFont(caption, captionScale, false);
    setTextTone(caption, TextTone::secondary);
    layout->addWidget(caption, 0, Qt::AlignVCenter);
    // As many chips as the row has room for; a long pasted text may hold
    // thousands of filters.
    m_chipRow = new ChipRow(
        [this](const SearchFilter &filter, QWidget *parent) -> QWidget * {
            return new FilterChip(filter, m_app.look(), [this, label = filter.label()] { removeFilter(label); },
                                  parent);
        },
        row);
    layout->addWidget(m_chipRow, 1);
    if (!m_title) {
        m_addFilter = new AddFilterMenu(m_app, AddFilterMenu::standardGroups(), row);
        m_chipRow->addTrailing(m_addFilter);
    }
    auto *reset = new QPushButton(QStringLiteral("Reset"), row);
    reset->setObjectName(QStringLiteral("resetFilters"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    scaleFont(reset, captionScale, false);
    // The link colour of the palette in force, also after a switch to dark.
    setTextTone(reset, TextTone::link);
    reset->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 4px; padding: 0; }")
                         + focusBorderRule(QStringLiteral("QPushButton")));
    connect(reset, &QPushButton::clicked, this, &SearchResultsView::resetRemoved);
    reset->hide();
    m_chipRow->addTrailing(reset);
    m_reset = reset;

    auto *box = new QWidget(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 10);
    boxLayout->addWidget(row);
    return box;
}

void SearchResultsView::askQuestion()
{
    // Each step may make the main window put another page in place of this
    // one: only locals from here on.
    AppState &app = m_app;
    const QString question = m_query;
    app.setSidebar(SidebarItem::of(SidebarItem::Kind::ask));
    app.setQuery(QString());
    // Asked from the event loop, as a task of its own that nobody waits for.
    AskModel &model = programAskModel();
    QMetaObject::invokeMethod(&model, [&model, question] { model.ask(question); }, Qt::QueuedConnection);
}

void SearchResultsView::saveSearch()
{
    // Saving replaces this page in the main window: only locals from here on.
    AppState &app = m_app;
    const QString query = m_query;
    app.saveSearch(query);
}

void SearchResultsView::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_enterWhenFound = false;
    m_removed.clear();
    m_reset->hide();
    m_chipRow->relayout();
    updateQueryParts();
    updateSearch();
}

QList<SearchFilter> SearchResultsView::activeFilters() const
{
    QList<SearchFilter> filters = m_parsed;
    filters.removeIf([this](const SearchFilter &filter) { return m_removed.contains(filter.label()); });
    return filters;
}

QList<FilterChip *> SearchResultsView::chips() const
{
    QList<FilterChip *> chips;
    for (QWidget *chip : m_chipRow->chips())
        chips.append(static_cast<FilterChip *>(chip));
    return chips;
}

void SearchResultsView::removeFilter(const QString &label)
{
    if (m_removed.contains(label))
        return;
    m_removed.insert(label);
    updateChips();
    updateSearch();
}

void SearchResultsView::resetRemoved()
{
    if (m_removed.isEmpty())
        return;
    m_removed.clear();
    updateChips();
    updateSearch();
}

SearchResultsView::SearchKey SearchResultsView::searchKey() const
{
    return {m_query, m_removed, m_store.lastScan(), m_store.textIndex().texts().size() / kTextsPerStep};
}

void SearchResultsView::updateSearch()
{
    const SearchKey key = searchKey();
    if (key == m_key)
        return;
    m_key = key;
    startSearch();
}

void SearchResultsView::startSearch()
{
    m_searching = true;
    updateContent();
    requestSearch();
}

void SearchResultsView::requestSearch()
{
    m_debouncer->request([this](const CancellationToken &token) {
        // The filters are parsed after the wait, so relative dates count
        // from the moment the search really starts, and off the main thread.
        searchLibrary(m_store, m_query, QDateTime::currentDateTime(), m_removed, this, token, nullptr,
                      [this, query = m_query](const LibrarySearchResult &result) {
                          m_parsed = result.parsed;
                          m_parsedQuery = query;
                          updateChips();
                          applyResults(result.found);
                      });
    });
}

void SearchResultsView::applyResults(const QList<FileItem> &results)
{
    m_results = results;
    m_searching = false;
    m_collection->setItems(m_results);
    updateContent();
    if (m_enterWhenFound && isVisible()) {
        // The files asked for are these, not those shown while they were
        // sought: the first of them.
        m_enterWhenFound = false;
        if (m_collection->sorted().isEmpty())
            m_app.setSelection({});
        else
            m_app.fileSelection().select(m_collection->sorted().first().path());
        m_collection->enterFiles();
    }
    Q_EMIT searchFinished();
}

void SearchResultsView::updateQueryParts()
{
    // Shown on one line each: a pasted page is cut to what can show.
    const QString shown = cutForDisplay(m_query, kQueryShown);
    m_askBox->setVisible(!m_title && looksLikeQuestion(m_query));
    m_askRow->setText(QStringLiteral("Ask Vantrello: “") + shown + QStringLiteral("”"));
    m_empty->setContent(QStringLiteral("No Results for “") + shown + QStringLiteral("”"), kNoResultsSymbol,
                        kNoResultsHint);
}

void SearchResultsView::updateChips()
{
    // The chips are those of the last query parsed: a new query's chips
    // arrive with its results, parsed off the main thread.
    m_reset->setVisible(!m_removed.isEmpty());
    m_chipRow->setFilters(m_parsedQuery == m_query ? activeFilters() : QList<SearchFilter>());
}

void SearchResultsView::updateContent()
{
    m_header->setCounts(m_results.size(), totalSize(m_results));
    if (!m_results.isEmpty())
        m_stack->setCurrentWidget(m_collection);
    else if (m_searching)
        m_stack->setCurrentWidget(m_busy);
    else
        m_stack->setCurrentWidget(m_empty);
}

QWidget *SearchResultsView::content() const
{
    return m_stack->currentWidget();
}
