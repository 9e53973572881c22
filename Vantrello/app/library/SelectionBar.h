#pragma once

#include <QWidget>

class AppState;
class LibraryStore;
class QLabel;
class QPushButton;
class QToolButton;

// The bar that acts on several selected files: how many and how large, then
// Shelf, Rename…, Copy Text, Copy Files, Show in Finder, Move to Trash and a
// button that deselects everything. Follows the selection and the library
// as they change. The count and size always show whole; the buttons that do
// not fit beside them fold, from the last, into a "More" menu, so the bar
// never asks its page for more width than the summary needs (the panels
// beside the page keep their widths). Main thread; the store and the state
// must outlive it.
class SelectionBar : public QWidget
{
    Q_OBJECT

public:
    SelectionBar(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    // "2 selected · 8 KB"
    QString summary() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList paths() const;
    void refresh();
    // Shows the buttons that fit the width, the others in the "More" menu.
    void foldButtons();

    LibraryStore &m_store;
    AppState &m_app;
    QLabel *m_label = nullptr;
    QList<QPushButton *> m_buttons;
    QToolButton *m_more = nullptr;
    QToolButton *m_deselect = nullptr;
};
