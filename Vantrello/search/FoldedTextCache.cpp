#include "Vantrello/search/FoldedTextCache.h"

#include "Vantrello/search/SearchText.h"

#include <QMutexLocker>
#include <QSet>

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
    made->m_folded.reserve(size_t(texts.size()));
    made->m_texts.reserve(size_t(texts.size()));
    for (auto it = made->m_map.cbegin(); it != made->m_map.cend(); ++it) {
        made->m_reusable = made->m_reusable && ownsBuffer(it.value());
        FoldedPointer text = folded(it.value());
        made->m_texts.push_back({&it.key(), text->bytes.constData(), text->bytes.size(), text->signature.bits(),
                                 text->signature.mask()});
        made->m_folded.push_back(std::move(text));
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
