#pragma once

#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class Defaults;

// The shelf: a short list of files the user parks while working. It holds
// paths only; adding, removing or clearing never touches the files.
// Kept in the settings under "shelfItems", an array of path strings in shelf
// order. Main thread only.
class ShelfStore : public QObject
{
    Q_OBJECT

public:
    // The process-wide store over Defaults::shared(), created on first use.
    static ShelfStore &shared();

    // Loads "shelfItems": a missing value, or one that is not an array of
    // strings, gives an empty shelf; stored paths whose file or folder no
    // longer exists are left out. Nothing is written here, so a corrupt or
    // outdated value stays stored until the next change; only a record of
    // additions that an earlier version kept beside the settings file
    // ("shelf-additions") is folded into "shelfItems" once and removed.
    explicit ShelfStore(Defaults &defaults, QObject *parent = nullptr);

    // Absolute paths, the first added first.
    const QStringList &urls() const { return m_urls; }
    // Replaces the list; urlsChanged only when it differs; writes nothing.
    void setUrls(const QStringList &urls);

    // Appends the paths not yet on the shelf (also none of an earlier one in
    // the same call) at the end, then one urlsChanged for all of them when
    // any was appended, then stores the list in "shelfItems" (the settings
    // write it on a worker, Defaults): in the next turn of the event loop,
    // unless the shelf was stored less than kCoalescing ago; then once when that
    // time is up, for all adds meanwhile (and at the application's quit, when
    // sooner). Existence plays no part here. Linear in the number of paths
    // given, apart from the write; no file is looked at.
    void add(const QStringList &paths);
    // Removes every entry equal to `path`; urlsChanged (also when nothing
    // matched), then persist().
    void remove(const QString &path);
    // Looks on a worker thread which entries' files no longer exist, then,
    // back on the main thread, drops those entries: urlsChanged always;
    // persist() only when something was dropped. Entries added meanwhile
    // stay.
    void pruneMissing();
    // Writes the list to "shelfItems" at once.
    void persist();

    // A burst of adds within this time after a write costs one more write:
    // each write hands the whole list to the settings, which copy it and
    // write it as JSON, while a flood of "shelf" links adds one file each.
    static constexpr std::chrono::milliseconds kCoalescing{250};

Q_SIGNALS:
    void urlsChanged();

private:
    void setOnShelf();
    void storeSoon();
    void storeIfPending();
    // Appends the entries added since to m_stored.
    void storeAppended();
    // Removes the entries `drop` holds true for from the list and its stored
    // form; true when any was removed.
    bool removeWhere(const std::function<bool(const QString &)> &drop);

    Defaults &m_defaults;
    QStringList m_urls;
    QSet<QString> m_onShelf; // the entries of m_urls, for add()
    // The first entries of m_urls as stored, all of them but those added
    // since the last write: a write appends those rather than make the
    // array of tens of thousands of paths again.
    QJsonArray m_stored;
    QTimer m_coalescing;
    bool m_writePending = false;
};
