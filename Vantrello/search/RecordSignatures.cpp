#include "Vantrello/search/RecordSignatures.h"

#include "Vantrello/search/GramSignature.h"
#include "Vantrello/search/SearchText.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

QStringView parentName(QStringView path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    QStringView folder = path.left(slash);
    if (folder.isEmpty())
        return u"/";
    return folder.mid(folder.lastIndexOf(u'/') + 1);
}

size_t pathTail(const QString &path)
{
    const qsizetype n = path.size();
    std::uint64_t tail[2] = {0, 0};
    if (n >= 8)
        std::memcpy(tail, path.constData() + n - 8, sizeof(tail));
    else if (n > 0)
        std::memcpy(tail, path.constData(), size_t(n) * sizeof(QChar));
    const std::uint64_t mix = (tail[0] * 0x9E3779B97F4A7C15ULL) ^ (tail[1] * 0xC2B2AE3D27D4EB4FULL)
                              ^ (std::uint64_t(n) * 0x165667B19E3779F9ULL);
    return size_t(mix ^ (mix >> 31));
}

std::uint16_t lowerAsciiHash(QStringView text)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL ^ std::uint64_t(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        hash = (hash ^ ((unit >= u'A' && unit <= u'Z') ? unit + 32 : unit)) * 0x100000001B3ULL;
    }
    return std::uint16_t(hash ^ (hash >> 16) ^ (hash >> 32) ^ (hash >> 48));
}

namespace {

bool hasAsciiLookalike(QStringView text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() == 0x212A || c.unicode() == 0x0130; });
}

RecordSignature signatureOf(const FileItem &item)
{
    RecordSignature signature;
    const QString &name = item.name();
    const QString &path = item.path();
    // An ASCII word is found in a name only as ASCII characters in a row,
    // capitals read in lower case: other characters break the runs. Only the
    // Kelvin sign and the dotted capital I lower-case to ASCII letters.
    if (!hasAsciiLookalike(name)) {
        signature.flags |= RecordSignature::nameAscii;
        QByteArray bytes(name.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t unit = name[i].unicode();
            bytes[i] = unit >= 0x80 ? ' ' : (unit >= u'A' && unit <= u'Z') ? char(unit + 32) : char(unit);
        }
        signature.nameBits = GramSignature::word64(bytes);
    }
    if (!item.tags().isEmpty())
        signature.flags |= RecordSignature::hasTags;
    signature.pathTail = std::uint32_t(pathTail(path));
    // Only where the folder's name is plainly the component before the
    // name's own does the word test read just that component; elsewhere it
    // takes the longer way, which the hash would not stand for.
    const qsizetype slash = path.size() - name.size() - 1;
    if (!name.isEmpty() && slash > 0 && path[slash] == u'/' && path.lastIndexOf(u'/') == slash) {
        const QStringView folder = parentName(path);
        // A folder name beyond ASCII never equals an ASCII word unless it
        // lower-cases to ASCII letters; the hash then only tells apart more.
        if (!hasAsciiLookalike(folder)) {
            signature.flags |= RecordSignature::folderAscii;
            signature.folderHash = lowerAsciiHash(folder);
        }
    }
    return signature;
}

QMutex lock;
std::shared_ptr<const RecordSignatures> last;

} // namespace

std::shared_ptr<const RecordSignatures> RecordSignatures::of(const QList<FileItem> &items)
{
    {
        QMutexLocker locker(&lock);
        if (last && last->m_items.isSharedWith(items) && last->m_items.size() == items.size())
            return last;
    }
    auto made = std::make_shared<RecordSignatures>();
    made->m_items = items;
    made->m_signatures.reserve(size_t(items.size()));
    for (const FileItem &item : std::as_const(made->m_items))
        made->m_signatures.push_back(signatureOf(item));
    QMutexLocker locker(&lock);
    last = made;
    return made;
}
