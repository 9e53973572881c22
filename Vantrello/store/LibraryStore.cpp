#include "Vantrello/store/LibraryStore.h"

#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/library/DefaultRoots.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/FolderWatcher.h"
#include "Vantrello/library/RootCounts.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/SearchKeys.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/ProgramServices.h"

#include <QJsonArray>

namespace {

const QString kRoots = QStringLiteral("roots");
const QString kTextCacheDiskFull =
    QStringLiteral("Vantrello couldn't save the text it read from your files: the disk is full.");

} // namespace

// A snapshot made in the background with the records per root of the roots
// it was made for.
struct LibraryStore::Prepared
{
    LibrarySnapshot snapshot;
    QStringList countedRoots;
    QHash<QString, int> rootCounts;

    static Prepared make(LibrarySnapshot snapshot, const QStringList &roots)
    {
        Prepared prepared;
        prepared.rootCounts = countItemsPerRoot(snapshot.items(), roots);
        prepared.countedRoots = roots;
        prepared.snapshot = std::move(snapshot);
        return prepared;
    }
};

// What a scan found, kept until it is installed.
struct LibraryStore::ScanOutcome
{
    QStringList roots;           // as taken when the refresh began
    quint64 startSequence = 0;   // the last edit made before the scan began
    quint64 editedThrough = 0;   // the last edit `prepared` shows
    QList<FileItem> items;       // what the scan found, without edits
    QHash<QString, FolderProblem> problems;
    Prepared prepared;
};

LibraryStore &LibraryStore::shared()
{
    // Never torn down: background jobs may still hand results to it while
    // the program exits.
    static LibraryStore *store = new LibraryStore(programServices());
    return *store;
}

LibraryStore::LibraryStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_defaults(*m_services.defaults)
    , m_pendingRefresh(m_services.refreshDelay)
    , m_collectionsJob(m_services.collectionsDelay)
{
    // Every scan replaces a library of hundreds of thousands of records:
    // what it frees must be able to go back to the system.
    keepFreedMemoryReturnable();
    m_textIndex = new TextIndex(m_defaults, m_services.textCachePath, *m_services.readers, this);
    m_dupes = new DuplicateModel(this);
    connect(m_textIndex, &TextIndex::batchApplied, this, &LibraryStore::refreshCollections);
    // Texts that change outside a reading run (a file read on its own,
    // moves, a cleared cache) are keyed at once; during a run the keys
    // follow its batches, as the collections do.
    const auto keyChangedTexts = [this] {
        if (!m_textIndex->isRunning())
            makeSearchKeys();
    };
    connect(m_textIndex, &TextIndex::textsChanged, this, keyChangedTexts);
    connect(m_textIndex, &TextIndex::labelsChanged, this, keyChangedTexts);
    connect(m_textIndex, &TextIndex::diskFull, this, [this] { addError(kTextCacheDiskFull); });
    connect(&m_defaults, &Defaults::writeFailed, this, &LibraryStore::addError);
    // A duplicate scan reads files on every core while the user watches its
    // progress; text reading waits for it rather than crowding the window.
    connect(m_dupes, &DuplicateModel::runningChanged, this, [this] { m_textIndex->setHeldBack(m_dupes->running()); });
    m_textIndex->setLibraryItemsSource([this] { return m_snapshot.items(); });
    m_textIndex->setLibraryRootsSource([this] { return m_roots; });

    // A value that is not a list of strings, or an empty list, means the
    // user chose nothing yet; the defaults are not written back until the
    // roots are saved.
    m_roots = m_defaults.stringListValue(kRoots);
    if (m_roots.isEmpty())
        m_roots = defaultRoots();
}

LibraryStore::~LibraryStore() = default;

