/*
 * Shows the store's clean-up cards as a grid and leads from it to the Trash by two ways: a click
 * on a card opens its review sheet, and the button on top asks once for a fixed group of cards.
 * showCards() rebuilds the views whenever the store's cards or the look change, and placeCards()
 * spreads them over as many columns as the width allows. Each of the two dialogs has its own slot,
 * which is checked before opening so that a second click does not stack another one.
 */
#include "Vantrello/app/cleanup/CleanupView.h"

#include "Vantrello/app/cleanup/CleanupCardView.h"
#include "Vantrello/app/cleanup/CleanupReviewSheet.h"
#include "Vantrello/app/cleanup/TrashReport.h"
#include "Vantrello/app/cleanup/TrashConfirmation.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PageScroll.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/CleanupTrashCheck.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The same 270 is the minimum width a CleanupCardView sets on itself; with a smaller value here
// the column count would come out too high for the cards to fit.
constexpr int minimumColumnWidth = 270;
constexpr int columnSpacing = 16;
constexpr int pagePadding = 28;

qsizetype itemCount(const QList<CleanupCard> &cards)
{
    qsizetype count = 0;
    for (const CleanupCard &card : cards)
        count += card.items.size();
    return count;
}

qint64 totalSize(const QList<CleanupCard> &cards)
{
    qint64 total = 0;
    for (const CleanupCard &card : cards)
        total += CleanupCardView::cardSize(card);
    return total;
}

} // namespace

// Picks by card id and keeps the given order. A card with an id outside the list is left out, so a
// new kind of card stays out of the one-click move until its id is added here.
QList<CleanupCard> CleanupView::safeSuggestionCards(const QList<CleanupCard> &cards)
{
    static const QStringList safeIds = {QStringLiteral("installers"), QStringLiteral("extracted"),
                                        QStringLiteral("empty")};
    QList<CleanupCard> safe;
    for (const CleanupCard &card : cards) {
        if (safeIds.contains(card.id))
            safe.append(card);
    }
    return safe;
}

// Gives one line per card, then a blank line and the note about restoring.
QString CleanupView::safeSuggestionsMessage(const QList<CleanupCard> &safeCards)
{
    // The message box wraps its text: a size ("12 KB") keeps its unit on its line.
    const auto unbroken = [](QString text) { return text.replace(QLatin1Char(' '), QChar(0x00A0)); };
    QStringList lines;
    for (const CleanupCard &card : safeCards) {
        // The three texts are filled in by one arg() call, so a title that itself contains "%2" is
        // not taken for a place to fill.
        lines.append(QStringLiteral("%1: %2, %3")
                         .arg(card.title, formatCountOf(card.items.size(), QStringLiteral("file"), CountGrouping::plain),
                              unbroken(formatByteCount(CleanupCardView::cardSize(card)))));
    }
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nYou can restore them from the Trash until you empty it.");
}

CleanupView::CleanupView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    setObjectName(QStringLiteral("cleanupView"));
    QScrollArea *scroll = pageScrollArea(this);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    column->setSpacing(20);

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel *title = plainLabel(QStringLiteral("Clean Up"), content, QStringLiteral("pageTitle"));
    scaleFont(title, 2.0, true);
    header->addWidget(title);
    m_sentence = plainLabel(QString(), content, QStringLiteral("cleanupSentence"));
    setTextTone(m_sentence, TextTone::secondary);
    m_sentence->setWordWrap(true);
    header->addWidget(m_sentence);
    header->addSpacing(6);
    m_safe = new QPushButton(content);
    m_safe->setObjectName(QStringLiteral("trashSafeSuggestions"));
    m_safe->setIcon(symbolIcon(QStringLiteral("sparkles")));
    m_safe->setDefault(true);
    FocusRing::attach(m_safe);
    m_safe->setAutoDefault(false);
    m_safe->setToolTip(QStringLiteral("Old installers, already-unzipped archives and empty files"));
    header->addWidget(m_safe, 0, Qt::AlignLeft);
    column->addLayout(header);

    // This view and the grid share the place below the header; showCards() makes exactly one of
    // them visible.
    m_allClean = new EmptyStateView(QStringLiteral("All clean"), QStringLiteral("sparkles"),
                                    QStringLiteral("No suggestions right now."), content);
    column->addWidget(m_allClean);
    m_grid = new QWidget(content);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(columnSpacing);
    m_gridLayout->setVerticalSpacing(16);
    column->addWidget(m_grid);
    column->addStretch(1);

    connect(m_safe, &QPushButton::clicked, this, &CleanupView::confirmSafe);
    connect(&store, &LibraryStore::cleanupCardsChanged, this, &CleanupView::showCards);
    connect(&app, &AppState::lookChanged, this, &CleanupView::showCards);
    // The signals report only later changes, so the first fill is made here, after every widget it
    // writes to exists.
    showCards();
}

