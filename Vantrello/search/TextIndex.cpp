#include "Vantrello/search/TextIndex.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/UsableCores.h"
#include "Vantrello/search/ReaderTextReading.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QCoreApplication>
#include <QFutureWatcher>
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
// A write the full disk refused is tried again this often (and with every
// change), so the cache lands once space is freed.
constexpr std::chrono::milliseconds kRetryFullDisk{30'000};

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

// The readable files of `items` whose entry in `cache` is missing or stale,
// in the order they are read. Pure; runs on a worker.
QList<FileItem> chooseWork(const QList<FileItem> &items, const TextCache &cache)
{
    QList<FileItem> work;
    for (const FileItem &item : items) {
        if (TextExtractor::canExtract(item) && isStale(item, cache))
            work.append(item);
    }
    sortWork(work);
    return work;
}

} // namespace

TextIndex::TextIndex(Defaults &defaults, const QString &cacheFilePath, ReaderPool &readers, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_writer(cacheFilePath)
    , m_maps(this,
             [this] {
                 Q_EMIT textsChanged();
                 Q_EMIT labelsChanged();
                 tellTakenIn();
             })
    , m_enabled(defaults.boolValue(kEnabledKey, true))
    , m_maxParallelReads(usableCoreCount())
    , m_readers(readers)
{
    m_quietTimer.setSingleShot(true);
    m_latestTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    setWriteDelays(kQuietBeforeWrite, kLatestWrite, kRetryFullDisk);
    connect(&m_quietTimer, &QTimer::timeout, this, &TextIndex::write);
    connect(&m_latestTimer, &QTimer::timeout, this, &TextIndex::write);
    connect(&m_retryTimer, &QTimer::timeout, this, &TextIndex::write);
    // Told on the writer's thread; acted on here.
    m_writer.setReport([this](const TextCacheWriter::Outcome &outcome) {
        QMetaObject::invokeMethod(this, [this, outcome] { takeOutcome(outcome); }, Qt::QueuedConnection);
    });
    load();
}

TextIndex::~TextIndex()
{
    m_writer.setReport({});
    stopJob();
}

void TextIndex::load()
{
    m_loading = true;
    const quint64 load = ++m_load;
    // The maps are made where the file was read, not on the main thread:
    // hashing hundreds of thousands of paths takes longer than a frame.
    struct Loaded
    {
        TextMaps maps;
        bool rewriteWanted = false;
    };
    auto *watcher = new QFutureWatcher<Loaded>(this);
    m_loadWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, load] {
        watcher->deleteLater();
        Loaded loaded = watcher->future().takeResult();
        // Cleared meanwhile: the file's entries are gone.
        if (load != m_load) {
            releaseInBackground(this, std::move(loaded.maps));
            return;
        }
        takeLoaded(std::move(loaded.maps), loaded.rewriteWanted);
    });
    watcher->setFuture(m_writer.load().then([](TextCacheWriter::Loaded file) {
        Loaded loaded;
        loaded.rewriteWanted = file.rewriteWanted;
        TextMaps &maps = loaded.maps;
        maps.cache = std::move(file.cache);
        maps.texts.reserve(maps.cache.size());
        for (auto it = maps.cache.cbegin(); it != maps.cache.cend(); ++it) {
            if (!it->text.isEmpty())
                maps.texts.insert(it.key(), it->text);
            if (it->labels && !it->labels->isEmpty())
                maps.labels.insert(it.key(), *it->labels);
        }
        return loaded;
    }));
}

void TextIndex::takeLoaded(TextMaps maps, bool rewriteWanted)
{
    m_loading = false;
    m_loadWatcher = nullptr;
    // What was taken in meanwhile (one-off reads, moves) goes on top, as it
    // would have had the file been read at once.
    for (const TextCacheRecord &record : std::as_const(m_takenWhileLoading))
        maps.apply(record);
    m_takenWhileLoading.clear();
    const bool hasTexts = !maps.texts.isEmpty() || !texts().isEmpty();
    const bool hasLabels = !maps.labels.isEmpty() || !labels().isEmpty();
    m_maps.reset(std::move(maps));
    if (hasTexts)
        Q_EMIT textsChanged();
    if (hasLabels)
        Q_EMIT labelsChanged();
    // Collections made before the file was in lacked its texts.
    if (hasTexts || hasLabels)
        Q_EMIT batchApplied();
    // An earlier form, a torn or damaged file, or one mostly dead: written
    // whole now, in the background, rather than with the first change, which
    // a run killed early never makes. Changes made while the file was read
    // waited for it.
    if (rewriteWanted) {
        m_rewriteWanted = true;
        m_unwritten.clear();
        m_changed = true;
    }
    if (m_changed)
        write();
    // A copy: update() replaces m_lastItems.
    if (std::exchange(m_updateAfterLoading, false))
        update(QList<FileItem>(m_lastItems));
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
    return readerProcessReader(m_readers,
                               m_rootsSource ? std::optional<QStringList>(m_rootsSource()) : std::nullopt);
}

