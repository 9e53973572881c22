/*
 * Turns typed text into a list of files, and key presses into moves of the highlight, opening or
 * closing. A text change enters at queryChanged, which either lists the recent files at once or
 * requests a delayed search; both ways end in showChips and setResults. setResults discards the
 * old rows, layoutList works out the positions, and buildVisibleRows then creates the rows the
 * viewport shows, as it does again on scrolling. m_rows runs parallel to m_results, with null for
 * a row not built yet, so the two are replaced together.
 */
#include "Vantrello/app/search/QuickSearchView.h"

#include "Vantrello/app/search/ChipRow.h"
#include "Vantrello/app/search/FilterChip.h"
#include "Vantrello/app/search/LibrarySearch.h"
#include "Vantrello/app/search/QuickSearchRow.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/SearchField.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/search/QueryText.h"
#include "Vantrello/search/SearchFilter.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// Long enough that fast typing does not start a search per keystroke, short
// enough that the list follows the typing.
constexpr auto kSearchWait = 80ms;
constexpr int kListPadding = 8;
constexpr int kRowSpacing = 2;
// The distance from one row's top to the next, 48 + 2 = 50. Placing rows, sizing the canvas and
// finding the visible rows all count in this unit, so they stay in step.
constexpr int kRowStride = QuickSearchRow::rowHeight + kRowSpacing;

// A key of a hint: the key's text on a faint rounded rectangle.
class KeyCap : public QLabel
{
public:
    KeyCap(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setContentsMargins(5, 1, 5, 1);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        fillRounded(painter, QRectF(rect()), 4, palette().color(QPalette::WindowText), 0.08);
        // Ended before the label paints its text, because a widget can have just one active
        // painter at a time. The fill comes first so that the text lies on top of it.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// A key cap with the key as this desktop writes it, and what the key does.
QWidget *keyHint(QKeyCombination key, const QString &action, QWidget *parent)
{
    auto *hint = new QWidget(parent);
    auto *layout = new QHBoxLayout(hint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *cap = new KeyCap(keyText(key), hint);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size; the cap takes that of the hint, which inherits
    // it from its parent, so key and action match.
    mono.setPointSizeF(hint->font().pointSizeF());
    cap->setFont(mono);
    auto *name = new QLabel(action, hint);
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(cap);
    layout->addWidget(name);
    return hint;
}

// The newest first by recency (stable: equal recency keeps the library's
// order), cut to the list's length without ordering the rest.
QList<FileItem> newestMatches(QList<FileItem> found)
{
    return largestFirst(found, everyRecord, recencyKey, QuickSearchView::maxResults);
}

} // namespace

QuickSearchView::QuickSearchView(LibraryStore &store, AppState &app, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
    , m_onClose(std::move(onClose))
    , m_search(kSearchWait)
{
    // The same size as QuickSearchController::panelSize, with which the panel is made; change both
    // together.
    setFixedSize(700, 470);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeFieldRow());
    layout->addWidget(makeChipsArea());
    layout->addWidget(dividerLine(this, true));
    layout->addWidget(makeList(), 1);
    layout->addWidget(dividerLine(this, true));
    layout->addWidget(makeFooter());

    // Connected after all the parts exist, since queryChanged reaches the chips, the list and the
    // highlight. A field that starts empty emits no textChanged, so the first call has to be made
    // by hand.
    connect(m_field, &QLineEdit::textChanged, this, &QuickSearchView::queryChanged);
    // The first search, of the empty field: the recent files at once.
    queryChanged(QString());
}

// Replaces all three openers together. openHighlighted calls open and showInFileManager unchecked,
// and calling an empty std::function throws, so reveal is the one that may be left empty.
void QuickSearchView::setOpeners(Openers openers)
{
    m_openers = std::move(openers);
}

QWidget *QuickSearchView::makeFieldRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
    auto *symbol = new QLabel(row);
    // Scales with the font in whole numbers: a line height of 16 gives 16 * 17 / 13 = 20.
    const int symbolSize = QFontMetrics(font()).height() * 17 / 13;
    // A pixmap keeps the colour it was drawn in, so the drawing is a function that reads the
    // label's palette afresh each time it runs.
    followPalette(symbol, [symbol, symbolSize] {
        symbol->setPixmap(symbolIcon(QStringLiteral("magnifyingglass"), secondaryText(symbol->palette()))
                              .pixmap(symbolSize, symbolSize));
    });
    layout->addWidget(symbol);

    m_field = new SearchField(row);
    m_field->setFrame(false);
    QFont large = m_field->font();
    large.setPixelSize(22);
    large.setWeight(QFont::Normal);
    m_field->setFont(large);
    m_field->setPlaceholderText(QStringLiteral("Search files… try “screenshots from today”"));
    // The field lies on the panel's own background.
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    // Lets eventFilter see key presses before the field does, so the list can be worked while the
    // focus stays in the text.
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 1);
    return row;
}

