#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The files selected in the main window (AppState's `selection`), the file a
// range extends from (`selectionAnchor`) and the files of the list on screen
// in display order (`visibleURLs`), with the selection rules of clicks and
// keys. Every view and command reads and changes the selection here, so
// that what an action works on is what the user sees selected.
//
// What stays selected follows the list on screen: when a list replaces the
// one shown (another search, filter or page, a re-sort after a scan), the
// files it no longer shows leave the selection, and when the list leaves the
// screen nothing of it stays selected. A file chosen while no list is shown
// (a revealed file, shown by the inspector) stays selected when the next
// list comes.
//
// selectionChanged is told only when the set differs; the anchor and the
// list tell nobody. Paths stand for file URLs. Main thread only.
class FileSelection : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QSet<QString> &selection() const { return m_selection; }
    // Exactly these files; the anchor stays.
    void setSelection(const QSet<QString> &paths);
    const std::optional<QString> &selectionAnchor() const { return m_anchor; }
    const QStringList &visibleURLs() const { return m_visible; }
    // Whether a file list is on screen (it may be empty).
    bool listShown() const { return m_listShown; }

    // A list came on screen, or the one shown was sorted again: every path
    // of it in display order, also those past what the grid pages in.
    void setVisibleURLs(const QStringList &paths);
    // The list `paths` left the screen: when it is still the one shown, no
    // list is, and the selection empties. A list published since is kept.
    void withdrawVisibleURLs(const QStringList &paths);
    // No list is on screen (a page is being replaced).
    void clearVisibleURLs();

    // The position of a path in the list on screen (of one listed twice,
    // the later); none when it is not listed. The first call after a new
    // list indexes it: O(list), then O(1).
    std::optional<int> position(const QString &path) const;

    // The click rules, the one place they are kept: Ctrl (with or without
    // others) adds or removes the file and makes it the anchor; Shift
    // selects the files listed from the anchor (else any selected file) to
    // it, anchor unchanged, and acts as a plain click when either is not
    // listed; a plain click selects the file alone and makes it the anchor.
    void click(const QString &path, Qt::KeyboardModifiers modifiers);
    // A plain click's effect: the file alone, and the anchor.
    void select(const QString &path);
    // Every file of the list on screen ("Select All"); nothing without a list.
    void selectAll();
    // Files an operation made or renamed: those the list on screen shows
    // are selected at once (all of them when no list is shown); the others
    // join when the next list shows them, and are forgotten after it. Any
    // other change of the selection forgets them too.
    void selectWhenShown(const QStringList &paths);
    // Files gone from the disk (moved to the Trash): out of the selection
    // and no longer the anchor.
    void forget(const QSet<QString> &paths);

    // The selection as a list: files in the order the list shows them, then
    // any the list does not show (in path order). The one form every action
    // on the selection takes.
    QStringList selectedPaths() const;

Q_SIGNALS:
    void selectionChanged();

private:
    void store(const QSet<QString> &paths);
    void keepOnly(const QSet<QString> &shown);

    QSet<QString> m_selection;
    std::optional<QString> m_anchor;
    QStringList m_visible;
    bool m_listShown = false;
    QSet<QString> m_wanted; // selectWhenShown's files the list has not shown yet
    mutable QHash<QString, int> m_positions; // made on first use after a new list
};
