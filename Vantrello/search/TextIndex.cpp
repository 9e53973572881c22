#include "Vantrello/search/TextIndex.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/FoldedTextCache.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

const QString kEnabledKey = QStringLiteral("ocrEnabled");

// Saves are spaced by this many entries taken in; the end of a run saves too.
constexpr int kSaveEvery = 100;

// The cache's folder, created with any missing parents (ours 0700); a
// failure is left for the next write to meet.
void ensureFolder(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (QFileInfo(folder).isDir())
        return;
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool isStale(const FileItem &item, const TextCache &cache)
{
    const auto it = cache.constFind(item.path());
    if (it == cache.constEnd())
        return true;
    if (it->modified != item.modified())
        return true;
    return item.category() == FileCategory::images && !it->labels;
}

// Screenshots first, then newest first by recency; stable, so files equal in
// both keep the library's order.
void sortWork(QList<FileItem> &work)
{
    struct Keyed
    {
        bool screenshot;
        QDateTime recency;
        FileItem item;
    };
    QList<Keyed> keyed;
    keyed.reserve(work.size());
    for (const FileItem &item : std::as_const(work))
        keyed.append({item.isScreenshot(), recencyDate(item), item});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.screenshot != b.screenshot)
            return a.screenshot;
        return a.recency > b.recency;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        work[i] = keyed.at(i).item;
}

} // namespace

TextIndex::TextIndex(Defaults &defaults, const QString &cacheFilePath, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_writer(cacheFilePath)
    , m_enabled(defaults.boolValue(kEnabledKey, true))
    , m_maxParallelReads(qMax(1, QThread::idealThreadCount()))
{
    load();
    warmSearchCache();
}

TextIndex::TextIndex(QObject *parent)
    : TextIndex(Defaults::shared(), dataFolderPath() + QStringLiteral("/text-cache.json"), parent)
{
}

TextIndex::~TextIndex()
{
    stopJob();
}

void TextIndex::load()
{
    const QString path = m_writer.filePath();
    ensureFolder(path);
    QFile file(path);
    if (!file.exists())
        return;
    std::optional<TextCache> decoded;
    if (file.open(QIODevice::ReadOnly))
        decoded = decodeTextCache(file.readAll());
    if (!decoded) {
        // Kept for whoever wants to recover it, rather than replaced by the
        // first save of a run that starts from nothing.
        file.close();
        keepAside(path);
        return;
    }
    m_cache = std::move(*decoded);
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        if (!it->text.isEmpty())
            m_texts.insert(it.key(), it->text);
        if (it->labels && !it->labels->isEmpty())
            m_labels.insert(it.key(), *it->labels);
    }
}

void TextIndex::warmSearchCache()
{
    // Folding every text for the search takes seconds for a large index: done
    // ahead, in the background, the first search after a start or a reading
    // job finds them ready.
    if (m_texts.isEmpty())
        return;
    runInBackground(
        TaskPriority::Background, this, [texts = m_texts] { FoldedTextCache::shared().listing(texts); }, [] {});
}

double TextIndex::progress() const
{
    return m_total == 0 ? 1.0 : double(m_processed) / double(m_total);
}

void TextIndex::setLibraryItemsSource(std::function<QList<FileItem>()> source)
{
    m_itemsSource = std::move(source);
}

void TextIndex::setMaxParallelReads(int count)
{
    m_maxParallelReads = qMax(1, count);
}

QList<FileItem> TextIndex::libraryItems() const
{
    return m_itemsSource ? m_itemsSource() : m_lastItems;
}

void TextIndex::update(const QList<FileItem> &items)
{
    m_lastItems = items;
    if (!m_enabled)
        return;
    stopJob();
    const quint64 generation = ++m_generation;

    QList<FileItem> work;
    for (const FileItem &item : items) {
        if (TextExtractor::canExtract(item) && isStale(item, m_cache))
            work.append(item);
    }
    sortWork(work);

    setTotal(int(work.size()));
    setProcessed(0);
    if (work.isEmpty()) {
        setRunning(false);
        return;
    }
    setRunning(true);
    m_job = new TextReadingJob(
        std::move(work), m_maxParallelReads,
        [this, generation](const TextReadingJob::Batch &batch, bool final) { apply(batch, generation, final); },
        this);
}