// Replaces every card view rather than updating any, because a view fixes its texts and tint when
// it is built.
void CleanupView::showCards()
{
    const QList<CleanupCard> &cards = m_store.cleanupCards();
    m_sentence->setText(QStringLiteral("Up to %1 can be freed. Everything goes to the Trash, so nothing is lost until "
                                       "you empty it.")
                            .arg(formatByteCount(m_store.reclaimableBytes())));
    const QList<CleanupCard> safe = safeSuggestionCards(cards);
    m_safe->setVisible(!safe.isEmpty());
    m_safe->setText(QStringLiteral("Trash Safe Suggestions (%1)").arg(formatByteCount(totalSize(safe))));

    // Deleting a view also takes it out of the grid layout. The list still holds the dead
    // pointers, so it has to be cleared before placeCards() walks it.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_allClean->setVisible(cards.isEmpty());
    m_grid->setVisible(!cards.isEmpty());
    for (const CleanupCard &card : cards) {
        auto *view = new CleanupCardView(card, m_app.look(), m_grid);
        // The lambda keeps its own copy of the card: the loop's reference points into the store's
        // list, which may have changed by the time of the click.
        connect(view, &CleanupCardView::clicked, this, [this, card] { review(card); });
        m_cards.append(view);
    }
    // No real column count is 0, so this gets placeCards() past its early return; otherwise new
    // views would stay out of the layout while the width is unchanged.
    m_columns = 0;
    placeCards();
}

void CleanupView::placeCards()
{
    const int available = std::max(minimumColumnWidth, width() - 2 * pagePadding);
    // n columns have n - 1 gaps, so one spacing is added before dividing. A page 900 wide leaves
    // 844, and (844 + 16) / 286 gives 3 columns, which need 842. A very narrow page is taken as
    // 270, which gives 1.
    const int columns = std::max(1, (available + columnSpacing) / (minimumColumnWidth + columnSpacing));
    // Resizing calls this at every step; the cards are moved only when the count changes.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (CleanupCardView *card : std::as_const(m_cards))
        m_gridLayout->removeWidget(card);
    // A grid layout never lowers its column count. Going from 4 columns to 2, the last two would
    // keep their stretch and hold half the width empty.
    for (int column = 0; column < m_gridLayout->columnCount(); ++column)
        m_gridLayout->setColumnStretch(column, 0);
    // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
    for (qsizetype index = 0; index < m_cards.size(); ++index)
        m_gridLayout->addWidget(m_cards[index], int(index / columns), int(index % columns), Qt::AlignTop);
    for (int column = 0; column < columns; ++column)
        m_gridLayout->setColumnStretch(column, 1);
}

void CleanupView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // width() already has the new value when the resize event arrives.
    placeCards();
}

// Ignored while a review is open. The sheet copies the card, so a rebuild of the page beneath does
// not change what is being reviewed.
void CleanupView::review(const CleanupCard &card)
{
    if (m_sheet.sheet())
        return;
    m_sheet.open(new CleanupReviewSheet(card, m_store, m_app, this));
}

void CleanupView::confirmSafe()
{
    if (m_confirmation.sheet())
        return;
    // Worked out again from the store at the click, so the question, its counts and the move all
    // start from the same list.
    const QList<CleanupCard> safe = safeSuggestionCards(m_store.cleanupCards());
    if (safe.isEmpty())
        return;
    // The move takes exactly the files counted here: cards rebuilt while the
    // question is open (a rescan) add nothing to it.
    auto counted = std::make_shared<const CleanupTrashCheck>(safe);
    // The callback shares ownership of the snapshot, which has to outlive this method: it runs
    // only after the question is answered.
    m_confirmation.open(openTrashConfirmation(this,
                                              {QStringLiteral("safeConfirmation"),
                                               QStringLiteral("Move the safe suggestions to the Trash?"),
                                               safeSuggestionsMessage(safe),
                                               QStringLiteral("Move %1 to Trash")
                                                   .arg(formatCountOf(itemCount(safe), QStringLiteral("File"),
                                                                      CountGrouping::plain))},
                                              [this, counted] { trashSafeSuggestions(counted); }));
}

// The paths come from the snapshot, and each is checked against it again as it moves. The inner
// lambda holds its own shared pointer, so the check lives as long as the callback does.
void CleanupView::trashSafeSuggestions(const std::shared_ptr<const CleanupTrashCheck> &counted)
{
    // A file on two safe cards goes once: its second move could only fail.
    moveToTrashReporting(m_store, counted->paths(),
                         [counted](const QString &path) { return counted->reasonToStay(path); });
}

// Null when no question is open, as the cast passes null on.
QMessageBox *CleanupView::confirmation() const
{
    return qobject_cast<QMessageBox *>(m_confirmation.sheet());
}

CleanupReviewSheet *CleanupView::reviewSheet() const
{
    return qobject_cast<CleanupReviewSheet *>(m_sheet.sheet());
}