QWidget *QuickSearchView::makeChipsArea()
{
    m_chipsArea = new QWidget(this);
    auto *layout = new QVBoxLayout(m_chipsArea);
    layout->setContentsMargins(18, 0, 18, 8);
    // As many read-only chips as fit; a pasted text may hold thousands.
    m_chips = new ChipRow([](const SearchFilter &filter, QWidget *parent) -> QWidget * {
        return new FilterChip(filter, parent);
    }, m_chipsArea);
    layout->addWidget(m_chips);
    // Must start hidden: showChips returns early when the labels are unchanged, and m_chipLabels
    // starts empty, so a first call without filters would not hide it.
    m_chipsArea->hide();
    return m_chipsArea;
}

QWidget *QuickSearchView::makeList()
{
    m_list = new QScrollArea(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps a click in the list from taking the keyboard away from the search field.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setAutoFillBackground(false);
    // Brings the viewport's resizes to eventFilter, which lays the list out again for the new
    // width.
    m_list->viewport()->installEventFilter(this);

    // The rows are placed by hand rather than by a layout, so that only the
    // ones on screen need to exist.
    m_canvas = new QWidget;
    m_canvas->setAutoFillBackground(false);
    m_heading = new QLabel(QStringLiteral("RECENT"), m_canvas);
    m_heading->setObjectName(QStringLiteral("recentHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    QFont heading = font();
    heading.setPointSizeF(heading.pointSizeF() * 0.8);
    heading.setBold(true);
    m_heading->setFont(heading);
    setTextTone(m_heading, TextTone::secondary);
    m_noMatches = new QLabel(QStringLiteral("No matches"), m_canvas);
    m_noMatches->setObjectName(QStringLiteral("noMatches"));
    m_noMatches->setTextFormat(Qt::PlainText);
    m_noMatches->setAlignment(Qt::AlignCenter);
    setTextTone(m_noMatches, TextTone::secondary);
    // The scroll area owns the canvas from here on. It is not set to resize its widget, so the
    // size that layoutList gives the canvas stands.
    m_list->setWidget(m_canvas);

    QScrollBar *bar = m_list->verticalScrollBar();
    // Any change of the scroll position, including the steps of the animation below, may uncover
    // rows that do not exist yet.
    connect(bar, &QScrollBar::valueChanged, this, &QuickSearchView::buildVisibleRows);
    m_scroll = new QPropertyAnimation(bar, "value", this);
    m_scroll->setDuration(100);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    return m_list;
}

QWidget *QuickSearchView::makeFooter()
{
    auto *footer = new QWidget(this);
    // Set before the hints are made, because keyHint reads the inherited point size while building
    // its key cap.
    footer->setFont(scaledFont(font(), captionScale));
    setTextTone(footer, TextTone::secondary);
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(16, 9, 16, 9);
    layout->setSpacing(14);
    // The hints are labels only; eventFilter and openHighlighted decide what the keys do, so a
    // changed key has to be changed there as well.
    layout->addWidget(keyHint(Qt::Key_Return, QStringLiteral("Open"), footer));
    layout->addWidget(keyHint(Qt::CTRL | Qt::Key_Return, QStringLiteral("Show in %1").arg(fileManagerName()), footer));
    layout->addWidget(keyHint(Qt::ALT | Qt::Key_Return, QStringLiteral("Open in Vantrello"), footer));
    layout->addStretch(1);
    layout->addWidget(keyHint(Qt::Key_Escape, QStringLiteral("Close"), footer));
    return footer;
}

void QuickSearchView::queryChanged(const QString &text)
{
    m_query = text;
    // Done before the results change, so it marks the first of the old rows for now;
    // buildVisibleRows gives the mark to the new first row when it makes it.
    setHighlighted(0);
    if (trimmedQuery(text).isEmpty()) {
        // A search still waiting or running would otherwise replace the recent files with matches
        // for the earlier text.
        m_search.cancel();
        // The recents at once; the chips are those of the text as typed (a
        // tab is a word to the parser).
        if (text.isEmpty())
            showChips({});
        else
            showChips(SearchFilter::parse(text, QDateTime::currentDateTime()));
        setResults(m_store.snapshot().recents().mid(0, maxRecents));
        return;
    }
    requestSearch();
    // The heading and "No matches" follow the text at once; the rows stay
    // until the search is done.
    layoutList();
}

void QuickSearchView::requestSearch()
{
    // Parsed as typed (the parser has its own view of blanks), after the
    // wait and off the main thread: the chips arrive with the results. A
    // newer request (a keystroke) cancels this one and drops its rows.
    m_search.request([this, text = m_query](const CancellationToken &token) {
        // The text was copied when the request was made, so further typing does not alter this
        // search, while the time is read after the wait. newestMatches cuts what is found to
        // maxResults. The callback can come again for the same request with fresher rows, so it
        // replaces chips and rows whole instead of adding to them.
        searchLibrary(m_store, text, QDateTime::currentDateTime(), {}, this, token, newestMatches,
                      [this](const LibrarySearchResult &result) {
                          showChips(result.parsed);
                          setResults(result.found);
                      });
    });
}

void QuickSearchView::showChips(const QList<SearchFilter> &filters)
{
    QStringList labels;
    labels.reserve(filters.size());
    for (const SearchFilter &filter : filters)
        labels.append(filter.label());
    // Filters are compared by label, so typing that leaves the understood filters alone does not
    // rebuild the chips.
    if (labels == m_chipLabels)
        return;
    m_chipLabels = labels;
    m_chipsArea->setVisible(!filters.isEmpty());
    m_chips->setFilters(filters);
}

void QuickSearchView::setResults(const QList<FileItem> &results)
{
    for (QuickSearchRow *row : std::as_const(m_rows)) {
        if (!row)
            continue;
        // Later: the row may be in the middle of its own drag.
        row->hide();
        row->deleteLater();
    }
    m_results = results;
    // All entries start as null, one for each result, so an index means the same file in both
    // lists. layoutList then has the visible ones built.
    m_rows = QList<QuickSearchRow *>(results.size(), nullptr);
    layoutList();
    Q_EMIT resultsChanged();
}

QuickSearchRow *QuickSearchView::row(int index) const
{
    // Null stands both for an index outside the list and for a row not built yet; setHighlighted
    // skips either.
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

void QuickSearchView::setHighlighted(int index)
{
    if (index == m_highlighted)
        return;
    if (QuickSearchRow *old = row(m_highlighted))
        old->setHighlighted(false);
    // Stored even when the row has not been built: buildVisibleRows compares against it, so a row
    // made later starts out highlighted.
    m_highlighted = index;
    if (QuickSearchRow *current = row(index))
        current->setHighlighted(true);
    scrollToHighlighted();
}

void QuickSearchView::moveHighlight(int step)
{
    if (m_results.isEmpty())
        return;
    const int last = int(m_results.size()) - 1;
    // Held to the ends: with 60 results, Down on row 59 gives min(60, 59) = 59, and Up on row 0
    // gives max(0, -1) = 0. setHighlighted then sees no change and returns.
    setHighlighted(std::max(0, std::min(m_highlighted + step, last)));
}

void QuickSearchView::scrollToHighlighted()
{
    QScrollBar *bar = m_list->verticalScrollBar();
    const int centre = rowTop(m_highlighted) + QuickSearchRow::rowHeight / 2;
    // With rows starting at 8 and a viewport 300 high, row 10 has its top at 508 and its centre at
    // 532, so the target is 532 - 150 = 382. For row 0 the result is 32 - 150 = -118, which the
    // clamp raises to the bar's minimum.
    const int target = std::clamp(centre - m_list->viewport()->height() / 2, bar->minimum(), bar->maximum());
    // Stopped before the position is read, so a scroll still under way continues from where it is
    // towards the new target.
    m_scroll->stop();
    if (target == bar->value())
        return;
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

int QuickSearchView::rowTop(int index) const
{
    // Depends on m_rowsTop, which layoutList sets anew whenever the heading comes or goes.
    return m_rowsTop + index * kRowStride;
}

void QuickSearchView::layoutList()
{
    // Resizing the canvas below can resize the viewport, whose resize event calls this method
    // again through eventFilter; the flag ends that recursion.
    if (m_layingOut)
        return;
    m_layingOut = true;
    // Resizing the canvas may show or hide the scroll bar, which changes the
    // width; a second pass then places everything at the final width.
    for (int pass = 0; pass < 2; ++pass) {
        const int width = m_list->viewport()->width();
        const int inner = std::max(0, width - 2 * kListPadding);
        int y = kListPadding;
        // Tests the text as typed, so a field of blanks lists the recent files without the
        // heading.
        const bool heading = m_query.isEmpty();
        m_heading->setVisible(heading);
        if (heading) {
            const int height = m_heading->sizeHint().height();
            m_heading->setGeometry(kListPadding + 12, y + 6, std::max(0, inner - 24), height);
            y += 6 + height + kRowSpacing;
        }
        // Has to be set before the loop below, since rowTop adds to it.
        m_rowsTop = y;
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i))
                m_rows.at(i)->setGeometry(kListPadding, rowTop(i), inner, QuickSearchRow::rowHeight);
        }
        // Counts all results, built or not, so the scroll bar covers the whole list from the
        // start: 60 results take 60 * 50 = 3000.
        y += int(m_results.size()) * kRowStride;
        // With an empty field and no recent files, the heading stands alone.
        const bool noMatches = m_results.isEmpty() && !m_query.isEmpty();
        m_noMatches->setVisible(noMatches);
        if (noMatches) {
            const int height = m_noMatches->sizeHint().height() + 60;
            m_noMatches->setGeometry(kListPadding, y, inner, height);
            y += height;
        }
        m_canvas->resize(width, std::max(y + kListPadding, m_list->viewport()->height()));
        // The width did not change, so everything is already in its final place and the second
        // pass is not needed.
        if (m_list->viewport()->width() == width)
            break;
    }
    m_layingOut = false;
    // Comes last because new rows take their place from m_rowsTop and the canvas width, which are
    // final only now.
    buildVisibleRows();
}

void QuickSearchView::buildVisibleRows()
{
    if (m_results.isEmpty())
        return;
    const int top = m_list->verticalScrollBar()->value();
    const int bottom = top + m_list->viewport()->height();
    const int last = int(m_results.size()) - 1;
    // With rows starting at 8, a scroll position of 382 and a height of 300, first is 374 / 50 = 7
    // and end is 674 / 50 = 13. Rows cut by an edge are thus included, and the clamp keeps both
    // within the results when the list is short.
    const int first = std::clamp((top - m_rowsTop) / kRowStride, 0, last);
    const int end = std::clamp((bottom - m_rowsTop) / kRowStride, 0, last);
    const int inner = std::max(0, m_canvas->width() - 2 * kListPadding);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = first; i <= end; ++i) {
        // A row once built is kept until setResults replaces the list, so scrolling back creates
        // nothing.
        if (m_rows.at(i))
            continue;
        auto *row = new QuickSearchRow(m_results.at(i), i == m_highlighted, now, m_canvas);
        // The index can be captured by value because a row is discarded as soon as the results are
        // replaced, so it keeps pointing at its own file.
        connect(row, &QuickSearchRow::pressed, this, [this, i] { setHighlighted(i); });
        connect(row, &QuickSearchRow::doubleClicked, this, [this, i](Qt::KeyboardModifiers modifiers) {
            setHighlighted(i);
            openHighlighted(modifiers);
        });
        row->setGeometry(kListPadding, rowTop(i), inner, QuickSearchRow::rowHeight);
        // Qt leaves a child hidden when it is added to a parent already on screen, so it has to be
        // shown explicitly.
        row->show();
        m_rows[i] = row;
    }
}

void QuickSearchView::openHighlighted(Qt::KeyboardModifiers modifiers)
{
    // The highlight stays at 0 when the list is empty, so the index has to be checked before it is
    // used.
    if (m_highlighted < 0 || m_highlighted >= m_results.size())
        return;
    // Taken before closing: whoever owns the panel may let the view go.
    const QString path = m_results.at(m_highlighted).path();
    const Openers openers = m_openers;
    AppState &app = m_app;
    // After this call only the locals above are used, none of the view's members.
    m_onClose();
    if (modifiers & Qt::ControlModifier)
        openers.showInFileManager(path);
    else if (modifiers & Qt::AltModifier)
        openers.reveal ? openers.reveal(path) : app.reveal(path);
    else
        openers.open(path);
}

bool QuickSearchView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on the keypad brings a keypad modifier along, which does no harm, as
            // openHighlighted tests for Ctrl and Alt alone.
            openHighlighted(key->modifiers());
            // Returning true keeps the key from the field; keys not handled here go on to it for
            // normal editing.
            return true;
        case Qt::Key_Down:
            moveHighlight(1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        case Qt::Key_Escape:
            m_onClose();
            return true;
        default:
            break;
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        layoutList();
    }
    return QWidget::eventFilter(watched, event);
}

void QuickSearchView::paintEvent(QPaintEvent *)
{
    // A plain rounded card of the window colour with a faint edge; the panel
    // around it is transparent where the window system allows.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The pen is 1 wide and centred on the path, so a line at 0.5 covers 0 to 1. Without the
    // inset, half of the edge would fall outside the widget and be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

void QuickSearchView::showEvent(QShowEvent *event)
{
    // The panel may not be active yet at this point; Qt then remembers the field as the window's
    // focus widget and gives it the keyboard on activation.
    QWidget::showEvent(event);
    // So the user can type at once.
    m_field->setFocus();
}
