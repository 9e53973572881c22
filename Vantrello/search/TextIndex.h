#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/StagedTextMaps.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextCacheWriter.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class Defaults;

// The text read from the library's files on this machine, and the labels of
// images, kept so that search, smart collections, answers, name suggestions
// and copy-text need not read the files again.
//
// After every scan the library store hands all its files to update(): the
// index reads, in one background job, the files that TextExtractor can read
// and whose stored result is missing or stale (screenshots first, then newest
// first) and takes the results in on the main thread in batches of 10.
// Everything read is kept in "text-cache.json", so after a restart only new
// and changed files are read.
//
// The cache file is written off the main thread, one write at a time, and
// only with what changed: entries taken in, one-off reads and moves are
// appended to it (TextCacheWriter) once changes have been quiet for a moment,
// and at the latest a few seconds after the first of them, so a crash loses
// at most those seconds of reading and a burst of moves costs one write. It
// is written whole only when its dead part outgrows its live part, when it
// is in an earlier form or was torn, or when an append could not be made.
//
// Only files inside the library's roots are read (setLibraryRootsSource),
// but for a file the user named (textOfNamedFile), and never through a
// symbolic link at their path.
//
// The index does not call the library store: the store connects
// batchApplied() to its rebuild of the smart collections, and tells the index
// where its current files come from (setLibraryItemsSource) for clearCache()
// and for switching reading back on.
//
// Main thread only; every signal is emitted there. Not meant to be destroyed
// while the program runs, but destroying it is safe: a running job stops and
// nothing more is written (quitting calls shutDown first).
class ReaderPool;

class TextIndex : public QObject
{
    Q_OBJECT

public:
    // Reads "ocrEnabled" (absent or not a boolean = on) from `defaults` and
    // starts loading the cache file (either form; a torn last line is left
    // out) off the main thread: its texts are decoded and folded there, and
    // arrive with textsChanged and labelsChanged (isLoading() is true until
    // then). A cache file that cannot be read or decoded is set aside
    // (DataFiles keepAside) and the index starts empty.
    // Files are read in the reader processes of `readers`, which must
    // outlive the index.
    TextIndex(Defaults &defaults, const QString &cacheFilePath, ReaderPool &readers, QObject *parent = nullptr);
    ~TextIndex() override;

    // Path -> text; only non-empty texts, each folded for search as it was
    // read.
    const IndexedTexts &texts() const { return m_maps.current().texts; }
    // Path -> labels; only non-empty lists.
    const QHash<QString, QStringList> &labels() const { return m_maps.current().labels; }
    // Everything read, empty results included: the content of the cache file.
    const TextCache &cache() const { return m_maps.current().cache; }
    // The three may lag a moment behind what was taken in while background
    // work held copies of them (StagedTextMaps); textsChanged and
    // labelsChanged tell when it is in.

    // The cache file is being read. Meanwhile the maps hold only what was
    // taken in since, an update() waits for the file (so that nothing it
    // holds is read again), and nothing is written.
    bool isLoading() const { return m_loading; }

    // Starts a run over the stale readable files of `items` (all files of the
    // library), cancelling the run under way. Does nothing while reading is
    // off. Returns at once: the files are chosen on a worker; then total,
    // processed and isRunning are set and reading starts (isChoosingWork
    // is true until then, also while the choice waits for the cache file).
    void update(const QList<FileItem> &items);
    bool isChoosingWork() const { return m_choosing; }

    // The file's text: from texts() at once (done is called before this
    // returns), else read now in the background (accurate, no kind test,
    // also while reading is off, within the byte limits and the roots that
    // every read keeps to); the entry is then kept (written with the next
    // write) and `done` is called on the main thread, unless `context` has
    // gone away meanwhile.
    void text(const FileItem &item, QObject *context, std::function<void(const QString &)> done);
    // The same for a file the user named (a "copytext" link, the file
    // manager's "Copy Text with Vantrello"): read wherever it lies, since the
    // roots limit only what the program reads on its own; every other limit
    // holds (regular files only, never through a symbolic link at its path,
    // the byte limits). What is read is not kept: the text of a file outside
    // the library has no place in the cache.
    void textOfNamedFile(const FileItem &item, QObject *context, std::function<void(const QString &)> done);

    // A file the program moved or renamed: its entry, text and labels follow
    // it (where present). Constant time; the cache file gets the move with
    // the next write, and observers of texts() and labels() are told once
    // per turn of the event loop however many moves it made.
    void move(const QString &fromPath, const QString &toPath);
    // The same for many files, in order.
    void move(const QList<std::pair<QString, QString>> &moves);

    // Forgets everything read, deletes the cache file and starts a run over
    // the library's current files.
    void clearCache();

    bool enabled() const { return m_enabled; }
    // Every assignment writes "ocrEnabled"; true starts a run over what is
    // stale, false stops the run under way.
    void setEnabled(bool enabled);

    bool isRunning() const { return m_isRunning; }
    int processed() const { return m_processed; }
    int total() const { return m_total; }
    // processed / total; 1 when total is 0.
    double progress() const;

