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

// The photos that take part, with what each was when examined (by path).
struct Candidates
{
    QList<FileItem> photos;
    QHash<QString, FileIdentity> found;
};

// Images under the size limit, not of the kinds text reading skips, that are
// distinct files; in input order.
Candidates candidatesOf(const QList<FileItem> &items)
{
    const DistinctFiles distinct = distinctFiles(items, [](const FileItem &item) {
        return item.category() == FileCategory::images && item.size() < sizeLimit
               && !TextExtractor::skippedImageExtensions().contains(item.ext());
    });
    Candidates candidates;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!distinct.takesPart[size_t(i)])
            continue;
        candidates.photos.append(items.at(i));
        if (const std::optional<FileIdentity> &identity = distinct.identities[size_t(i)])
            candidates.found.insert(items.at(i).path(), *identity);
    }
    return candidates;
}

// Puts the photos oldest first and keeps the newest: the bound on the work.
void keepNewest(QList<FileItem> &photos)
{
    sortByCreatedDate(photos);
    if (photos.size() > candidateLimit)
        photos = photos.mid(photos.size() - candidateLimit);
}

// The print of each photo, absent where it cannot be made. Prints are made
// one photo at a time by the calling thread and by the background threads
// free at the moment, which join it: never a pool of its own, and never a
// wait for a thread to come free.
std::vector<std::optional<FeaturePrint>> printsOf(const QList<FileItem> &photos, const FeaturePrintMaker &makePrint,
                                                  const ProgressReport &progress)
{
    const qsizetype n = photos.size();
    std::vector<std::optional<FeaturePrint>> prints(static_cast<size_t>(n));
    QMutex progressMutex;
    qsizetype made = 0;
    const FeaturePrintMaker &maker = makePrint ? makePrint : FeaturePrintMaker(featurePrint);
    forEachSlice(size_t(n), 1, [&](size_t i, size_t, size_t) {
        prints[i] = maker(photos.at(qsizetype(i)).path());
        QMutexLocker lock(&progressMutex);
        if (progress && made % 10 == 0)
            progress(0.9 * double(made) / double(n));
        ++made;
    });
    return prints;
}

// Links each photo with those of the next `window` in creation order that look
// like it (strictly closer than `threshold`): bursts lie close together in
// time, so a window finds them without comparing every pair.
void linkLookAlikes(UnionFind &sets, const std::vector<std::optional<FeaturePrint>> &prints, float threshold)
{
    const qsizetype n = qsizetype(prints.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (!prints[size_t(i)])
            continue;
        for (qsizetype j = i + 1; j <= qMin(i + window, n - 1); ++j) {
            if (prints[size_t(j)] && threshold > prints[size_t(i)]->distance(*prints[size_t(j)]))
                sets.link(i, j);
        }
    }
}

// Links photos whose paths differ only in their extension, whatever they
// look like or whether they have a print: one picture saved in two formats.
void linkSameNames(UnionFind &sets, const QList<FileItem> &photos)
{
    QHash<QString, qsizetype> firstWithName;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QString key = sameNameKey(photos.at(i).path());
        const auto it = firstWithName.constFind(key);
        if (it != firstWithName.cend())
            sets.link(i, *it);
        else
            firstWithName.insert(key, i);
    }
}

// The photos of every set, lone photos included: sets in order of their
// oldest member, members oldest first.
QList<QList<FileItem>> photosBySet(UnionFind &sets, const QList<FileItem> &photos)
{
    QHash<qsizetype, qsizetype> groupOfRoot;
    QList<QList<FileItem>> members;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const qsizetype root = sets.root(i);
        auto it = groupOfRoot.constFind(root);
        if (it == groupOfRoot.cend()) {
            it = groupOfRoot.insert(root, members.size());
            members.append(QList<FileItem>());
        }
        members[*it].append(photos.at(i));
    }
    return members;
}

// The photo to keep: the most pixels, then the larger file, then the oldest.
const FileItem &keeperOf(const QList<FileItem> &group)
{
    const FileItem *best = &group.first();
    double bestPixels = pixelCount(best->path());
    for (qsizetype k = 1; k < group.size(); ++k) {
        const double pixels = pixelCount(group.at(k).path());
        if (pixels > bestPixels || (pixels == bestPixels && group.at(k).size() > best->size())) {
            best = &group.at(k);
            bestPixels = pixels;
        }
    }
    return *best;
}

DuplicateGroup lookAlikeGroup(const QList<FileItem> &group, const QHash<QString, FileIdentity> &found)
{
    DuplicateGroup result{QUuid::createUuid(), DuplicateGroup::Kind::similar, group, keeperOf(group).path(), {}};
    for (const FileItem &item : group) {
        if (const auto it = found.constFind(item.path()); it != found.cend())
            result.found.insert(item.path(), *it);
    }
    return result;
}

} // namespace

QList<DuplicateGroup> findLookAlikes(const QList<FileItem> &items, float threshold,
                                     const ProgressReport &progress, const FeaturePrintMaker &makePrint)
{
    Candidates candidates = candidatesOf(items);
    keepNewest(candidates.photos);
    const QList<FileItem> &photos = candidates.photos;
    if (photos.size() < 2) {
        if (progress)
            progress(1.0);
        return {};
    }

    const std::vector<std::optional<FeaturePrint>> prints = printsOf(photos, makePrint, progress);
    UnionFind sets(photos.size());
    linkLookAlikes(sets, prints, threshold);
    linkSameNames(sets, photos);
    const QList<QList<FileItem>> members = photosBySet(sets, photos);
    if (progress)
        progress(1.0);

    QList<DuplicateGroup> groups;
    for (const QList<FileItem> &group : members) {
        if (group.size() >= 2)
            groups.append(lookAlikeGroup(group, candidates.found));
    }
    return groups;
}
