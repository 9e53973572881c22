#pragma once

#include "Vantrello/search/TextCacheFile.h"

#include <QString>

#include <memory>

// Writes the text cache file in the background (background priority), whole
// and atomically, mode 0600 in a 0700 folder.
//
// Requests are put in order: each takes a number when it is made, and a
// request that starts after a newer one has landed is skipped, so an older
// copy of the cache can never replace a newer one (or bring back a deleted
// file), however the background tasks are scheduled. A failed write is
// ignored and leaves the previous file.
//
// Make requests from one thread (the index's); the writer may be destroyed
// while requests are still running.
class TextCacheWriter
{
public:
    explicit TextCacheWriter(QString filePath);

    const QString &filePath() const { return m_filePath; }

    // Encodes and writes `cache` (a copy the caller no longer changes).
    void save(TextCache cache);
    // Deletes the file; a missing file is fine.
    void remove();

private:
    struct State;
    void submit(std::function<void(const QString &path)> operation);

    const QString m_filePath;
    const std::shared_ptr<State> m_state;
};
