#pragma once

#include <QLineEdit>

// A line edit for search text, cheap to fill with a pasted page.
//
// A paste or drop longer than the room the length limit leaves is cut to
// that room before it reaches QLineEdit, which would otherwise cut it itself
// a character at a time, copying the kept part again at each character (a
// 100 KB paste held the window for a fifth of a second). A text that fits
// takes QLineEdit's own path, so it stays one step to undo. The text is laid
// out without optional shaping (ligatures, kerning), which roughly halves
// the layout of a long line redone at each keystroke.
//
// Escape clears a field that holds text. Down, and Return, in a field that
// holds text ask to move into the files found (resultsRequested).
//
// Main thread only.
class SearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

    // QLineEdit::paste with the cut above.
    void pasteWithinLimit();
    // QLineEdit's clear button, its symbol drawn in the palette's text
    // colour when painted, so that it follows a switch to dark.
    void setClearButtonEnabled(bool enable);

Q_SIGNALS:
    // Down or Return with a query typed: the user goes on to the results.
    void resultsRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The clear button's symbol, again after the style changed it.
    void tintClearButton();
    // Characters that can still go in once the selection is replaced.
    qsizetype room() const;
    // When `text` is longer than room(), inserts the part that fits in
    // place of the selection and returns true; else false, changing nothing.
    bool insertCut(const QString &text);
};
