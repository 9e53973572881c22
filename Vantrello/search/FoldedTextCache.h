#pragma once

#include "Vantrello/search/GramSignature.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

// The folded form (SearchText::folded) of each indexed text and its trigram
// signature, kept between searches so that a search over thousands of texts
// folds only the texts that are new or changed since the last one. Keyed by
// the text's buffer: an entry keeps its text, and with it the buffer, alive,
// so the buffer's address stands for that text alone for as long as the entry
// exists. The text index hands out the same shared strings search after
// search, so finding a text costs no hashing of its characters or its path.
//
// Thread-safe: searches running at once share it behind one lock. Holds at
// most one entry per path of the largest text map it was pruned against, plus
// a bounded slack, and the listing of the last map it was asked to list.
class FoldedTextCache
{
public:
    // A folded text: immutable once made, shared by the cache and searches.
    struct Folded
    {
        explicit Folded(QByteArray folded) : bytes(std::move(folded)), signature(bytes) {}
        QByteArray bytes;
        GramSignature signature;
    };
    using FoldedPointer = std::shared_ptr<const Folded>;

    // Every text of one map, folded, laid out to be read in a row: a search
    // that tries one word on every text reads only this and the texts whose
    // signatures let the word through. Immutable.
    class Listing
    {
    public:
        struct Text
        {
            const QString *path; // a key of map
            const char *bytes;
            qsizetype size;
            const std::uint64_t *bits;
            std::uint32_t mask;
        };
        const std::vector<Text> &texts() const { return m_texts; }

    private:
        friend class FoldedTextCache;
        QHash<QString, QString> m_map; // keeps the paths and texts alive
        std::vector<FoldedPointer> m_folded; // keeps the folded forms alive
        std::vector<Text> m_texts;
        bool m_reusable = true;
    };

    static FoldedTextCache &shared();

    // The folded form of `text`.
    FoldedPointer folded(const QString &text);

    // The listing of `texts`. Made again only when `texts` is not the map
    // listed last (a copy of the same map shares its data and counts as it).
    std::shared_ptr<const Listing> listing(const QHash<QString, QString> &texts);

    // Forgets the texts that `texts` no longer holds, once the cache has grown
    // well beyond it (texts replaced, files removed since), and the listing of
    // any other map.
    void prune(const QHash<QString, QString> &texts);

private:
    struct Entry
    {
        QString text;
        FoldedPointer folded;
    };

    QMutex m_lock;
    QHash<const QChar *, Entry> m_entries;
    std::shared_ptr<const Listing> m_listing;
};
