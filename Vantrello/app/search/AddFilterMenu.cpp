/*
 * Shows ready-made search phrases by group in a popup and adds the chosen one to the query held by
 * AppState. The button keeps no record of what was chosen; the query text is all it changes.
 */
#include "Vantrello/app/search/AddFilterMenu.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/Symbols.h"

#include <QMenu>

const QList<AddFilterMenu::PhraseGroup> &AddFilterMenu::standardGroups()
{
    // Built on the first call and kept until exit, so the returned reference stays valid. A phrase
    // is both the menu label and the text added to the query, so rewording one changes the search
    // text too.
    static const QList<PhraseGroup> groups{
        {QStringLiteral("Type"),
         {QStringLiteral("images"), QStringLiteral("pdfs"), QStringLiteral("screenshots"), QStringLiteral("videos"),
          QStringLiteral("documents"), QStringLiteral("installers"), QStringLiteral("apps")}},
        {QStringLiteral("Date"),
         {QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("past 7 days"),
          QStringLiteral("this month"), QStringLiteral("this year"), QStringLiteral("older than 6 months")}},
        {QStringLiteral("Size"),
         {QStringLiteral("over 10 MB"), QStringLiteral("over 100 MB"), QStringLiteral("over 1 GB"),
          QStringLiteral("under 1 MB")}},
        {QStringLiteral("Where"),
         {QStringLiteral("in downloads"), QStringLiteral("in desktop"), QStringLiteral("in documents")}},
    };
    return groups;
}

AddFilterMenu::AddFilterMenu(AppState &app, const QList<PhraseGroup> &groups, QWidget *parent)
    : QToolButton(parent)
    , m_app(app)
    , m_groups(groups)
{
    setObjectName(QStringLiteral("addFilter"));
    setText(QStringLiteral("Add Filter"));
    setIcon(symbolIcon(QStringLiteral("plus")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *menu = new QMenu(this);
    for (const PhraseGroup &group : m_groups) {
        menu->addSection(group.id);
        // The phrase is captured by value, because the action fires long after this loop has
        // ended.
        for (const QString &phrase : group.phrases)
            menu->addAction(phrase, this, [this, phrase] { appendPhrase(phrase); });
    }
    setMenu(menu);
}

void AddFilterMenu::appendPhrase(const QString &phrase)
{
    // The existing text stays in front: "report" followed by the choice "over 10 MB" becomes
    // "report over 10 MB".
    m_app.setQuery(m_app.query() + QLatin1Char(' ') + phrase);
}
