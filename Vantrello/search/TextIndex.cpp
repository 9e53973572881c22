#include "Vantrello/search/TextIndex.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/FoldedTextCache.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

const QString kEnabledKey = QStringLiteral("ocrEnabled");

// The smart collections are rebuilt every this many entries taken in, and
// at the end of a run.
constexpr int kRebuildEvery = 100;

// Changes that always wait as a list, however small the cache.
constexpr qsizetype kFewChanges = 100;

// A burst of changes (a sort moving thousands of files, a run's batches)
// becomes one write once it has been quiet this long...
constexpr std::chrono::milliseconds kQuietBeforeWrite{1000};
// ...and a long one is written at least this often, which bounds what a
// crash loses.
constexpr std::chrono::milliseconds kLatestWrite{5000};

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
    m_quietTimer.setSingleShot(true);
    m_latestTimer.setSingleShot(true);
    setWriteDelays(kQuietBeforeWrite, kLatestWrite);
    connect(&m_quietTimer, &QTimer::timeout, this, &TextIndex::write);
    connect(&m_latestTimer, &QTimer::timeout, this, &TextIndex::write);
    // Told on the writer's thread; acted on here.
    m_writer.setReport([this](const TextCacheWriter::Outcome &outcome) {
        QMetaObject::invokeMethod(this, [this, outcome] { takeOutcome(outcome); }, Qt::QueuedConnection);
    });
    load();
    warmSearchCache();
}

TextIndex::TextIndex(QObject *parent)
    : TextIndex(Defaults::shared(), dataFolderPath() + QStringLiteral("/text-cache.json"), parent)
{
}

TextIndex::~TextIndex()
{
    m_writer.setReport({});
    stopJob();
}

void TextIndex::load()
{
    TextCacheWriter::Loaded loaded = m_writer.load();
    // An earlier form or a torn end is written whole with the first change.
    m_rewriteWanted = loaded.rewriteWanted;
    m_cache = std::move(loaded.cache);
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

void TextIndex::setLibraryRootsSource(std::function<QStringList()> source)
{
    m_rootsSource = std::move(source);
}

void TextIndex::setReader(TextReader reader)
{
    m_reader = std::move(reader);
}

TextReader TextIndex::reader() const
{
    if (m_reader)
        return m_reader;
    return extractingReader(m_rootsSource ? ReadScope(m_rootsSource()) : ReadScope());
}

void TextIndex::setWriteDelays(std::chrono::milliseconds quiet, std::chrono::milliseconds latest)
{
    m_quietTimer.setInterval(quiet);
    m_latestTimer.setInterval(latest);
}

void TextIndex::setMaxParallelReads(int count)
{
    m_maxParallelReads = qMax(1, count);
}

void TextIndex::setHeldBack(bool heldBack)
{
    m_heldBack = heldBack;
    if (m_job)
        m_job->setHeldBack(heldBack);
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
        std::move(work), m_maxParallelReads, reader(),
        [this, generation](const TextReadingJob::Batch &batch, bool final) { apply(batch, generation, final); },
        this);
    if (m_heldBack)
        m_job->setHeldBack(true);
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
    } else if (m_unsaved < kRebuildEvery)
        return;
    m_unsaved = 0;
    Q_EMIT batchApplied();
}

void TextIndex::store(const QString &path, const TextCacheEntry &entry)
{
    m_cache.insert(path, entry);
    if (!entry.text.isEmpty())
        m_texts.insert(path, entry.text);
    if (entry.labels && !entry.labels->isEmpty())
        m_labels.insert(path, *entry.labels);
    record(TextCacheRecord::stored(path, entry));
}

void TextIndex::record(TextCacheRecord record)
{
    m_changed = true;
    if (!m_rewriteWanted) {
        // More changes waiting than entries: writing the cache whole is no
        // dearer, and what waits stays within the index's own size however
        // many files are moved back and forth.
        if (m_unwritten.size() >= qMax<qsizetype>(m_cache.size(), kFewChanges)) {
            m_unwritten.clear();
            m_rewriteWanted = true;
        } else {
            m_unwritten.append(std::move(record));
        }
    }
    writeSoon();
}

