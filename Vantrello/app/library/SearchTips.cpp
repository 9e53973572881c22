/*
 * Builds a heading, a line of explanation and a scrolling strip of example buttons. The buttons
 * are made from examples() in list order, and a click passes that example to AppState::setQuery.
 * The widget keeps no state of its own, so a further example takes no more than a new entry in the
 * list.
 */
#include "Vantrello/app/library/SearchTips.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/StripScroll.h"
#include "Vantrello/app/shell/TextTones.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SearchTips::SearchTips(AppState &app, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchTips"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(symbolHeading(QStringLiteral("text.bubble"), QStringLiteral("Search the way you talk"), 18, 1.2, this));
    // The key's name is filled in from quickSearchKey, so the sentence follows the shortcut when
    // that changes.
    QLabel *text = plainLabel(QStringLiteral("Searches look at names, tags and the text inside images and PDFs. "
                                             "Press %1 from any app.")
                                  .arg(keyText(quickSearchKey)),
                              this);
    text->setWordWrap(true);
    setTextTone(text, TextTone::secondary);
    column->addWidget(text);
    auto *scroll = new StripScroll(this);
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (const QString &example : examples()) {
        // "&" would be a mnemonic.
        auto *button = new QPushButton(QString(example).replace(QLatin1Char('&'), QStringLiteral("&&")), row);
        button->setObjectName(QStringLiteral("example"));
        // A border set by style sheet replaces the native look of the button, so a rule for the
        // focus border is added to the same sheet.
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; padding: 4px 12px;"
                                             " border: 1px solid palette(mid); }")
                              + focusBorderRule(QStringLiteral("QPushButton")));
        // Captures the example rather than reading the button's text, where each "&" is doubled:
        // "R&D" would come back as "R&&D".
        connect(button, &QPushButton::clicked, this, [&app, example] { app.setQuery(example); });
        buttons->addWidget(button);
    }
    // Takes up the spare width, so that the buttons stay together at the left instead of spreading
    // out.
    buttons->addStretch();
    scroll->setRow(row);
    column->addWidget(scroll);
}

const QStringList &SearchTips::examples()
{
    // Built on the first call and shared from then on, so the returned reference stays valid after
    // the call.
    static const QStringList examples = {
        QStringLiteral("screenshots from today"), QStringLiteral("pdfs from last week over 5 MB"),
        QStringLiteral("invoice in downloads"),   QStringLiteral("videos larger than 1 GB"),
        QStringLiteral("from gmail"),             QStringLiteral("photos in 2024"),
        QStringLiteral("old installers"),         QStringLiteral("receipt"),
    };
    return examples;
}
