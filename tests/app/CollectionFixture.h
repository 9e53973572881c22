/*
 * Shows a file collection view over made-up records and drives it with synthetic clicks, drags and
 * keys. makeView() has to run before the helpers that touch the view. Tests then name tiles by
 * their row in the sorted order, and pathAt() and paths() turn rows into file paths to compare
 * with a selection or with m_opened.
 */
#pragma once

#include "Vantrello/app/library/FileCollectionModel.h"
#include "Vantrello/app/library/FileCollectionView.h"
#include "app/WindowFixture.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QMouseEvent>

// A collection view over records made by the test (names f0000.txt … in
// name order), shown at 800 × 600, whose opener only records.
class CollectionFixture : public WindowFixture
{
protected:
    void destroyViews() override { m_view.reset(); }

    QList<FileItem> records(int count, int offset = 0) const
    {
        QList<FileItem> items;
        // Padding to five digits makes name order equal number order: i = 2 with offset 10 gives
        // "f00012.txt". A different offset gives a second batch whose names need not clash with
        // the first.
        for (int i = 0; i < count; ++i)
            items.append(record({QStringLiteral("Documents/f%1.txt").arg(i + offset, 5, 10, QLatin1Char('0')),
                                 FileCategory::documents}));
        return items;
    }

    FileCollectionView &makeView(const QList<FileItem> &items, ViewMode mode = ViewMode::grid)
    {
        // A library the test has already made is kept; otherwise an empty one is made, since the
        // view needs a store.
        if (!m_store)
            makeLibrary({});
        m_app->setSort(SortKey::name);
        m_app->setViewMode(mode);
        m_view = std::make_unique<FileCollectionView>(*m_store, *m_app);
        m_view->setOpener([this](const QString &path) { m_opened.append(path); });
        m_view->setItems(items);
        m_view->resize(800, 600);
        m_view->show();
        // Runs the pending show and layout events, so that tileCentre() finds the tiles in place.
        QApplication::processEvents();
        return *m_view;
    }

    QString pathAt(int row) const { return m_view->sorted().at(row).path(); }

    // The selection started over as a user finds it after the list left the
    // screen and came back (nothing selected, no anchor); then `anchor`
    // selected alone, and `selection` made the selection.
    void startSelection(const QSet<QString> &selection, const std::optional<QString> &anchor = std::nullopt)
    {
        QStringList shown;
        for (const FileItem &item : m_view->sorted())
            shown.append(item.path());
        m_app->fileSelection().clearVisibleURLs();
        m_app->fileSelection().setVisibleURLs(shown);
        if (anchor)
            m_app->fileSelection().select(*anchor);
        m_app->setSelection(selection);
    }

    // The point is in viewport coordinates, as the mouse helpers expect; for a row scrolled out of
    // sight it lies outside the viewport.
    QPoint tileCentre(int row) const
    {
        QAbstractItemView *grid = m_view->gridView();
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }

    void clickTile(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(m_view->gridView()->viewport(), Qt::LeftButton, modifiers, tileCentre(row));
    }

    // Mouse events with the button held, sent straight to the grid.
    void sendMouse(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *viewport = m_view->gridView()->viewport();
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons, modifiers);
        // sendEvent() delivers at once, so the grid has handled the event when this returns.
        QApplication::sendEvent(viewport, &event);
    }

    void dragMarquee(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers startModifiers = {})
    {
        sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, startModifiers);
        // A short first step, 5 pixels left and 5 up, starts the drag near the press point before
        // the jump to `to`.
        sendMouse(QEvent::MouseMove, from + QPoint(-5, -5), Qt::LeftButton, startModifiers);
        // From here on no modifiers are sent, as if the user had let go of the key in mid-drag.
        sendMouse(QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void key(Qt::Key key)
    {
        m_view->currentView()->setFocus();
        QTest::keyClick(m_view->currentView(), key);
    }

    QSet<QString> paths(std::initializer_list<int> rows) const
    {
        // Rows are looked up in the order at the time of the call; a later sort does not change
        // the set.
        QSet<QString> set;
        for (int row : rows)
            set.insert(pathAt(row));
        return set;
    }

    std::unique_ptr<FileCollectionView> m_view;
    QStringList m_opened;
};