    // Where clearCache() and setEnabled(true) take the library's current files
    // from (the store's snapshot). Until set: the files of the last update().
    void setLibraryItemsSource(std::function<QList<FileItem>()> source);

    // How many files a run reads at once (each reading thread has its own
    // recognition engine); at least 1. Default: the number of processor
    // threads. Takes effect with the next run.
    void setMaxParallelReads(int count);
    int maxParallelReads() const { return m_maxParallelReads; }

    // Holds reading back while other heavy work runs that the user started
    // and watches (a duplicate scan): reads under way finish, no new read
    // starts until it is let go, so the two do not share the processors
    // with the window. Nothing is lost or skipped.
    void setHeldBack(bool heldBack);

    QString cacheFilePath() const { return m_writer.filePath(); }

    // Writes what changed now and waits until the cache file holds it, or
    // until `deadline`; true when it does.
    bool writeCache(QDeadlineTimer deadline);
    // For quitting: stops the run under way without waiting for the files
    // being read, then writeCache(deadline). Reading starts again only with
    // the next update().
    bool shutDown(QDeadlineTimer deadline);

    // How long changes must be quiet before they are written, how long after
    // the first unwritten change they are written at the latest, and how
    // long after a write the full disk refused it is tried again. Defaults
    // 1 s, 5 s and 30 s.
    void setWriteDelays(std::chrono::milliseconds quiet, std::chrono::milliseconds latest,
                        std::chrono::milliseconds retry = std::chrono::seconds(30));

    // Where the roots come from inside which files are read (the store's
    // roots, resolved at the start of every run and one-off read). Until
    // set, files are read wherever they are (an index used on its own).
    void setLibraryRootsSource(std::function<QStringList()> source);
    // How a file is read; by default with TextExtractor inside the roots, in
    // the reader processes of the index's pool.
    // For benchmarks and tests that stand in for the files.
    void setReader(TextReader reader);

Q_SIGNALS:
    void textsChanged();
    void labelsChanged();
    void enabledChanged();
    void isRunningChanged();
    void processedChanged();
    void totalChanged();
    // After a run's batches were taken in (every 100 entries and at the end
    // of a run), and once the cache file's entries are in: texts() and
    // labels() are worth classifying again.
    void batchApplied();
    // The cache file was written (appended to or replaced).
    void cacheWritten();
    // A write of the cache file failed for lack of space (a full disk or
    // quota). Told once until a write lands again; what was not written is
    // kept and tried again with the next change and after the retry delay.
    void diskFull();

private:
    void load();
    void takeLoaded(TextMaps maps, bool rewriteWanted);
    void apply(const QList<std::pair<QString, TextCacheEntry>> &batch, quint64 generation, bool final);
    void startRun(QList<FileItem> work, quint64 generation);
    // Entries read (stored records), into the maps and the cache file; true
    // when the maps took them at once (else they land a moment later).
    bool store(const QList<TextCacheRecord> &records);
    void tellTakenIn();
    void record(TextCacheRecord record);
    void writeSoon();
    void write();
    void takeOutcome(const TextCacheWriter::Outcome &outcome);
    void tellMovesSoon();
    TextReader reader() const;
    enum class Keep { entry, nothing };
    void readOnce(const FileItem &item, TextReader reader, Keep keep, QObject *context,
                  std::function<void(const QString &)> done);
    void stopJob();
    QList<FileItem> libraryItems() const;
    void setRunning(bool running);
    void setProcessed(int processed);
    void setTotal(int total);

    Defaults &m_defaults;
    TextCacheWriter m_writer;
    QList<TextCacheRecord> m_unwritten; // changes since the last write, in order
    bool m_changed = false;             // the file lacks changes
    bool m_rewriteWanted = false;       // the next write replaces the file
    QTimer m_quietTimer;
    QTimer m_latestTimer;
    QTimer m_retryTimer;
    bool m_diskFullTold = false;
    bool m_movesToTell = false;
    StagedTextMaps m_maps;
    int m_processed = 0;
    int m_total = 0;
    bool m_isRunning = false;
    bool m_enabled = true;
    bool m_heldBack = false;
    bool m_choosing = false;
    bool m_loading = false;
    bool m_updateAfterLoading = false;
    QPointer<QObject> m_loadWatcher; // while loading
    quint64 m_load = 0;                       // counts loads and clearings; only the last load lands
    QList<TextCacheRecord> m_takenWhileLoading; // in order, for the maps the file gives
    bool m_toTell = false;    // batchApplied is due once the maps hold the batches taken in
    bool m_finishing = false; // and the run ends then
    quint64 m_choice = 0; // counts choices of work and stops; only the last choice starts a run
    QPointer<TextReadingJob> m_job;
    quint64 m_generation = 0;
    int m_unsaved = 0; // entries taken in since the last batchApplied
    int m_maxParallelReads;
    std::function<QList<FileItem>()> m_itemsSource;
    std::function<QStringList()> m_rootsSource;
    ReaderPool &m_readers;
    TextReader m_reader;
    QList<FileItem> m_lastItems;
};
