#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QStringView>

#include <string>

// The hash of paths, folder parts and name parts in the program's own
// tables (the records by path, the folders a search walks, the scan's
// extensions). Every name a download brings reaches them, and a fixed hash
// lets names be made to fall on one slot, which turns a table's look-ups
// into a walk over all of them. So the hash is keyed with the process's
// random seed, the one QHash uses (QHashSeed::globalSeed(), drawn at start):
// names made to collide under a known function spread here by chance.
//
// A table keeps the hasher it was built with and reads with it, so the
// slots it chose stay valid whatever happens to the global seed later.
class PathHash
{
public:
    PathHash() noexcept
        : m_seed(QHashSeed::globalSeed())
    {
    }

    size_t operator()(QStringView text) const noexcept { return qHash(text, m_seed); }
    size_t operator()(QByteArrayView bytes) const noexcept { return qHash(bytes, m_seed); }
    size_t operator()(const std::string &bytes) const noexcept { return qHash(QByteArrayView(bytes), m_seed); }

    size_t seed() const noexcept { return m_seed; }

private:
    size_t m_seed;
};
