#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QToolButton>

class AppState;

// The "Add Filter" menu button of a live search: one section per group,
// headed by the group's id, with one entry per phrase. Choosing a phrase
// appends a blank and the phrase to AppState::query in one change (nothing
// checks whether the query holds it already). Main thread; the state must
// outlive the button.
class AddFilterMenu : public QToolButton
{
    Q_OBJECT

public:
    struct PhraseGroup
    {
        QString id; // the section's heading, also its identity
        QStringList phrases;
    };

    // Type, Date, Size and Where, with the phrases the query parser
    // understands, in the order the menu shows them.
    static const QList<PhraseGroup> &standardGroups();

    AddFilterMenu(AppState &app, const QList<PhraseGroup> &groups, QWidget *parent = nullptr);

    const QList<PhraseGroup> &groups() const { return m_groups; }
    void appendPhrase(const QString &phrase);

private:
    AppState &m_app;
    QList<PhraseGroup> m_groups;
};