void LibraryStore::setLastError(const QString &error)
{
    if (error == m_lastError && error.isNull() == m_lastError.isNull())
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void LibraryStore::addError(const QString &error)
{
    // An error not yet seen stays: both are shown.
    setLastError(m_lastError.isNull() ? error : m_lastError + QStringLiteral("\n\n") + error);
}

void LibraryStore::setRoots(const QStringList &roots)
{
    const bool changed = roots != m_roots;
    m_roots = roots;
    if (changed)
        Q_EMIT rootsChanged();
    saveRoots();
}

std::optional<FileItem> LibraryStore::item(const QString &path) const
{
    if (const FileItem *found = m_snapshot.index().find(path))
        return *found;
    return std::nullopt;
}

void LibraryStore::saveRoots()
{
    m_defaults.setValue(kRoots, QJsonArray::fromStringList(m_roots));
    startWatching();
    refresh();
}

void LibraryStore::startWatching()
{
    // The old watcher goes first, so that no event of it arrives after the
    // new one is in place.
    m_watcher.reset();
    m_watcher = std::make_unique<FolderWatcher>(m_roots, [this] { watcherDidChange(); },
                                                m_services.watcherLatency);
}

void LibraryStore::watcherDidChange()
{
    // The changed paths are not looked at: every change means a full scan.
    scheduleRefresh();
}

void LibraryStore::scheduleRefresh()
{
    m_pendingRefresh.request([this](const CancellationToken &) { refresh(); });
}

void LibraryStore::refresh()
{
    if (m_isScanning) {
        m_rescanRequested = true;
        return;
    }
    setIsScanning(true);
    m_scanStartSequence = m_lastSequence;

    auto outcome = std::make_shared<ScanOutcome>();
    outcome->roots = m_roots;
    outcome->startSequence = m_lastSequence;
    outcome->editedThrough = m_lastSequence;
    runInBackground(
        TaskPriority::Background, this,
        [outcome, scan = m_services.scan, previous = m_snapshot]() mutable {
            ScanResult result = scan(outcome->roots);
            outcome->problems = std::move(result.problems);
            // The unchanged records stay those of the library shown now.
            outcome->prepared = Prepared::make(
                LibrarySnapshot::fromRescan(std::move(result.items), std::exchange(previous, {})), outcome->roots);
            outcome->items = outcome->prepared.snapshot.items();
            return outcome;
        },
        [this](std::shared_ptr<ScanOutcome> outcome) { finishScan(std::move(outcome)); });
}

void LibraryStore::finishScan(std::shared_ptr<ScanOutcome> outcome)
{
    if (m_lastSequence > outcome->editedThrough) {
        // Files went to the Trash or changed tags while the scan ran, which
        // may have read them before: lay those edits over what it found, so
        // the library does not show them back for the length of a scan.
        const QList<LibraryEdit> edits = editsAfter(outcome->startSequence);
        const quint64 through = m_lastSequence;
        const QStringList roots = m_roots;
        runInBackground(
            TaskPriority::Background, this,
            [outcome, edits, roots, through] {
                outcome->prepared =
                    Prepared::make(LibrarySnapshot::fromItems(applyEdits(outcome->items, edits)), roots);
                outcome->editedThrough = through;
                return outcome;
            },
            [this](std::shared_ptr<ScanOutcome> outcome) { finishScan(std::move(outcome)); });
        return;
    }

    if (m_problems != outcome->problems) {
        m_problems = std::move(outcome->problems);
        Q_EMIT problemsChanged();
    }
    apply(outcome->prepared, outcome->editedThrough);
    const QList<FileItem> items = m_snapshot.items();
    const QStringList roots = outcome->roots;
    releaseInBackground(this, std::move(outcome));

    m_lastScan = QDateTime::currentDateTimeUtc();
    Q_EMIT lastScanChanged();
    setIsScanning(false);
    pruneEdits();

    m_textIndex->update(items);
    if (m_services.autoSortTick)
        m_services.autoSortTick(items);
    if (m_services.recordSample) {
        runInBackground(TaskPriority::Background, this,
                        [record = m_services.recordSample, items, roots, now = QDateTime::currentDateTimeUtc()] {
                            record(items, roots, now);
                        },
                        [] {});
    }
    Q_EMIT scanFinished();

    if (m_rescanRequested) {
        m_rescanRequested = false;
        refresh();
    }
}

void LibraryStore::apply(const Prepared &prepared, quint64 sequence)
{
    ++m_installation;
    m_installedSequence = sequence;
    releaseInBackground(this, std::exchange(m_snapshot, prepared.snapshot));
    Q_EMIT snapshotChanged();

    // Counted in the background for the roots of then; the roots current
    // now decide, and they rarely differ.
    setRootCounts(prepared.countedRoots == m_roots ? prepared.rootCounts
                                                   : countItemsPerRoot(m_snapshot.items(), m_roots));
    startCleanupCards(m_snapshot.items());
    refreshCollections();
}

void LibraryStore::startCleanupCards(const QList<FileItem> &items)
{
    struct Cards
    {
        QList<CleanupCard> cards;
        qint64 reclaimable = 0;
    };
    const quint64 job = ++m_cardsJob;
    runInBackground(
        TaskPriority::Utility, this,
        [items, build = m_services.buildCards, now = QDateTime::currentDateTimeUtc()] {
            Cards result;
            result.cards = build(items, now);
            // A file on two cards is freed once.
            QSet<QString> counted;
            for (const CleanupCard &card : std::as_const(result.cards)) {
                for (const FileItem &item : card.items) {
                    if (!counted.contains(item.path())) {
                        counted.insert(item.path());
                        result.reclaimable += item.size();
                    }
                }
            }
            return result;
        },
        [this, job](Cards result) {
            // Jobs overlap when snapshots follow each other quickly; one
            // that finishes after a newer one began holds older cards.
            if (job != m_cardsJob)
                return;
            // The cards replaced may hold the last references to records of
            // a former library: hundreds of thousands of them to free.
            releaseInBackground(this, std::exchange(m_cleanupCards, std::move(result.cards)));
            m_reclaimableBytes = result.reclaimable;
            Q_EMIT cleanupCardsChanged();
            if (m_services.cardsChanged)
                m_services.cardsChanged();
        });
}

void LibraryStore::refreshCollections()
{
    // The keys of search first, on their own and without the collections'
    // wait: a search typed meanwhile answers from the keys made before.
    makeSearchKeys();
    // The records, texts and labels are taken when the wait is over, not with
    // each request: a request held copies of them, so every batch of text
    // taken in meanwhile copied the whole text index on the main thread, and
    // every newer request freed such a copy there.
    m_collectionsJob.request([this](const CancellationToken &token) {
        runInBackground(
            TaskPriority::Utility, this,
            [items = m_snapshot.items(), texts = m_textIndex->texts(), labels = m_textIndex->labels()] {
                return classifySmartCollections(items, texts, labels);
            },
            [this, token](SmartCollections collections) {
                // A newer request came while this one classified.
                if (token.isCancelled())
                    return;
                if (collections == m_collections)
                    return;
                std::swap(m_collections, collections);
                Q_EMIT collectionsChanged();
                releaseInBackground(this, std::move(collections));
            });
    });
}

namespace {

bool sameSources(const LibraryStore::SearchSources &a, const LibraryStore::SearchSources &b)
{
    return a.items.isSharedWith(b.items) && a.items.size() == b.items.size() && a.texts.isSharedWith(b.texts)
        && a.labels.isSharedWith(b.labels);
}

} // namespace

void LibraryStore::makeSearchKeys()
{
    if (m_makingKeys) {
        m_keysWanted = true;
        return;
    }
    SearchSources now = currentSearchSources();
    if (m_keyed && sameSources(*m_keyed, now))
        return;
    m_makingKeys = true;
    runInBackground(
        TaskPriority::Utility, this,
        [now = std::move(now)] {
            prepareSearchKeys(now.items, now.texts, now.labels);
            return now;
        },
        [this](SearchSources keyed) {
            m_makingKeys = false;
            // The sources replaced may hold the last copy of a library.
            if (m_keyed)
                releaseInBackground(this, std::move(*m_keyed));
            m_keyed = std::move(keyed);
            // Newer sources came meanwhile: their keys are being made when
            // the searches that this signal starts ask for them.
            if (std::exchange(m_keysWanted, false))
                makeSearchKeys();
            Q_EMIT searchKeysMade();
        });
}

LibraryStore::SearchSources LibraryStore::currentSearchSources() const
{
    return {m_snapshot.items(), m_textIndex->texts(), m_textIndex->labels(), true};
}

LibraryStore::SearchSources LibraryStore::searchSources() const
{
    SearchSources now = currentSearchSources();
    // Keys that nothing is making are made by the search itself; so are
    // those of records that are not the keyed ones.
    if (!m_makingKeys || !m_keyed || !m_keyed->items.isSharedWith(now.items)
        || m_keyed->items.size() != now.items.size() || sameSources(*m_keyed, now))
        return now;
    return {std::move(now.items), m_keyed->texts, m_keyed->labels, false};
}

void LibraryStore::setIsScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void LibraryStore::setRootCounts(const QHash<QString, int> &counts)
{
    if (counts == m_rootCounts)
        return;
    m_rootCounts = counts;
    Q_EMIT rootCountsChanged();
}

// Edits ---------------------------------------------------------------------

void LibraryStore::recordEdit(LibraryEdit edit)
{
    edit.sequence = ++m_lastSequence;
    m_edits.append(std::move(edit));
    // The running scan gets the edit laid over its result; the extra cycle
    // also catches what else the change may have touched.
    if (m_isScanning)
        m_rescanRequested = true;
    buildEdits();
}

void LibraryStore::buildEdits()
{
    // One build at a time, each from the snapshot installed when it began;
    // edits that arrive meanwhile go into the next build. Showing a change
    // the user made to their files is part of making it: it runs with the
    // operations on their files, never behind a scan.
    if (m_editBuildRunning || m_installedSequence == m_lastSequence)
        return;
    m_editBuildRunning = true;
    const quint64 installation = m_installation;
    const quint64 through = m_lastSequence;
    runInBackground(
        TaskPriority::UserFiles, this,
        [items = m_snapshot.items(), edits = editsAfter(m_installedSequence), roots = m_roots] {
            return Prepared::make(LibrarySnapshot::fromItems(applyEdits(items, edits)), roots);
        },
        [this, installation, through](Prepared prepared) {
            m_editBuildRunning = false;
            // A scan's result installed meanwhile already shows these edits
            // or has them waiting; this build's base is gone.
            if (installation == m_installation) {
                apply(prepared, through);
                pruneEdits();
            }
            releaseInBackground(this, std::move(prepared));
            buildEdits();
        });
}

void LibraryStore::pruneEdits()
{
    const quint64 needed = m_isScanning ? std::min(m_installedSequence, m_scanStartSequence)
                                        : m_installedSequence;
    m_edits.removeIf([needed](const LibraryEdit &edit) { return edit.sequence <= needed; });
}

QList<LibraryEdit> LibraryStore::editsAfter(quint64 sequence) const
{
    QList<LibraryEdit> edits;
    for (const LibraryEdit &edit : m_edits) {
        if (edit.sequence > sequence)
            edits.append(edit);
    }
    return edits;
}

std::optional<FileItem> LibraryStore::currentItem(const QString &path) const
{
    // The installed snapshot with the edits that are still being built into
    // it, so that a second change right after a first starts from the first.
    std::optional<FileItem> current = item(path);
    for (const LibraryEdit &edit : m_edits) {
        if (!current || edit.sequence <= m_installedSequence)
            continue;
        if (edit.trashed.contains(path))
            current.reset();
        else if (const auto tags = edit.tags.constFind(path); tags != edit.tags.cend())
            current = withTags(*current, tags.value());
    }
    return current;
}
