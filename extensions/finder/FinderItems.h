#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What the file-manager entries offer and the link each one opens, without
// any file manager: plain QtCore, safe from any thread, no file access.

// The menus a file manager asks entries for (the file manager's sidebar and
// toolbar take none from an extension here).
enum class FinderMenuKind {
    selectedItems = 0, // the context menu of selected files and folders
    container = 1,     // the context menu of a folder's empty background
};

// One entry of the menu.
struct FinderEntry
{
    QString id;       // stable identifier: "show", "copytext", "shelf"
    QString title;    // what the menu shows
    QString action;   // the link's action: "reveal", "copytext", "shelf"
    bool firstPathOnly; // the link names only the first path
    QString symbol;   // the program's symbol name
    QString iconName; // the freedesktop icon that stands for it

    bool operator==(const FinderEntry &) const = default;
};

// The entries of a menu, in order: for selected items "Show in Vantrello",
// "Copy Text with Vantrello", "Add to Vantrello Shelf"; for a folder's
// background "Show in Vantrello" alone.
QList<FinderEntry> finderMenu(FinderMenuKind kind);

// The name a file manager knows the entry of that menu by
// ("VantrelloFinder::selected::show"): distinct for every menu and entry,
// because Nautilus keeps one action per name, and the background's entry
// would otherwise answer for the selected files' one of the same id.
QString finderItemName(FinderMenuKind kind, const FinderEntry &entry);

// The entry with that id, from the full list; absent for an unknown id.
std::optional<FinderEntry> finderEntry(const QString &id);

// The paths an entry acts on: the selected items' paths when there are any,
// in the order given; else the targeted item's path alone (the folder whose
// background was clicked); else none.
QList<QByteArray> finderPaths(const QList<QByteArray> &selected, const std::optional<QByteArray> &targeted);

// The link an entry opens for `paths` (file-system bytes): all of them, or
// only the first for an entry that reveals one file. Absent when there are
// no paths: then nothing is opened.
std::optional<QUrl> finderLink(const FinderEntry &entry, const QList<QByteArray> &paths);
