#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

// The folded form (SearchText::folded) of each indexed text, kept between
// searches so that a search over thousands of texts folds only the texts that
// are new or changed since the last one. Keyed by the text's buffer: an entry
// keeps its text, and with it the buffer, alive, so the buffer's address
// stands for that text alone for as long as the entry exists. The text index
// hands out the same shared strings search after search, so finding a text
// costs no hashing of its characters or its path.
//
// Thread-safe: searches running at once share it behind one lock. Holds at
// most one entry per path of the largest text map it was pruned against, plus
// a bounded slack.
class FoldedTextCache
{
public:
    static FoldedTextCache &shared();

    // The folded form of `text`.
    QByteArray folded(const QString &text);

    // Forgets the texts that `texts` no longer holds, once the cache has grown
    // well beyond it (texts replaced, files removed since).
    void prune(const QHash<QString, QString> &texts);

private:
    struct Entry
    {
        QString text;
        QByteArray folded;
    };

    QMutex m_lock;
    QHash<const QChar *, Entry> m_entries;
};