void TextIndex::setWriteDelays(std::chrono::milliseconds quiet, std::chrono::milliseconds latest,
                               std::chrono::milliseconds retry)
{
    m_quietTimer.setInterval(quiet);
    m_latestTimer.setInterval(latest);
    m_retryTimer.setInterval(retry);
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
    // The list replaced may hold the last references to a whole former
    // library.
    releaseInBackground(this, std::exchange(m_lastItems, items));
    if (!m_enabled)
        return;
    stopJob();
    // What the file holds is not read again: the choice waits for it.
    if (m_loading) {
        m_updateAfterLoading = true;
        m_choosing = true;
        return;
    }
    const quint64 generation = ++m_generation;
    const quint64 choice = ++m_choice;
    m_choosing = true;
    // Going through a library of hundreds of thousands of files takes longer
    // than a frame: the files are chosen on a worker, from the cache as it
    // is now (with the changes still waiting to come into it).
    runInBackground(
        TaskPriority::Background, this,
        [items, cache = m_maps.current().cache, waiting = m_maps.waiting()]() mutable {
            for (const TextCacheRecord &record : std::as_const(waiting))
                applyTextCacheRecord(cache, record);
            return chooseWork(items, cache);
        },
        [this, generation, choice](QList<FileItem> work) {
            // A newer update, or reading stopped, meanwhile.
            if (choice != m_choice)
                return;
            m_choosing = false;
            startRun(std::move(work), generation);
        });
}

void TextIndex::startRun(QList<FileItem> work, quint64 generation)
{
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
    ++m_choice;
    m_choosing = false;
    // A run stopped or replaced ends here, not when its last batch comes in.
    m_toTell = false;
    m_finishing = false;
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
    QList<TextCacheRecord> records;
    records.reserve(batch.size());
    for (const auto &[path, entry] : batch)
        records.append(TextCacheRecord::stored(path, entry));
    const bool inNow = store(records);

    m_unsaved += int(batch.size());
    if (generation != m_generation)
        return;
    setProcessed(m_processed + int(batch.size()));
    if (!final && m_unsaved < kRebuildEvery)
        return;
    m_unsaved = 0;
    m_toTell = true;
    m_finishing = final;
    // The run ends, and the texts are worth classifying again, once the
    // maps hold what was taken in.
    if (inNow)
        tellTakenIn();
}

void TextIndex::tellTakenIn()
{
    if (!std::exchange(m_toTell, false))
        return;
    if (std::exchange(m_finishing, false))
        setRunning(false);
    Q_EMIT batchApplied();
}

bool TextIndex::store(const QList<TextCacheRecord> &records)
{
    bool textsSet = false;
    bool labelsSet = false;
    for (const TextCacheRecord &stored : records) {
        textsSet |= !stored.entry->text.isEmpty();
        labelsSet |= stored.entry->labels && !stored.entry->labels->isEmpty();
        record(stored);
    }
    if (m_loading)
        m_takenWhileLoading.append(records);
    // Maps that a copy elsewhere shares take the entries a moment later,
    // and observers are told then.
    if (!m_maps.apply(records))
        return false;
    if (textsSet)
        Q_EMIT textsChanged();
    if (labelsSet)
        Q_EMIT labelsChanged();
    return true;
}

