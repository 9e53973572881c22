#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/search/SearchFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppState;
class ChipRow;
class LibraryStore;
class QLineEdit;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QuickSearchRow;

// The content of the quick-search panel: one large search field, the
// filters understood in it as read-only chips, the list of files and a
// footer of key hints.
//
// An empty field lists the 12 most recent files under "RECENT" at once. Any
// other text is searched 80 ms after the last keystroke over the store's
// files and indexed texts (off the main thread); the newest 60 matches
// replace the list, "No matches" when there are none. Every keystroke moves
// the highlight back to the first row at once; the previous rows stay until
// the new ones arrive. The view searches again only when the text changes,
// not when the library does; but rows found over older texts and labels,
// while the search keys of newer ones were being made, are replaced by those
// over the texts and labels of now, sought right after them (searchLibrary,
// LibraryStore::searchSources).
//
// Keys on the field: Return opens the highlighted file (Ctrl: shows it in
// the file manager, else Alt: shows it in the main window; Ctrl wins), Up and
// Down move the highlight without wrapping, Escape closes. A click on a row
// highlights it, a double click also opens it with the click's modifiers.
// Every opening calls onClose first.
//
// The list builds rows only for the part on screen, and scrolls the
// highlighted row into the vertical centre. Main thread only; the store and
// the state must outlive the view.
class QuickSearchView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxRecents = 12;
    static constexpr int maxResults = 60;
    // The radius of the card's rounded corners.
    static constexpr int cornerRadius = 18;

    // The three ways of opening a file, each given the file's path.
    struct Openers
    {
        std::function<void(const QString &)> open = openWithDesktop;
        std::function<void(const QString &)> showInFileManager = [](const QString &path) {
            showItemsInFileManager({path});
        };
        // Empty: AppState::reveal of the view's state.
        std::function<void(const QString &)> reveal;
    };

    QuickSearchView(LibraryStore &store, AppState &app, std::function<void()> onClose, QWidget *parent = nullptr);

    void setOpeners(Openers openers);

    QLineEdit *field() const { return m_field; }
    const QList<FileItem> &results() const { return m_results; }
    int highlighted() const { return m_highlighted; }
    // The labels of the filters understood in the text of the last search
    // (parsed after the wait, off the main thread), in order; empty when the
    // chips are hidden. The chip row shows as many of them as fit.
    const QStringList &chipLabels() const { return m_chipLabels; }
    ChipRow *chipRow() const { return m_chips; }
    // The row of results()[index] when it has been built (it is or was on
    // screen), else null.
    QuickSearchRow *row(int index) const;
    // The list's scroll area, whose vertical bar follows the highlight.
    QScrollArea *list() const { return m_list; }

    // Acts on the highlighted row with these modifier keys, as Return does.
    // Nothing happens when no row is highlighted (an empty list).
    void openHighlighted(Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    // After results() was replaced and the list shows it.
    void resultsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeFieldRow();
    QWidget *makeChipsArea();
    QWidget *makeList();
    QWidget *makeFooter();

    void queryChanged(const QString &text);
    // The search of the field's text, after the wait; the rows stay
    // meanwhile.
    void requestSearch();
    void showChips(const QList<SearchFilter> &filters);
    void setResults(const QList<FileItem> &results);
    void setHighlighted(int index);
    void moveHighlight(int step);
    void scrollToHighlighted();
    void layoutList();
    void buildVisibleRows();
    int rowTop(int index) const;

    LibraryStore &m_store;
    AppState &m_app;
    std::function<void()> m_onClose;
    Openers m_openers;
    Debouncer m_search;

    QString m_query;
    QList<FileItem> m_results;
    int m_highlighted = 0;
    QStringList m_chipLabels;

    QLineEdit *m_field = nullptr;
    QWidget *m_chipsArea = nullptr;
    ChipRow *m_chips = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_canvas = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_noMatches = nullptr;
    QPropertyAnimation *m_scroll = nullptr;
    // One entry per result; null until the row has been on screen.
    QList<QuickSearchRow *> m_rows;
    int m_rowsTop = 0;
    bool m_layingOut = false;
};
