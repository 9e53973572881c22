#include "Vantrello/search/StagedTextMaps.h"

#include "Vantrello/platform/Background.h"

#include <algorithm>

namespace {

template <typename Map>
void moveValue(Map &map, const QString &from, const QString &to)
{
    const auto found = map.find(from);
    if (found == map.end())
        return;
    auto value = std::move(*found);
    map.erase(found);
    map.insert(to, std::move(value));
}

// Whether changing the map copies nothing: an empty map has nothing to copy
// (and may hold no data at all, which Qt does not count as detached).
template <typename Map>
bool isUnshared(const Map &map)
{
    return map.isEmpty() || map.isDetached();
}

} // namespace

void TextMaps::apply(const TextCacheRecord &record)
{
    if (record.entry) {
        const TextCacheEntry &entry = *record.entry;
        cache.insert(record.path, entry);
        if (!entry.text.isEmpty())
            texts.insert(record.path, entry.text);
        if (entry.labels && !entry.labels->isEmpty())
            labels.insert(record.path, *entry.labels);
        return;
    }
    if (record.path == record.movedTo)
        return;
    moveValue(texts, record.path, record.movedTo);
    moveValue(labels, record.path, record.movedTo);
    moveValue(cache, record.path, record.movedTo);
}

StagedTextMaps::StagedTextMaps(QObject *context, std::function<void()> landed, qsizetype copyAtOnce)
    : m_context(context)
    , m_landed(std::move(landed))
    , m_copyAtOnce(copyAtOnce)
{
}

bool StagedTextMaps::takesChangesAtOnce(qsizetype added) const
{
    if (!m_waiting.isEmpty())
        return false;
    // The cache holds a path for every entry of the other two.
    const TextCache &cache = m_current.cache;
    if (cache.isEmpty() || cache.size() < m_copyAtOnce)
        return true;
    // Growing rehashes a map whole: that too is done on the copy.
    if (cache.size() + added > cache.capacity() || m_current.texts.size() + added > m_current.texts.capacity())
        return false;
    return isUnshared(cache) && isUnshared(m_current.texts) && isUnshared(m_current.labels);
}

bool StagedTextMaps::apply(const QList<TextCacheRecord> &records)
{
    if (takesChangesAtOnce(records.size())) {
        for (const TextCacheRecord &record : records)
            m_current.apply(record);
        return true;
    }
    m_waiting.append(records);
    startCopy();
    return false;
}

void StagedTextMaps::reset(TextMaps maps)
{
    ++m_generation;
    m_waiting.clear();
    releaseInBackground(m_context, std::exchange(m_current, std::move(maps)));
}

void StagedTextMaps::startCopy()
{
    if (m_copying)
        return;
    m_copying = true;
    runInBackground(
        TaskPriority::Background, m_context,
        [maps = m_current]() mutable {
            // With room to grow by as much again, so that the entries that
            // follow go in without a rehash for a long while.
            const auto room = [](qsizetype size) { return std::max<qsizetype>(size * 2, 1024); };
            maps.cache.reserve(room(maps.cache.size()));
            maps.texts.reserve(room(maps.texts.size()));
            maps.labels.reserve(room(maps.labels.size()));
            maps.cache.detach();
            maps.texts.detach();
            maps.labels.detach();
            // A capture is not moved from by itself.
            return std::move(maps);
        },
        [this, generation = m_generation](TextMaps copy) {
            m_copying = false;
            if (generation != m_generation) {
                // Reset meanwhile: what waits now belongs to the new maps.
                releaseInBackground(m_context, std::move(copy));
                if (!m_waiting.isEmpty())
                    startCopy();
                return;
            }
            for (const TextCacheRecord &record : std::as_const(m_waiting))
                copy.apply(record);
            m_waiting.clear();
            releaseInBackground(m_context, std::exchange(m_current, std::move(copy)));
            m_landed();
        });
}