void TextIndex::record(TextCacheRecord record)
{
    m_changed = true;
    if (!m_rewriteWanted) {
        // More changes waiting than entries: writing the cache whole is no
        // dearer, and what waits stays within the index's own size however
        // many files are moved back and forth.
        if (m_unwritten.size() >= qMax<qsizetype>(cache().size(), kFewChanges)) {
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
    m_retryTimer.stop();
    // While the file is read, what changed waits for it (takeLoaded).
    if (!m_changed || m_loading)
        return;
    m_changed = false;
    if (m_rewriteWanted) {
        m_rewriteWanted = false;
        m_unwritten.clear();
        // With the changes still waiting to come into the maps.
        m_writer.rewrite(cache(), m_maps.waiting());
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
        m_diskFullTold = false;
        Q_EMIT cacheWritten();
        return;
    }
    // What did not land only the whole cache can bring.
    m_changed = true;
    m_rewriteWanted = true;
    if (outcome.diskFull) {
        // Told once until a write lands again; tried again later.
        m_retryTimer.start();
        if (!std::exchange(m_diskFullTold, true))
            Q_EMIT diskFull();
        return;
    }
    if (outcome.rewriteWanted)
        writeSoon();
}

bool TextIndex::writeCache(QDeadlineTimer deadline)
{
    for (;;) {
        write();
        if (!m_writer.waitUntilIdle(deadline))
            return false;
        const bool wasLoading = m_loading;
        // The writer's reports, now: one may ask for the whole cache. And
        // the file read, which lets what waited for it be written.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (m_loadWatcher)
            QCoreApplication::sendPostedEvents(m_loadWatcher);
        if (!wasLoading && !m_changed)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

bool TextIndex::shutDown(QDeadlineTimer deadline)
{
    stopJob();
    setRunning(false);
    return writeCache(deadline);
}

void TextIndex::text(const FileItem &item, QObject *context, std::function<void(const QString &)> done)
{
    readOnce(item, reader(), Keep::entry, context, std::move(done));
}

void TextIndex::textOfNamedFile(const FileItem &item, QObject *context, std::function<void(const QString &)> done)
{
    // A file the user named is read wherever it lies: the roots only limit
    // what the program reads on its own.
    readOnce(item, m_reader ? m_reader : readerProcessReader(m_readers, std::nullopt), Keep::nothing,
             context, std::move(done));
}

void TextIndex::readOnce(const FileItem &item, TextReader reader, Keep keep, QObject *context,
                         std::function<void(const QString &)> done)
{
    // The text read before the file last changed is not its text.
    const auto known = texts().constFind(item.path());
    if (known != texts().constEnd() && !isStale(item, cache())) {
        done(known->text());
        return;
    }
    runInBackground(
        TaskPriority::UserInitiated, this,
        [item, reader = std::move(reader)] { return reader(item, true, CancellationToken()); },
        [this, path = item.path(), keep, context = QPointer<QObject>(context), done = std::move(done)](
            std::optional<TextCacheEntry> entry) {
            if (entry && keep == Keep::entry)
                store({TextCacheRecord::stored(path, *entry)});
            if (context)
                done(entry ? entry->text.text() : QString());
        });
}

void TextIndex::move(const QString &fromPath, const QString &toPath)
{
    if (fromPath != toPath) {
        const TextCacheRecord moved = TextCacheRecord::moved(fromPath, toPath);
        // Only entries go into the file; while changes wait to come into
        // the maps the move is written in any case (one of them may be its
        // entry).
        if (cache().contains(fromPath) || !m_maps.waiting().isEmpty() || m_loading)
            record(moved);
        m_maps.apply({moved});
        if (m_loading)
            m_takenWhileLoading.append(moved);
    }
    tellMovesSoon();
}

void TextIndex::move(const QList<std::pair<QString, QString>> &moves)
{
    for (const auto &[from, to] : moves)
        move(from, to);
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
    // A file being read is deleted once read: what it gives is dropped.
    ++m_load;
    m_loading = false;
    m_loadWatcher = nullptr;
    m_updateAfterLoading = false;
    m_takenWhileLoading.clear();
    const bool hadTexts = !texts().isEmpty();
    const bool hadLabels = !labels().isEmpty();
    m_maps.reset(TextMaps());
    if (hadTexts)
        Q_EMIT textsChanged();
    if (hadLabels)
        Q_EMIT labelsChanged();
    m_quietTimer.stop();
    m_latestTimer.stop();
    m_retryTimer.stop();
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
        m_updateAfterLoading = false;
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
