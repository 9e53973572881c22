#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/SearchMatching.h"

#include <QList>

#include <cstdint>
#include <vector>

// One search's walk over a list of records with its filters prepared: the
// records that pass at least one type filter (when there are any) and every
// condition, in their order. Only reads the prepared filters, so one walk
// serves several threads at once, each over its own range.
//
// With the list's signatures the filters are decided on the keys first and
// a record is read only where they cannot decide; without, every record is
// read.
class FilterWalk
{
public:
    // `typeFilters` and `conditions` each in the order they are to be tried;
    // `signatures` null or the list's (RecordSignatures::of(items)), then of
    // fewer than 2^30 records. `readsNames` / `readsPaths`: a filter reads
    // the names (a word) / whole paths (a folder), which are asked for ahead.
    // All must outlive the walk.
    FilterWalk(const QList<FileItem> &items, const std::vector<PreparedFilter> &typeFilters,
               const std::vector<PreparedFilter> &conditions, const RecordSignatures *signatures, bool readsNames,
               bool readsPaths);

    // The records of [begin, end) that pass, in their order.
    QList<FileItem> keep(qsizetype begin, qsizetype end) const;

    // The records of the whole list that pass, the list walked in slices on
    // the background pool when it is long and joined in order.
    QList<FileItem> keepAll() const;

private:
    using Verdict = PreparedFilter::Verdict;

    // A candidate is its position, marked in the two highest bits by the
    // kinds of filter that must still read its record.
    static constexpr std::uint32_t readType = 1u << 31;
    static constexpr std::uint32_t readConditions = 1u << 30;
    static constexpr std::uint32_t positionBits = readConditions - 1;

    QList<FileItem> keepByReading(qsizetype begin, qsizetype end) const;
    std::vector<std::uint32_t> decideOnKeys(qsizetype begin, qsizetype end, bool &anyRead) const;
    // Per record, inside the walk's loops: inlined there.
    inline Verdict typeVerdict(const RecordSignature &keys, size_t position) const;
    inline std::uint32_t readsAfterKeys(const RecordSignature &keys, size_t position) const;
    size_t readUndecided(std::vector<std::uint32_t> &candidates) const;
    inline bool passesReading(std::uint32_t candidate) const;
    QList<FileItem> collect(const std::vector<std::uint32_t> &candidates, size_t passed) const;

    const QList<FileItem> &m_items;
    const std::vector<PreparedFilter> &m_typeFilters;
    const std::vector<PreparedFilter> &m_conditions;
    const RecordSignature *m_signature; // the list's first, or null
    bool m_readsNames;
    bool m_readsPaths;
};
