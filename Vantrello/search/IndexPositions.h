#pragma once

#include "Vantrello/search/TextListing.h"
#include "Vantrello/search/LabelListing.h"
#include "Vantrello/search/RecordSignatures.h"

#include <cstdint>
#include <memory>
#include <vector>

// Where the path of each listed text and each listed label entry lies in one
// list of records: its first position there (RecordSignatures::noPosition
// when the list does not hold it). Found once for a text listing, a label
// listing and a list of records together, so that a word search marks the
// records its texts and labels hit without hashing and comparing their paths
// search after search. Immutable; keeps the three it was made from alive.
class IndexPositions
{
public:
    // Aligned with texts().texts(), labels().plain() and labels().others().
    const std::vector<std::uint32_t> &texts() const { return m_texts; }
    const std::vector<std::uint32_t> &plainLabels() const { return m_plainLabels; }
    const std::vector<std::uint32_t> &otherLabels() const { return m_otherLabels; }

    // The positions for these three, made again only when one of them is not
    // the one seen last. Thread-safe: one process-wide table behind a lock;
    // made in slices on the thread pool.
    static std::shared_ptr<const IndexPositions> of(std::shared_ptr<const TextListing> texts,
                                                    std::shared_ptr<const LabelListing> labels,
                                                    std::shared_ptr<const RecordSignatures> records);

private:
    std::shared_ptr<const TextListing> m_textListing;
    std::shared_ptr<const LabelListing> m_labelListing;
    std::shared_ptr<const RecordSignatures> m_records;
    std::vector<std::uint32_t> m_texts;
    std::vector<std::uint32_t> m_plainLabels;
    std::vector<std::uint32_t> m_otherLabels;
};
