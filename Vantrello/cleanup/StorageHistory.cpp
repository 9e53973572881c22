/*
 * Keeps a JSON file of folder sizes by day and derives usage figures from files and samples.
 * recordSample() totals the items through folderUsage(), which groups them by folderKey(), then
 * merges the result into the stored samples and writes them back. rootHistory() goes the other
 * way, adding a sample's folders up per root. Roots pass through standardisedRoots() first,
 * because matching compares plain strings. Reading is all or nothing, and the file's state decides
 * whether recordSample() may write over it.
 */
#include "Vantrello/cleanup/StorageHistory.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/DateCoding.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace {

// Recording leaves one sample per local day, so this covers 400 recorded days, not 400 calendar
// days.
constexpr qsizetype kMaxSamples = 400;

const QString kDateKey = QStringLiteral("date");
const QString kFoldersKey = QStringLiteral("folders");

// A missing file may simply be created, while an undecodable one must be set aside before a new
// one is written.
enum class FileState { missing, decoded, undecodable };

struct History
{
    QList<StorageSample> samples;
    FileState state = FileState::missing;
};

QStringList standardisedRoots(const QStringList &roots)
{
    QStringList standardised;
    standardised.reserve(roots.size());
    for (const QString &root : roots)
        standardised.append(rootKey(root));
    return standardised;
}

// Whether `path` lies strictly inside `root` (a path equal to the root does
// not; "/a/bc" is not inside "/a/b").
bool liesUnder(const QString &path, const QString &root)
{
    // The size test comes first so that at() stays within the path.
    return !root.isEmpty() && path.size() > root.size() && path.startsWith(root) && path.at(root.size()) == u'/';
}

std::optional<qint64> exactInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() gives its fallback for a number with a fraction or beyond
    // 64 bits; two different fallbacks tell that apart from a stored value.
    const qint64 first = value.toInteger(0);
    // A stored 0 gives 0 both times and is kept; 1.5 gives 0 and then 1 and is refused.
    return first == value.toInteger(1) ? std::optional<qint64>(first) : std::nullopt;
}

std::optional<StorageSample> decodeSample(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue date = object.value(kDateKey);
    const QJsonValue folders = object.value(kFoldersKey);
    if (!date.isDouble() || !folders.isObject())
        return std::nullopt;
    StorageSample sample{dateFromReferenceSeconds(date.toDouble()), {}};
    if (!sample.date.isValid())
        return std::nullopt;
    const QJsonObject folderObject = folders.toObject();
    for (auto it = folderObject.constBegin(); it != folderObject.constEnd(); ++it) {
        const std::optional<qint64> bytes = exactInteger(it.value());
        // One bad size refuses the whole sample, since leaving the folder out would understate
        // that day's total.
        if (!bytes)
            return std::nullopt;
        sample.folders.insert(it.key(), *bytes);
    }
    return sample;
}

History readHistory(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists())
        return {};
    // A file that exists but cannot be opened must not pass for a missing one, or recordSample()
    // would write over it without setting it aside.
    if (!file.open(QIODevice::ReadOnly))
        return {{}, FileState::undecodable};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Broken or empty JSON gives a null document, which is not an array either.
    if (!document.isArray())
        return {{}, FileState::undecodable};
    History history{{}, FileState::decoded};
    const QJsonArray array = document.array();
    history.samples.reserve(array.size());
    for (const QJsonValue &value : array) {
        std::optional<StorageSample> sample = decodeSample(value);
        // The samples decoded so far are dropped too, so a partial history is never taken for the
        // full one and written back.
        if (!sample)
            return {{}, FileState::undecodable};
        history.samples.append(std::move(*sample));
    }
    return history;
}

