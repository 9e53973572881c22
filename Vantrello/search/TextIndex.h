#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextCacheWriter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class Defaults;
class TextReadingJob;

// The text read from the library's files on this machine, and the labels of
// images, kept so that search, smart collections, answers, name suggestions
// and copy-text need not read the files again.
//
// After every scan the library store hands all its files to update(): the
// index reads, in one background job, the files that TextExtractor can read
// and whose stored result is missing or stale (screenshots first, then newest
// first) and takes the results in on the main thread in batches of 10.
// Everything read is kept in "text-cache.json" (saved every 100 new entries
// and at the end of a run), so after a restart only new and changed files are
// read.
//
// The index does not call the library store: the store connects
// batchApplied() to its rebuild of the smart collections, and tells the index
// where its current files come from (setLibraryItemsSource) for clearCache()
// and for switching reading back on.
//
// Main thread only; every signal is emitted there. Not meant to be destroyed
// while the program runs, but destroying it is safe: a running job stops and
// nothing more is saved.
class TextIndex : public QObject
{
    Q_OBJECT

public:
    // Reads "ocrEnabled" (absent or not a boolean = on) from `defaults` and
    // loads the cache file at once. A cache file that cannot be read or
    // decoded is set aside (DataFiles keepAside) and the index starts empty.
    TextIndex(Defaults &defaults, const QString &cacheFilePath, QObject *parent = nullptr);
    // Defaults::shared() and dataFolderPath() + "/text-cache.json".
    explicit TextIndex(QObject *parent = nullptr);
    ~TextIndex() override;

    // Path -> text; only non-empty texts.
    const QHash<QString, QString> &texts() const { return m_texts; }
    // Path -> labels; only non-empty lists.
    const QHash<QString, QStringList> &labels() const { return m_labels; }
    // Everything read, empty results included: the content of the cache file.
    const TextCache &cache() const { return m_cache; }

    // Starts a run over the stale readable files of `items` (all files of the
    // library), cancelling the run under way. Does nothing while reading is
    // off. Returns at once.
    void update(const QList<FileItem> &items);

    // The file's text: from texts() at once (done is called before this
    // returns), else read now in the background (accurate, no kind or size
    // test, also while reading is off); the entry is then kept (saved with the
    // next save) and `done` is called on the main thread, unless `context` has
    // gone away meanwhile.
    void text(const FileItem &item, QObject *context, std::function<void(const QString &)> done);

    // A file the program moved or renamed: its entry, text and labels follow
    // it (where present), then the cache is saved.
    void move(const QString &fromPath, const QString &toPath);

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

    QString cacheFilePath() const { return m_writer.filePath(); }

Q_SIGNALS:
    void textsChanged();
    void labelsChanged();
    void enabledChanged();
    void isRunningChanged();
    void processedChanged();
    void totalChanged();
    // After a run's batch was taken in and saved (every 100 entries and at
    // the end of a run): texts() and labels() are worth classifying again.
    void batchApplied();

private:
    void load();
    void warmSearchCache();
    void apply(const QList<std::pair<QString, TextCacheEntry>> &batch, quint64 generation, bool final);
    void store(const QString &path, const TextCacheEntry &entry);
    void save();
    void stopJob();
    QList<FileItem> libraryItems() const;
    void setRunning(bool running);
    void setProcessed(int processed);
    void setTotal(int total);

    Defaults &m_defaults;
    TextCacheWriter m_writer;
    QHash<QString, QString> m_texts;
    QHash<QString, QStringList> m_labels;
    TextCache m_cache;
    int m_processed = 0;
    int m_total = 0;
    bool m_isRunning = false;
    bool m_enabled = true;
    QPointer<TextReadingJob> m_job;
    quint64 m_generation = 0;
    int m_unsaved = 0;
    int m_maxParallelReads;
    std::function<QList<FileItem>()> m_itemsSource;
    QList<FileItem> m_lastItems;
};
