/*
 * Shows a title and an optional subtitle in the middle of an otherwise empty page, and keeps both
 * strings for the accessors.
 */
#include "Vantrello/app/shell/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_subtitle(subtitle)
{
    auto *layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which centres the labels
    // vertically.
    layout->addStretch(1);

    // Titles may be tag names, folder names or typed queries: never markup.
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    QFont font = titleLabel->font();
    // Scales the inherited size: 10 points become 16.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);

    // An empty subtitle gets no label at all, so the title alone is centred.
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new QLabel(subtitle, this);
        subtitleLabel->setObjectName(QStringLiteral("pageSubtitle"));
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setAlignment(Qt::AlignCenter);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(subtitleLabel);
    }
    layout->addStretch(1);
}
