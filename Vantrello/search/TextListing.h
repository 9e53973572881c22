#pragma once

#include "Vantrello/library/IndexedText.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Every text of one map of indexed texts, folded, laid out to be read in a
// row: a search that tries one word on every text reads only this and the
// texts whose signatures let the word through, never the map's hash table.
// The texts were folded when they were read, so a listing costs one pass
// over the map's entries. Immutable; keeps the map it lists alive.
class TextListing
{
public:
    struct Text
    {
        const QString *path; // a key of the map
        const IndexedText *text; // its value
        const char *bytes; // the folded text
        qsizetype size;
        const std::uint64_t *bits; // its signature
        std::uint32_t mask;
    };
    const std::vector<Text> &texts() const { return m_texts; }

    // The listing of `texts`, made again only when `texts` is not the map
    // listed last (a copy of the same map shares its data and counts as it).
    // Thread-safe.
    static std::shared_ptr<const TextListing> of(const IndexedTexts &texts);

private:
    IndexedTexts m_map;
    std::vector<Text> m_texts;
};
