#include "Vantrello/search/FoldedTextCache.h"

#include "Vantrello/search/SearchText.h"

#include <QMutexLocker>
#include <QSet>

FoldedTextCache &FoldedTextCache::shared()
{
    static FoldedTextCache cache;
    return cache;
}

QByteArray FoldedTextCache::folded(const QString &text)
{
    // Text that does not own its buffer (raw data) could change under the
    // same address: it is folded afresh every time.
    if (!text.data_ptr().isMutable() && !text.isEmpty())
        return SearchText::folded(text);
    {
        QMutexLocker locker(&m_lock);
        const auto entry = m_entries.constFind(text.constData());
        if (entry != m_entries.cend() && entry->text.size() == text.size())
            return entry->folded;
    }
    // Folded outside the lock, so that other searches are not held up.
    const QByteArray result = SearchText::folded(text);
    QMutexLocker locker(&m_lock);
    m_entries.insert(text.constData(), Entry{text, result});
    return result;
}

void FoldedTextCache::prune(const QHash<QString, QString> &texts)
{
    QMutexLocker locker(&m_lock);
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
