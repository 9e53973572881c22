#pragma once

#include <QKeyCombination>
#include <QList>
#include <QKeySequence>
#include <QString>

class QAbstractButton;
class QWidget;

// The key combinations that texts name, in one place, so a text never shows
// another combination than the one that works.

// The global hot key that opens the quick-search panel from any program.
inline constexpr QKeyCombination quickSearchKey = Qt::CTRL | Qt::SHIFT | Qt::Key_Space;
// Shows or hides the Shelf while Vantrello has the keyboard. Neither KDE nor
// GNOME takes it, and nothing else in the program uses it.
inline constexpr QKeyCombination shelfKey = Qt::CTRL | Qt::SHIFT | Qt::Key_S;
// The file lists as a grid or as a list.
inline constexpr QKeyCombination gridKey = Qt::CTRL | Qt::Key_1;
inline constexpr QKeyCombination listKey = Qt::CTRL | Qt::Key_2;
// Switches between the Playful and the Minimal look (as free as the
// Shelf's key).
inline constexpr QKeyCombination lookKey = Qt::CTRL | Qt::SHIFT | Qt::Key_L;
// Shows or hides the inspector.
inline constexpr QKeyCombination inspectorKey = Qt::CTRL | Qt::Key_I;

// The keys of a Back button: Alt+Left and Backspace as this desktop's file
// managers have them, and Ctrl+[; the first is the one its tooltip names.
QList<QKeySequence> backKeys();

// Clicks the Back button (object name "backButton") of the page `window`
// shows, when one is shown and enabled: what Go ▸ Back does.
void clickShownBackButton(QWidget *window);

// Makes each of `keys` press `button` while the button's window is active
// and the button can be seen (a hidden page's button takes none). Text
// fields keep Backspace for their own editing.
void addButtonShortcuts(QAbstractButton *button, const QList<QKeySequence> &keys);

// How this desktop writes `keys` ("Ctrl+Shift+Space", "Ctrl+Return").
QString keyText(const QKeySequence &keys);
