#include "Vantrello/cleanup/LookAlikeFinder.h"

#include "Vantrello/cleanup/DistinctFiles.h"
#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/search/TextExtractor.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <numeric>
#include <vector>

namespace {

constexpr qint64 sizeLimit = 60000000;
constexpr qsizetype candidateLimit = 4000;
constexpr qsizetype window = 14;

class UnionFind
{
public:
    explicit UnionFind(qsizetype count) : m_parent(size_t(count))
    {
        std::iota(m_parent.begin(), m_parent.end(), qsizetype(0));
    }

    qsizetype root(qsizetype i)
    {
        while (m_parent[size_t(i)] != i) {
            m_parent[size_t(i)] = m_parent[size_t(m_parent[size_t(i)])]; // path halving
            i = m_parent[size_t(i)];
        }
        return i;
    }

    void link(qsizetype i, qsizetype j) { m_parent[size_t(root(i))] = root(j); }

private:
    std::vector<qsizetype> m_parent;
};

// The name without its extension, with its folder, letter case kept: names
// here are case-sensitive, so Report.png and report.PNG are two different
// files, while IMG_1.HEIC and IMG_1.jpg (or IMG_1.JPG) are one photo saved
// twice.
QString sameNameKey(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? path.left(dot) : path;
}

// Width × height from the file's header, 0 when it cannot be read.
double pixelCount(const QString &path)
{
    const std::optional<QSizeF> size = TextExtractor::imageProperties(path);
    return size ? size->width() * size->height() : 0;
}

} // namespace

QList<DuplicateGroup> findLookAlikes(const QList<FileItem> &items, float threshold,
                                     const ProgressReport &progress, const FeaturePrintMaker &makePrint)
{
    const DistinctFiles distinct = distinctFiles(items, [](const FileItem &item) {
        return item.category() == FileCategory::images && item.size() < sizeLimit
               && !TextExtractor::skippedImageExtensions().contains(item.ext());
    });
    QList<FileItem> candidates;
    QHash<QString, FileIdentity> found;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!distinct.takesPart[size_t(i)])
            continue;
        candidates.append(items.at(i));
        if (const std::optional<FileIdentity> &identity = distinct.identities[size_t(i)])
            found.insert(items.at(i).path(), *identity);
    }
    sortByCreatedDate(candidates);
    if (candidates.size() > candidateLimit)
        candidates = candidates.mid(candidates.size() - candidateLimit);
    const qsizetype n = candidates.size();
    if (n < 2) {
        if (progress)
            progress(1.0);
        return {};
    }

    // Prints are made one photo at a time by the calling thread and by the
    // background threads free at the moment, which join it: never a pool
    // of its own, and never a wait for a thread to come free.
    std::vector<std::optional<FeaturePrint>> prints(static_cast<size_t>(n));
    QMutex progressMutex;
    qsizetype made = 0;
    const FeaturePrintMaker &maker = makePrint ? makePrint : FeaturePrintMaker(featurePrint);
    forEachSlice(size_t(n), 1, [&](size_t i, size_t, size_t) {
        prints[i] = maker(candidates.at(qsizetype(i)).path());
        QMutexLocker lock(&progressMutex);
        if (progress && made % 10 == 0)
            progress(0.9 * double(made) / double(n));
        ++made;
    });

    UnionFind sets(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (!prints[size_t(i)])
            continue;
        for (qsizetype j = i + 1; j <= qMin(i + window, n - 1); ++j) {
            if (prints[size_t(j)] && threshold > prints[size_t(i)]->distance(*prints[size_t(j)]))
                sets.link(i, j);
        }
    }
    QHash<QString, qsizetype> firstWithName;
    for (qsizetype i = 0; i < n; ++i) {
        const QString key = sameNameKey(candidates.at(i).path());
        const auto it = firstWithName.constFind(key);
        if (it != firstWithName.cend())
            sets.link(i, *it);
        else
            firstWithName.insert(key, i);
    }

    // Groups in order of their oldest member; members oldest first.
    QHash<qsizetype, qsizetype> groupOfRoot;
    QList<QList<FileItem>> members;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype root = sets.root(i);
        auto it = groupOfRoot.constFind(root);
        if (it == groupOfRoot.cend()) {
            it = groupOfRoot.insert(root, members.size());
            members.append(QList<FileItem>());
        }
        members[*it].append(candidates.at(i));
    }
    if (progress)
        progress(1.0);

    QList<DuplicateGroup> groups;
    for (const QList<FileItem> &group : std::as_const(members)) {
        if (group.size() < 2)
            continue;
        const FileItem *best = &group.first();
        double bestPixels = pixelCount(best->path());
        for (qsizetype k = 1; k < group.size(); ++k) {
            const double pixels = pixelCount(group.at(k).path());
            if (pixels > bestPixels || (pixels == bestPixels && group.at(k).size() > best->size())) {
                best = &group.at(k);
                bestPixels = pixels;
            }
        }
        DuplicateGroup result{QUuid::createUuid(), DuplicateGroup::Kind::similar, group, best->path(), {}};
        for (const FileItem &item : group) {
            if (const auto it = found.constFind(item.path()); it != found.cend())
                result.found.insert(item.path(), *it);
        }
        groups.append(std::move(result));
    }
    return groups;
}
