#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The labels of one map laid out to be searched in a row: the entries whose
// labels are all plain ASCII (without control characters) as one buffer in
// which each label stands between two unit separators (0x1F), so that a
// whole label, a label's first word and its last word are each one run of
// bytes; the other entries are listed for a search label by label. Reading
// one buffer replaces following thousands of lists across the heap.
// Immutable; thread-safe to read.
class LabelListing
{
public:
    static constexpr char separator = '\x1F';

    struct Entry
    {
        const QString *path; // a key of the map
        const QStringList *labels; // its value
        qsizetype start = 0; // of its labels in bytes() (plain entries)
    };

    // Entries in bytes() order, their starts ascending.
    const std::vector<Entry> &plain() const { return m_plain; }
    const std::vector<Entry> &others() const { return m_others; }
    const QByteArray &bytes() const { return m_bytes; }

    // The index in plain() of the entry whose labels hold the byte at
    // `offset` of bytes().
    size_t entryAt(qsizetype offset) const;

    // The listing of `labels`, made again only when `labels` is not the map
    // listed last (a copy of the same map shares its data and counts as it).
    // Thread-safe: one process-wide listing behind a lock.
    static std::shared_ptr<const LabelListing> of(const QHash<QString, QStringList> &labels);

private:
    QHash<QString, QStringList> m_map; // keeps the entries' keys and values alive
    std::vector<Entry> m_plain;
    std::vector<Entry> m_others;
    QByteArray m_bytes;
};