void TextIndex::writeSoon()
{
    m_quietTimer.start();
    if (!m_latestTimer.isActive())
        m_latestTimer.start();
}

void TextIndex::write()
{
    m_quietTimer.stop();
    m_latestTimer.stop();
    if (!m_changed)
        return;
    m_changed = false;
    if (m_rewriteWanted) {
        m_rewriteWanted = false;
        m_unwritten.clear();
        m_writer.rewrite(m_cache);
    } else {
        m_writer.append(std::exchange(m_unwritten, {}));
    }
}

void TextIndex::takeOutcome(const TextCacheWriter::Outcome &outcome)
{
    // A file mostly dead is written whole with the next change (one write
    // per operation).
    if (outcome.written) {
        m_rewriteWanted |= outcome.rewriteWanted;
        Q_EMIT cacheWritten();
        return;
    }
    // What did not land only the whole cache can bring.
    m_changed = true;
    m_rewriteWanted = true;
    if (outcome.rewriteWanted)
        writeSoon();
}

bool TextIndex::writeCache(QDeadlineTimer deadline)
{
    do {
        write();
        if (!m_writer.waitUntilIdle(deadline))
            return false;
        // The writer's reports, now: one may ask for the whole cache.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    } while (m_changed && !deadline.hasExpired());
    return !m_changed;
}

bool TextIndex::shutDown(QDeadlineTimer deadline)
{
    stopJob();
    setRunning(false);
    return writeCache(deadline);
}

void TextIndex::text(const FileItem &item, QObject *context, std::function<void(const QString &)> done)
{
    readOnce(item, reader(), context, std::move(done));
}

void TextIndex::textOfNamedFile(const FileItem &item, QObject *context, std::function<void(const QString &)> done)
{
    readOnce(item, m_reader ? m_reader : extractingReader(ReadScope()), context, std::move(done));
}

void TextIndex::readOnce(const FileItem &item, TextReader reader, QObject *context,
                         std::function<void(const QString &)> done)
{
    const auto known = m_texts.constFind(item.path());
    if (known != m_texts.constEnd()) {
        done(*known);
        return;
    }
    runInBackground(
        TaskPriority::UserInitiated, this,
        [item, reader = std::move(reader)] { return reader(item, true, CancellationToken()); },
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
    if (moveEntry(fromPath, toPath))
        record(TextCacheRecord::moved(fromPath, toPath));
    tellMovesSoon();
}

void TextIndex::move(const QList<std::pair<QString, QString>> &moves)
{
    for (const auto &[from, to] : moves)
        move(from, to);
}

bool TextIndex::moveEntry(const QString &fromPath, const QString &toPath)
{
    if (fromPath == toPath)
        return false;
    if (const auto text = m_texts.find(fromPath); text != m_texts.end()) {
        QString moved = std::move(*text);
        m_texts.erase(text);
        m_texts.insert(toPath, std::move(moved));
    }
    if (const auto labels = m_labels.find(fromPath); labels != m_labels.end()) {
        QStringList moved = std::move(*labels);
        m_labels.erase(labels);
        m_labels.insert(toPath, std::move(moved));
    }
    const auto entry = m_cache.find(fromPath);
    if (entry == m_cache.end())
        return false;
    TextCacheEntry moved = std::move(*entry);
    m_cache.erase(entry);
    m_cache.insert(toPath, std::move(moved));
    return true;
}

void TextIndex::tellMovesSoon()
{
    // A sort calls move() for every file it moves: observers (searches, the
    // inspector) are told once when the sort gives the event loop back.
    if (m_movesToTell)
        return;
    m_movesToTell = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_movesToTell = false;
            Q_EMIT textsChanged();
            Q_EMIT labelsChanged();
        },
        Qt::QueuedConnection);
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
    m_quietTimer.stop();
    m_latestTimer.stop();
    m_unwritten.clear();
    m_changed = false;
    m_rewriteWanted = false;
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
