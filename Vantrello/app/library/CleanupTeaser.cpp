/*
 * Shows a short summary of the store's clean-up suggestions and keeps it current. The constructor
 * builds the fixed parts once, connects the store's cleanupCardsChanged signal to refresh and
 * calls refresh for the first fill. refresh reads the total and the cards from the store and
 * builds the rows anew inside m_rowsBox. paintEvent draws just the background; the child widgets
 * paint themselves on top of it.
 */
#include "Vantrello/app/library/CleanupTeaser.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardRows = 3;

} // namespace

CleanupTeaser::CleanupTeaser(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("cleanupTeaser"));
    setFixedWidth(320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(symbolHeading(QStringLiteral("sparkles"), QStringLiteral("Clean Up"), 18, 1.0, this));
    m_total = plainLabel(QString(), this, QStringLiteral("reclaimable"));
    // font() gives a copy to change, which takes effect only when it is set on the label again.
    QFont big = m_total->font();
    big.setPointSizeF(26);
    big.setBold(true);
    m_total->setFont(big);
    column->addWidget(m_total);
    QLabel *sentence = plainLabel(
        QStringLiteral("could be freed from old installers, forgotten downloads, screenshots and more."), this);
    // The fixed width of 320 less two margins of 18 leaves 284 for the text, so the sentence has
    // to break into lines.
    sentence->setWordWrap(true);
    setTextTone(sentence, TextTone::secondary);
    column->addWidget(sentence);
    m_rowsBox = new QWidget(this);
    m_rows = new QVBoxLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    column->addWidget(m_rowsBox);
    auto *review = new QPushButton(QStringLiteral("Review suggestions"), this);
    review->setObjectName(QStringLiteral("reviewSuggestions"));
    review->setDefault(true);
    FocusRing::attach(review);
    // The lambda holds a reference to `app`, not a copy. With `this` as the context, the
    // connection ends when the card is destroyed.
    connect(review, &QPushButton::clicked, this, [&app] { app.setSidebar(SidebarItem::of(SidebarItem::Kind::cleanup)); });
    column->addWidget(review, 0, Qt::AlignLeft);

    connect(&store, &LibraryStore::cleanupCardsChanged, this, &CleanupTeaser::refresh);
    // The signal tells of later changes only, so the first fill is made here, after m_total,
    // m_rows and m_rowsBox are set.
    refresh();
}

void CleanupTeaser::refresh()
{
    m_total->setText(formatByteCount(m_store.reclaimableBytes()));
    // takeAt hands over the layout item, but its widget stays a child of m_rowsBox. Both are
    // deleted, or the old rows would stay on screen beside the new ones. A null item means the
    // layout is empty and ends the loop.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<CleanupCard> &cards = m_store.cleanupCards();
    // Five cards give rows 0 to 2, two cards give both, none gives no row. The template argument
    // brings the int constant to the type of size().
    for (qsizetype i = 0; i < std::min<qsizetype>(cards.size(), kCardRows); ++i) {
        const CleanupCard &card = cards[i];
        auto *row = new QWidget(m_rowsBox);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(row);
        icon->setPixmap(symbolIcon(card.symbol, card.color).pixmap(16, 16));
        layout->addWidget(icon);
        layout->addWidget(plainLabel(card.title, row, QStringLiteral("teaserCard")));
        layout->addStretch();
        // Summed in 64 bits, as an int would end at 2,147,483,647 bytes.
        qint64 bytes = 0;
        for (const FileItem &item : card.items)
            bytes += item.size();
        QLabel *size = plainLabel(formatByteCount(bytes), row);
        setTextTone(size, TextTone::secondary);
        layout->addWidget(size);
        m_rows->addWidget(row);
    }
    // A hidden box drops out of the column together with its spacing, so that no gap stays above
    // the button.
    m_rowsBox->setVisible(!cards.isEmpty());
}

void CleanupTeaser::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillRounded(painter, QRectF(rect()), 18, palette().color(QPalette::WindowText), 0.04);
}
