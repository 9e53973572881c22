#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

class Defaults;

// The shelf: a short list of files the user parks while working. It holds
// paths only; adding, removing or clearing never touches the files.
// Kept in the settings under "shelfItems" (an array of path strings, in
// shelf order), followed by the paths added since "shelfItems" was last
// written: those are appended to a record beside the settings file
// ("shelf-additions", each path in UTF-8 ended by a NUL byte), so that an
// add costs what it adds, not a rewrite of the whole settings file (a shelf
// of 60,000 files would stall the window for each link of one file). The
// record is written before add() returns, so a kill right after keeps the
// entry; persist() folds it into "shelfItems" and removes it. Main thread
// only.
class ShelfStore : public QObject
{
    Q_OBJECT

public:
    // The process-wide store over Defaults::shared(), created on first use.
    static ShelfStore &shared();

    // Loads "shelfItems": a missing value, or one that is not an array of
    // strings, gives an empty shelf; stored paths whose file or folder no
    // longer exists are left out. Nothing is written here, so a corrupt or
    // outdated value stays stored until the next change.
    explicit ShelfStore(Defaults &defaults, QObject *parent = nullptr);

    // The paths stored with `defaults`, in shelf order, as the next store
    // made over them loads them before it drops missing files: "shelfItems"
    // (as stored; empty unless an array of strings), then each recorded
    // addition not already among them. A record cut short (a kill during
    // its write) ends at its last whole path.
    static QStringList storedPaths(const Defaults &defaults);

    // Absolute paths, the first added first.
    const QStringList &urls() const { return m_urls; }
    // Replaces the list; urlsChanged only when it differs; writes nothing.
    void setUrls(const QStringList &urls);

    // Appends the paths not yet on the shelf (also none of an earlier one in
    // the same call) at the end, then one urlsChanged for all of them when
    // any was appended, then stores them: appended to the record of
    // additions (persist() instead when the record cannot take them).
    // Existence plays no part here. Linear in the number of paths given;
    // no file is looked at.
    void add(const QStringList &paths);
    // Removes every entry equal to `path`; urlsChanged (also when nothing
    // matched), then persist().
    void remove(const QString &path);
    // Looks on a worker thread which entries' files no longer exist, then,
    // back on the main thread, drops those entries: urlsChanged always;
    // persist() only when something was dropped. Entries added meanwhile
    // stay.
    void pruneMissing();
    // Writes the list to "shelfItems", then removes the record of additions
    // (kept when the settings could not be written).
    void persist();

Q_SIGNALS:
    void urlsChanged();

private:
    // Appends `paths` to the record of additions; false when that failed.
    bool record(const QStringList &paths) const;
    void setOnShelf();

    Defaults &m_defaults;
    QString m_additionsPath;
    QStringList m_urls;
    QSet<QString> m_onShelf; // the entries of m_urls, for add()
};
