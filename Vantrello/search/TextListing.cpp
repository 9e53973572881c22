/*
 * Flattens a map of indexed texts into a vector and keeps the latest listing in a mutex-guarded
 * static, so repeated calls with the same map share it.
 */
#include "Vantrello/search/TextListing.h"

#include <QMutex>
#include <QMutexLocker>

std::shared_ptr<const TextListing> TextListing::of(const IndexedTexts &texts)
{
    static QMutex lock;
    static std::shared_ptr<const TextListing> last;
    {
        QMutexLocker locker(&lock);
        if (last && last->m_map.isSharedWith(texts))
            return last;
    }
    auto made = std::make_shared<TextListing>();
    made->m_map = texts;
    made->m_texts.reserve(size_t(texts.size()));
    // Walks the listing's own copy of the map, so the pointers stored here stay valid for as long
    // as the listing lives.
    for (auto it = made->m_map.cbegin(); it != made->m_map.cend(); ++it) {
        const IndexedText &text = it.value();
        const QByteArrayView folded = text.folded();
        made->m_texts.push_back(
            {&it.key(), &text, folded.data(), folded.size(), text.signatureBits(), text.signatureMask()});
    }
    QMutexLocker locker(&lock);
    last = made;
    return made;
}
