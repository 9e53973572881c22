/*
 * Folds texts for searching and keeps the results between searches, by buffer address for single
 * texts and as one laid-out listing for a whole map. A listing gets its folded forms through the
 * single-text lookup, so a changed map reuses the work done for texts it still shares. One lock
 * guards both stores and is not held while a text is being folded.
 */
#include "Vantrello/search/FoldedTextCache.h"

#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/search/SearchText.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace {

// Text that does not own its buffer (raw data) could change under the same
// address: it is folded afresh every time.
bool ownsBuffer(const QString &text)
{
    return text.data_ptr().isMutable() || text.isEmpty();
}

} // namespace

FoldedTextCache &FoldedTextCache::shared()
{
    static FoldedTextCache cache;
    return cache;
}

FoldedTextCache::FoldedPointer FoldedTextCache::folded(const QString &text)
{
    if (!ownsBuffer(text))
        return std::make_shared<const Folded>(SearchText::folded(text));
    {
        QMutexLocker locker(&m_lock);
        const auto entry = m_entries.constFind(text.constData());
        if (entry != m_entries.cend() && entry->text.size() == text.size())
            return entry->folded;
    }
    // Folded outside the lock, so that other searches are not held up.
    auto result = std::make_shared<const Folded>(SearchText::folded(text));
    QMutexLocker locker(&m_lock);
    // The entry's copy of the text holds the buffer, so the address cannot pass to another text.
    // Two threads that miss together both fold; the later insert replaces the earlier entry, whose
    // folded form lives on with its holders.
    m_entries.insert(text.constData(), Entry{text, result});
    return result;
}

std::shared_ptr<const FoldedTextCache::Listing> FoldedTextCache::listing(const QHash<QString, QString> &texts)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_listing && m_listing->m_map.isSharedWith(texts))
            return m_listing;
    }
    auto made = std::make_shared<Listing>();
    made->m_map = texts;
    const QHash<QString, QString> &map = made->m_map;
    std::vector<std::pair<const QString *, const QString *>> entries;
    entries.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // One text without its own buffer keeps the whole listing from being stored.
        made->m_reusable = made->m_reusable && ownsBuffer(it.value());
        entries.emplace_back(&it.key(), &it.value());
    }
    // Texts not folded before (all of them at the first search) are folded
    // on the thread pool, a slice at a time.
    made->m_folded.resize(entries.size());
    // folded() takes the lock itself, so it is not held here. m_folded already has its full size,
    // so each slice writes only its own elements.
    forEachSlice(entries.size(), 256, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            made->m_folded[i] = folded(*entries[i].second);
    });
    made->m_texts.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Folded &text = *made->m_folded[i];
        made->m_texts.push_back({entries[i].first, text.bytes.constData(), text.bytes.size(), text.signature.bits(),
                                 text.signature.mask()});
    }
    if (made->m_reusable) {
        QMutexLocker locker(&m_lock);
        m_listing = made;
    }
    return made;
}

void FoldedTextCache::prune(const QHash<QString, QString> &texts)
{
    QMutexLocker locker(&m_lock);
    if (m_listing && !m_listing->m_map.isSharedWith(texts))
        m_listing.reset();
    // With 10,000 live texts the cache may reach 10,000 + 5,000 + 1,024 = 16,024 entries before a
    // sweep.
    if (m_entries.size() <= texts.size() + texts.size() / 2 + 1024)
        return;
    QSet<const QChar *> live;
    live.reserve(texts.size());
    for (const QString &text : texts)
        live.insert(text.constData());
    m_entries.removeIf([&live](const QHash<const QChar *, Entry>::iterator &entry) {
        return !live.contains(entry.key());
    });
}
