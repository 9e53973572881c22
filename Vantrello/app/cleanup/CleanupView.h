#pragma once

#include "Vantrello/app/shell/SheetSlot.h"
#include "Vantrello/cleanup/CleanupCards.h"

#include <QList>
#include <QWidget>

#include <memory>

class AppState;
class CleanupCardView;
class CleanupReviewSheet;
class CleanupTrashCheck;
class EmptyStateView;
class LibraryStore;
class QGridLayout;
class QLabel;
class QMessageBox;
class QPushButton;

// The Clean Up page: what could be freed, the button that moves the safe
// suggestions (old installers, unpacked archives, empty files) to the Trash
// after a confirmation listing them (exactly the files it counted, each
// looked at again as it moves), and a grid of every clean-up card; a
// card opens its review sheet. Follows the store's cards live. Main thread;
// the store and the state outlive the page.
class CleanupView : public QWidget
{
    Q_OBJECT

public:
    CleanupView(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    // The store's cards with the ids "installers", "extracted", "empty", in
    // the store's order.
    static QList<CleanupCard> safeSuggestionCards(const QList<CleanupCard> &cards);
    // The confirmation's message for those cards.
    static QString safeSuggestionsMessage(const QList<CleanupCard> &safeCards);

    QPushButton *safeButton() const { return m_safe; }
    QList<CleanupCardView *> cardViews() const { return m_cards; }
    QMessageBox *confirmation() const;
    CleanupReviewSheet *reviewSheet() const;
    // Opens the review sheet of a card, as a click on it does.
    void review(const CleanupCard &card);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCards();
    void placeCards();
    void confirmSafe();
    void trashSafeSuggestions(const std::shared_ptr<const CleanupTrashCheck> &counted);

    LibraryStore &m_store;
    AppState &m_app;
    QLabel *m_sentence = nullptr;
    QPushButton *m_safe = nullptr;
    EmptyStateView *m_allClean = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<CleanupCardView *> m_cards;
    int m_columns = 0;
    SheetSlot m_confirmation;
    SheetSlot m_sheet;
};
