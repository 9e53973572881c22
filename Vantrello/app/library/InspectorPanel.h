#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QWidget>

class AppState;
class InspectorLoader;
class LibraryStore;
class QLayout;
class QScrollArea;
class QStackedWidget;

// The inspector column: "No Selection", one file (preview, name and kind,
// "Looks like" chips, actions, details, download source, text inside, move
// to the Trash) or several files (count, total size, up to 24 thumbnails,
// bulk actions). Follows AppState::selection, the store's snapshot and the
// text index's texts and labels. The one-file state keeps its load state
// (text, copied) while it stays on show; the several-files state keeps its
// "Copied!" until the column switches state. Main thread; the store and the
// state must outlive the view.
class InspectorPanel : public QWidget
{
    Q_OBJECT
public:
    enum class State { none, one, many };

    InspectorPanel(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    State state() const { return m_state; }
    // The gathered selection, in the selection set's iteration order.
    const QList<FileItem> &items() const { return m_items; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showOne();
    void showMany();
    // The one-file state, section by section from the top.
    QWidget *buildOne(const FileItem &item);
    // The picture; a double click opens Quick Look, a right click the file's menu.
    QWidget *makePreview(const FileItem &item, QWidget *content);
    // The name and kind, and the link to a better name when the text can be read.
    QLayout *makeHeader(const FileItem &item, bool readable, QWidget *content);
    // "Looks like": the file's first labels as chips that search for them.
    QLayout *makeLooksLike(const QStringList &labels, int innerWidth, QWidget *content);
    // Open, show in the file manager, Quick Look.
    QLayout *makeActions(const FileItem &item, QWidget *content);
    // "Text inside": the loader's text, its progress or "No text found.", with Copy.
    QLayout *makeTextInside(QWidget *content);
    // "Move to Trash" for this file, below everything else.
    QWidget *makeTrashButton(const FileItem &item, QWidget *content);
    QWidget *buildMany(const QList<FileItem> &items);
    void replaceContent(QScrollArea *area, QWidget *content);

    LibraryStore &m_store;
    AppState &m_app;
    InspectorLoader *m_loader = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_oneArea = nullptr;
    QScrollArea *m_manyArea = nullptr;
    State m_state = State::none;
    QList<FileItem> m_items;
    bool m_manyCopied = false;
};