void TextIndex::stopJob()
{
    if (!m_job)
        return;
    m_job->cancel();
    // Later, because the job may be the one calling in (a batch whose
    // observers switch reading off).
    m_job->deleteLater();
    m_job = nullptr;
}

void TextIndex::apply(const QList<std::pair<QString, TextCacheEntry>> &batch, quint64 generation, bool final)
{
    if (final && m_job)
        stopJob();
    bool textsSet = false;
    bool labelsSet = false;
    for (const auto &[path, entry] : batch) {
        textsSet |= !entry.text.isEmpty();
        labelsSet |= entry.labels && !entry.labels->isEmpty();
        store(path, entry);
    }
    if (textsSet)
        Q_EMIT textsChanged();
    if (labelsSet)
        Q_EMIT labelsChanged();

    m_unsaved += int(batch.size());
    if (generation != m_generation)
        return;
    setProcessed(m_processed + int(batch.size()));
    if (final) {
        setRunning(false);
        warmSearchCache();
    } else if (m_unsaved < kSaveEvery)
        return;
    m_unsaved = 0;
    save();
    Q_EMIT batchApplied();
}

void TextIndex::store(const QString &path, const TextCacheEntry &entry)
{
    m_cache.insert(path, entry);
    if (!entry.text.isEmpty())
        m_texts.insert(path, entry.text);
    if (entry.labels && !entry.labels->isEmpty())
        m_labels.insert(path, *entry.labels);
}

void TextIndex::save()
{
    ensureFolder(m_writer.filePath());
    m_writer.save(m_cache);
}

void TextIndex::text(const FileItem &item, QObject *context, std::function<void(const QString &)> done)
{
    const auto known = m_texts.constFind(item.path());
    if (known != m_texts.constEnd()) {
        done(*known);
        return;
    }
    runInBackground(
        TaskPriority::UserInitiated, this, [item] { return readCacheEntry(item, true); },
        [this, path = item.path(), context = QPointer<QObject>(context), done = std::move(done)](
            TextCacheEntry entry) {
            store(path, entry);
            if (!entry.text.isEmpty())
                Q_EMIT textsChanged();
            if (entry.labels && !entry.labels->isEmpty())
                Q_EMIT labelsChanged();
            if (context)
                done(entry.text);
        });
}

void TextIndex::move(const QString &fromPath, const QString &toPath)
{
    if (const auto entry = m_cache.constFind(fromPath); entry != m_cache.constEnd()) {
        const TextCacheEntry moved = *entry;
        m_cache.erase(entry);
        m_cache.insert(toPath, moved);
    }
    if (const auto text = m_texts.constFind(fromPath); text != m_texts.constEnd()) {
        const QString moved = *text;
        m_texts.erase(text);
        m_texts.insert(toPath, moved);
    }
    if (const auto labels = m_labels.constFind(fromPath); labels != m_labels.constEnd()) {
        const QStringList moved = *labels;
        m_labels.erase(labels);
        m_labels.insert(toPath, moved);
    }
    Q_EMIT textsChanged();
    Q_EMIT labelsChanged();
    m_unsaved = 0;
    save();
}

void TextIndex::clearCache()
{
    const bool hadTexts = !m_texts.isEmpty();
    const bool hadLabels = !m_labels.isEmpty();
    m_cache.clear();
    m_texts.clear();
    m_labels.clear();
    if (hadTexts)
        Q_EMIT textsChanged();
    if (hadLabels)
        Q_EMIT labelsChanged();
    ensureFolder(m_writer.filePath());
    m_writer.remove();
    update(libraryItems());
}

void TextIndex::setEnabled(bool enabled)
{
    if (m_enabled != enabled) {
        m_enabled = enabled;
        Q_EMIT enabledChanged();
    }
    m_defaults.setValue(kEnabledKey, enabled);
    if (enabled) {
        update(libraryItems());
    } else {
        stopJob();
        setRunning(false);
    }
}

void TextIndex::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void TextIndex::setProcessed(int processed)
{
    if (m_processed == processed)
        return;
    m_processed = processed;
    Q_EMIT processedChanged();
}

void TextIndex::setTotal(int total)
{
    if (m_total == total)
        return;
    m_total = total;
    Q_EMIT totalChanged();
}
