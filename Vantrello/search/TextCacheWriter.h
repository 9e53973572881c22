#pragma once

#include "Vantrello/search/TextCacheFile.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Keeps the text cache file ("text-cache.json", see TextCacheFile.h) on
// disk: appends records to it, writes it whole when asked (atomically), and
// deletes it. Files are created 0600 in a 0700 folder.
//
// Operations run one at a time, in the order they were asked for, on a
// background thread of the writer's own (so writing never waits behind
// reading on the shared pool, and never competes with it for more than one
// thread). An append goes only onto the file exactly as the writer left it
// (same inode and length); an append that cannot be made so, or fails half
// way (the file is then cut back), is not made, and the outcome asks for the
// whole cache to be written instead. The writer also asks for that, with the
// next write, once the dead part of the file (lines replaced or moved since,
// and the move lines themselves) exceeds its live part, so that the file
// holds little more than twice what is live and everything written stays
// within a small multiple of the cache's size.
//
// Make requests from one thread (the index's). The writer may be destroyed
// with requests outstanding: they still run, but report to no one.
class TextCacheWriter
{
public:
    struct Outcome
    {
        // The file now holds what was asked. When not, what was asked is
        // lost unless the whole cache is written.
        bool written = false;
        // Written: the file is mostly dead, write it whole with the next
        // change. Not written: the file refused an append, write the whole
        // cache at once (else it waits for the next change or a retry).
        bool rewriteWanted = false;
        // Not written because the disk (or the user's quota) is full.
        bool diskFull = false;
    };
    // Called on the writer's thread after each append or rewrite.
    using Report = std::function<void(const Outcome &outcome)>;

    explicit TextCacheWriter(QString filePath);
    ~TextCacheWriter();
    TextCacheWriter(const TextCacheWriter &) = delete;
    TextCacheWriter &operator=(const TextCacheWriter &) = delete;

    const QString &filePath() const { return m_filePath; }

    struct Loaded
    {
        TextCache cache;
        // The file is in an earlier form, was torn or damaged, or its dead
        // part exceeds its live part: write it whole.
        bool rewriteWanted = false;
    };
    // Reads the file on the writer's thread, as the first request (ask before
    // any other), folding its texts there and on the thread pool; its folder
    // is created when missing. A file that cannot be decoded is set aside
    // ("<path>.corrupt", kept for whoever wants to recover it) and the cache
    // starts empty; a torn last line and damaged lines are left out. Requests
    // made meanwhile run after it.
    QFuture<Loaded> load();

    void setReport(Report report);

    void append(QList<TextCacheRecord> records);
    // Replaces the file with the journal of `cache` (a copy the caller no
    // longer changes) with `later` applied to it (on the writer's thread).
    void rewrite(TextCache cache, QList<TextCacheRecord> later = {});
    // Deletes the file; a missing file is fine. The next append starts a new
    // one.
    void remove();

    // Blocks until every request made so far has run, or until `deadline`;
    // true when none is left.
    bool waitUntilIdle(QDeadlineTimer deadline);

private:
    struct State;

    const QString m_filePath;
    const std::shared_ptr<State> m_state;
};
