#include "Vantrello/search/NameListing.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

QMutex lock;
std::shared_ptr<const NameListing> last;

bool isPrintableAscii(char16_t unit)
{
    return unit >= 0x20 && unit < 0x7F;
}

// The Kelvin sign lower-cases to "k", the dotted capital I to "i" and a mark.
bool lowersToAscii(char16_t unit)
{
    return unit == 0x212A || unit == 0x0130;
}

} // namespace

size_t NameListing::entryAt(qsizetype offset) const
{
    const auto after = std::upper_bound(m_entries.cbegin(), m_entries.cend(), offset,
                                        [](qsizetype at, const Entry &entry) { return at < entry.start; });
    return size_t(after - m_entries.cbegin()) - 1;
}

std::shared_ptr<const NameListing> NameListing::of(const QList<FileItem> &items,
                                                   std::shared_ptr<const RecordSignatures> records)
{
    {
        QMutexLocker locker(&lock);
        if (last && last->m_records == records)
            return last;
    }
    auto made = std::make_shared<NameListing>();
    made->m_entries.reserve(size_t(items.size()));
    qsizetype total = 0;
    for (const FileItem &item : items)
        total += 1 + item.name().size();
    made->m_bytes.reserve(total);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &name = items[i].name();
        const auto *units = reinterpret_cast<const char16_t *>(name.utf16());
        if (std::any_of(units, units + name.size(), lowersToAscii)) {
            made->m_others.push_back(std::uint32_t(i));
            continue;
        }
        const qsizetype start = made->m_bytes.size();
        made->m_bytes.resize(start + 1 + name.size());
        char *out = made->m_bytes.data() + start;
        *out++ = separator;
        bool plain = true;
        for (qsizetype k = 0; k < name.size(); ++k) {
            const char16_t unit = units[k];
            plain = plain && isPrintableAscii(unit);
            out[k] = !isPrintableAscii(unit)            ? beyondAscii
                     : unit >= u'A' && unit <= u'Z' ? char(unit | 0x20)
                                                    : char(unit);
        }
        made->m_entries.push_back({start, std::uint32_t(i), plain});
    }
    made->m_records = std::move(records);
    QMutexLocker locker(&lock);
    last = made;
    return made;
}