QByteArray encodeHistory(const QList<StorageSample> &samples)
{
    QJsonArray array;
    for (const StorageSample &sample : samples) {
        QJsonObject folders;
        // Sizes go in as 64-bit integers rather than doubles, so exactInteger() gets the same
        // number back even above 2^53.
        for (auto it = sample.folders.constBegin(); it != sample.folders.constEnd(); ++it)
            folders.insert(it.key(), QJsonValue(it.value()));
        array.append(QJsonObject{{kDateKey, referenceSeconds(sample.date)}, {kFoldersKey, folders}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool onSameLocalDay(const QDateTime &a, const QDateTime &b)
{
    // The day turns at local midnight: 23:50 and 00:10 are different days although only twenty
    // minutes apart.
    return a.toLocalTime().date() == b.toLocalTime().date();
}

} // namespace

QString storageHistoryPath()
{
    return dataFolderPath() + QStringLiteral("/storage-history.json");
}

std::optional<QString> folderKey(const QString &path, const QStringList &standardisedRoots)
{
    const QString *chosen = nullptr;
    for (const QString &root : standardisedRoots) {
        // The longest root wins whatever the order of the list: with roots /a and /a/b, the file
        // /a/b/c/d.txt belongs to /a/b and its key is /a/b/c.
        if (liesUnder(path, root) && (!chosen || root.size() > chosen->size()))
            chosen = &root;
    }
    if (!chosen)
        return std::nullopt;
    // An applications folder is one folder: its entries are single
    // applications, not places the user files things in.
    if (QStringView(*chosen).mid(chosen->lastIndexOf(u'/') + 1) == QLatin1String("Applications"))
        return *chosen;
    const qsizetype restStart = chosen->size() + 1;
    const qsizetype slash = path.indexOf(u'/', restStart);
    return slash < 0 ? *chosen : path.left(slash);
}

QList<FolderUsage> folderUsage(const QList<FileItem> &items, const QStringList &roots)
{
    const QStringList standardised = standardisedRoots(roots);
    QHash<QString, FolderUsage> usageByKey;
    for (const FileItem &item : items) {
        // Doubled slashes and dot segments would defeat the string comparison with the roots;
        // cleanPath() works on the text alone and resolves no links.
        const std::optional<QString> key = folderKey(QDir::cleanPath(item.path()), standardised);
        if (!key)
            continue;
        FolderUsage &usage = usageByKey[*key];
        usage.path = *key;
        usage.bytes += item.size();
        ++usage.count;
    }
    QList<FolderUsage> usages = usageByKey.values();
    // Folders of equal size come in no fixed order, as neither the hash nor this sort gives one.
    std::sort(usages.begin(), usages.end(), [](const FolderUsage &a, const FolderUsage &b) { return a.bytes > b.bytes; });
    return usages;
}

QList<RootPoint> rootHistory(const QList<StorageSample> &samples, const QStringList &roots)
{
    const QStringList standardised = standardisedRoots(roots);
    QList<RootPoint> points;
    for (const StorageSample &sample : samples) {
        // An absent total means the sample has no folder under that root. The root then gets no
        // point for the day, which keeps its line from dropping to a false zero.
        std::vector<std::optional<qint64>> totals(size_t(standardised.size()));
        for (auto it = sample.folders.constBegin(); it != sample.folders.constEnd(); ++it) {
            // The first root in the user's order, unlike folderKey's longest
            // one: with nested roots the outer root's line takes the inner
            // root's folders when it stands first.
            const auto root = std::find_if(standardised.cbegin(), standardised.cend(), [&](const QString &r) {
                // The equality test is needed because folderKey() files a root's direct contents
                // under the root itself, which liesUnder() refuses.
                return it.key() == r || liesUnder(it.key(), r);
            });
            if (root == standardised.cend())
                continue;
            std::optional<qint64> &total = totals[size_t(root - standardised.cbegin())];
            total = total.value_or(0) + it.value();
        }
        for (size_t i = 0; i < totals.size(); ++i) {
            if (totals[i])
                points.append({QUuid::createUuid(), standardised.at(qsizetype(i)), sample.date, *totals[i]});
        }
    }
    return points;
}

QList<StorageSample> loadStorageHistory(const QString &filePath)
{
    // A missing and an undecodable file both come back as an empty list here.
    return readHistory(filePath).samples;
}

QList<StorageSample> recordSample(const QList<FileItem> &items, const QStringList &roots, const QDateTime &date,
                                  const QString &filePath)
{
    StorageSample sample{date, {}};
    for (const FolderUsage &usage : folderUsage(items, roots))
        sample.folders.insert(usage.path, usage.bytes);

    History history = readHistory(filePath);
    // An empty sample changes nothing: the file stays as it is and so does any sample already
    // recorded for that day.
    if (sample.folders.isEmpty())
        return history.samples;

    QList<StorageSample> &samples = history.samples;
    // Recording twice in one day replaces the earlier sample instead of adding a second point.
    samples.removeIf([&](const StorageSample &old) { return onSameLocalDay(old.date, date); });
    samples.append(std::move(sample));
    // The given date may lie before stored ones, and the trimming below relies on the oldest
    // samples standing first: with 401 samples it removes the one at the front.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const StorageSample &a, const StorageSample &b) { return a.date < b.date; });
    if (samples.size() > kMaxSamples)
        samples.remove(0, samples.size() - kMaxSamples);

    // A file we could not read may still hold the user's past months; it is
    // set aside for recovery instead of being replaced by one day's sample.
    if (history.state == FileState::undecodable && !keepAside(filePath))
        return samples;
    // Not reached when an undecodable file could not be set aside; the caller then still gets the
    // new sample, though it is not on disk.
    writeFileAtomically(filePath, encodeHistory(samples));
    return samples;
}
