/*
 * Builds a centred column of icon, title and description, held in the middle by a stretch above
 * and below. The constructor makes the labels and then fills them through setContent(), the same
 * path that later changes take. The texts are kept only in their labels, where title() and
 * description() read them back, while the symbol's name is stored so that the icon can be drawn
 * again in another colour.
 */
#include "Vantrello/app/shell/EmptyStateView.h"

#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString &title, const QString &symbol, const QString &description,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    // The symbol is a picture in the secondary colour of the palette in
    // force: drawn again when it changes.
    followPalette(m_icon, [this] { drawIcon(); });
    layout->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    // A title that names a long query wraps rather than widen the window.
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("emptyDescription"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    setTextTone(m_description, TextTone::secondary);
    layout->addWidget(m_description);
    layout->addStretch();
    // Comes last because setContent() writes to all three labels.
    setContent(title, symbol, description);
}

void EmptyStateView::setContent(const QString &title, const QString &symbol, const QString &description)
{
    // Stored before the call, since drawIcon() reads the member and takes no argument.
    m_symbol = symbol;
    drawIcon();
    m_title->setText(title);
    m_description->setText(description);
    // A hidden label takes no room in the layout, so an empty description leaves no gap below the
    // title.
    m_description->setVisible(!description.isEmpty());
}

void EmptyStateView::drawIcon()
{
    m_icon->setPixmap(m_symbol.isEmpty() ? QPixmap()
                                         : symbolIcon(m_symbol, secondaryText(m_icon->palette())).pixmap(40, 40));
}

QString EmptyStateView::title() const
{
    return m_title->text();
}

QString EmptyStateView::description() const
{
    return m_description->text();
}
