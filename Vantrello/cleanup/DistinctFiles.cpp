/*
 * Looks up the wanted records' identities in parallel, then chooses among them in one sequential
 * pass, so input order alone decides which record of a file takes part.
 */
#include "Vantrello/cleanup/DistinctFiles.h"

#include "Vantrello/platform/ParallelSlices.h"

#include <QSet>

DistinctFiles distinctFiles(const QList<FileItem> &items, const std::vector<bool> &wanted)
{
    const size_t count = size_t(items.size());
    DistinctFiles result;
    result.identities.resize(count);
    result.takesPart.assign(count, false);
    // Each index writes only its own pre-sized element, so no lock is needed; the packed bits of
    // takesPart could not be shared like that.
    forEachSlice(count, 2048, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (wanted[i])
                result.identities[i] = identityOf(items.at(qsizetype(i)).path());
        }
    });
    QSet<std::pair<quint64, quint64>> seen;
    for (size_t i = 0; i < count; ++i) {
        if (!wanted[i])
            continue;
        const std::optional<FileIdentity> &identity = result.identities[i];
        if (!identity) {
            result.takesPart[i] = true;
            continue;
        }
        if (identity->type == FileIdentity::Type::symlink)
            continue;
        // Inode numbers repeat across devices: (1, 7) and (2, 7) both take part, a second (1, 7)
        // does not.
        const std::pair key(identity->device, identity->inode);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.takesPart[i] = true;
    }
    return result;
}
