/*
 * Packs a map's plain labels into one byte buffer for searching, finds the entry that a byte of it
 * belongs to, and keeps the listing made last, so that a call with the same shared map builds
 * nothing.
 */
#include "Vantrello/search/LabelListing.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

bool isPlain(const QString &label)
{
    return std::all_of(label.cbegin(), label.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

QMutex lock;
std::shared_ptr<const LabelListing> last;

} // namespace

size_t LabelListing::entryAt(qsizetype offset) const
{
    // The first start above the offset is one too far: with starts 0, 7 and 15, offset 9 finds 15,
    // and stepping back gives entry 1. The buffer must hold at least one entry.
    const auto after = std::upper_bound(m_plain.cbegin(), m_plain.cend(), offset,
                                        [](qsizetype at, const Entry &entry) { return at < entry.start; });
    return size_t(after - m_plain.cbegin()) - 1;
}

std::shared_ptr<const LabelListing> LabelListing::of(const QHash<QString, QStringList> &labels)
{
    {
        QMutexLocker locker(&lock);
        if (last && last->m_map.isSharedWith(labels))
            return last;
    }
    // Built without the lock, so two threads may each make a listing; the later store is the one
    // kept.
    auto made = std::make_shared<LabelListing>();
    made->m_map = labels;
    const QHash<QString, QStringList> &map = made->m_map;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList &list = it.value();
        if (!std::all_of(list.cbegin(), list.cend(), isPlain)) {
            made->m_others.push_back({&it.key(), &list});
            continue;
        }
        made->m_plain.push_back({&it.key(), &list, made->m_bytes.size()});
        for (const QString &label : list) {
            made->m_bytes.append(separator);
            made->m_bytes.append(label.toLatin1());
            made->m_bytes.append(separator);
        }
    }
    QMutexLocker locker(&lock);
    last = made;
    return made;
}
