#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/OperationJournal.h"
#include "support/TempHome.h"
#include "support/TestDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

// A child process is killed (SIGKILL) at random points of a move across file
// systems, an undo of one, and a quick action; the settle of the next start
// then runs, and every file must be whole at exactly one visible place, with
// no hidden file of ours left anywhere. Sorts and batch renames, and their
// undo, are killed likewise: their stored undo record must then name exactly
// the files at their sorted or renamed place.

namespace {

using Hashes = std::map<QString, QByteArray>; // file name -> SHA-256 of its bytes

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}


// A folder on another file system than the temporary home: /dev/shm, else a
// tmpfs mounted for the test where that is permitted.
class OtherVolume
{
public:
    explicit OtherVolume(const QString &home)
    {
        const quint64 homeDevice = identityOf(home)->device;
        m_shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vantrello-kill-XXXXXX"));
        if (m_shm->isValid() && identityOf(m_shm->path())->device != homeDevice) {
            m_path = m_shm->path();
            return;
        }
        m_shm.reset();
        m_mountPoint = std::make_unique<QTemporaryDir>();
        if (::geteuid() == 0 && m_mountPoint->isValid()
            && ::mount("vantrello-test", QFile::encodeName(m_mountPoint->path()).constData(), "tmpfs", 0,
                       "size=256m,mode=0700")
                == 0) {
            m_mounted = true;
            m_path = m_mountPoint->path();
        }
    }
    ~OtherVolume()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint->path()).constData(), MNT_DETACH);
    }

    // Empty when there is none.
    const QString &path() const { return m_path; }

private:
    std::unique_ptr<QTemporaryDir> m_shm;
    std::unique_ptr<QTemporaryDir> m_mountPoint;
    bool m_mounted = false;
    QString m_path;
};

struct Figures
{
    int runs = 0;
    int killed = 0;
    int leftovers = 0;  // hidden files of ours, journal records, unexpected names
    int duplicates = 0; // a file whole at two places
    int lost = 0;       // a file at no place, or not whole
    int reported = 0;   // moves the settle reported as left in two places
};

// Starts the tool, waits until it is about to touch the first file, and
// kills it after `delay` (or lets it finish when that is long enough).
bool runAndKill(const QStringList &arguments, std::chrono::microseconds delay)
{
    QProcess child;
    child.start(QStringLiteral(VANTRELLO_TOOL_INTERRUPTED_WORK), arguments);
    if (!child.waitForStarted(10000))
        return false;
    while (!child.canReadLine() && child.waitForReadyRead(10000)) {
    }
    std::this_thread::sleep_for(delay);
    const bool killed = child.state() == QProcess::Running && ::kill(pid_t(child.processId()), SIGKILL) == 0;
    child.waitForFinished(10000);
    return killed;
}

// The time the tool takes to do the whole work, measured once: kills are
// spread over it.
std::chrono::microseconds durationOf(const QStringList &arguments)
{
    QProcess child;
    child.start(QStringLiteral(VANTRELLO_TOOL_INTERRUPTED_WORK), arguments);
    child.waitForStarted(10000);
    while (!child.canReadLine() && child.waitForReadyRead(10000)) {
    }
    const auto start = std::chrono::steady_clock::now();
    child.waitForFinished(60000);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

void settleAndCount(Figures &figures)
{
    const SettleReport report = settleInterruptedOperations();
    figures.reported += int(report.unsettled.size()) / 2;
    figures.leftovers += report.waiting + int(folderEntries(operationJournalFolder()).size());
}

// Every file of `expected` whole at exactly one of the two folders, nothing
// else in them.
void countPlaces(const Hashes &expected, const QString &a, const QString &b, Figures &figures)
{
    for (const auto &[name, hash] : expected) {
        int whole = 0;
        int present = 0;
        for (const QString &folder : {a, b}) {
            const QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo::exists(path)) {
                ++present;
                whole += hashOf(path) == hash;
            }
        }
        figures.duplicates += present > 1;
        figures.lost += whole != 1 || present != 1;
    }
    for (const QString &folder : {a, b}) {
        for (const QString &name : folderEntries(folder))
            figures.leftovers += expected.count(name) == 0;
    }
}

// 30 files of a few hundred KB, every sixth of one or two MB.
Hashes makeFiles(const QString &folder, std::mt19937 &random)
{
    QDir().mkpath(folder);
    Hashes hashes;
    for (int i = 0; i < 30; ++i) {
        const int size = i % 6 == 0 ? 1'000'000 + int(random() % 1'000'000) : 100'000 + int(random() % 300'000);
        QByteArray bytes(size, Qt::Uninitialized);
        for (int j = 0; j < size; j += 4096)
            bytes[j] = char(random());
        const QString name = QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == size);
        hashes[name] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    return hashes;
}

void report(const char *what, const Figures &figures)
{
    std::cout << what << ": runs " << figures.runs << " (killed " << figures.killed << "), leftovers "
              << figures.leftovers << ", duplicates " << figures.duplicates << ", lost " << figures.lost
              << ", reported " << figures.reported << std::endl;
    EXPECT_EQ(figures.leftovers, 0);
    EXPECT_EQ(figures.duplicates, 0);
    EXPECT_EQ(figures.lost, 0);
    EXPECT_EQ(figures.reported, 0);
}

constexpr int kRounds = 8;

// A sort (direction from Downloads to the other volume) or its undo (back).
void killMovesAcrossVolumes(const char *mode)
{
    TempHome home;
    const OtherVolume other(home.path());
    if (other.path().isEmpty())
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the same device as the temporary "
                        "home, and a tmpfs cannot be mounted here (not root)";
    const bool undo = QLatin1String(mode) == QLatin1String("undo");
    Figures figures;
    std::chrono::microseconds duration{0};
    for (int round = 0; round <= kRounds; ++round) {
        std::mt19937 random(unsigned(round) * 7919u + 17u);
        const QString downloads = home.filePath(QStringLiteral("Downloads%1").arg(round));
        const QString sorted = other.path() + QStringLiteral("/Sorted%1").arg(round);
        QDir().mkpath(downloads);
        QDir().mkpath(sorted);
        const Hashes hashes = makeFiles(undo ? sorted : downloads, random);
        const QStringList arguments{QLatin1String(mode), downloads, sorted};
        if (round == 0) {
            // The whole run once, unkilled: it moves every file, and takes
            // the time the kills spread over.
            duration = durationOf(arguments);
            EXPECT_EQ(folderEntries(undo ? downloads : sorted).size(), qsizetype(hashes.size()));
        } else {
            const auto delay = std::chrono::microseconds(random() % std::max<qint64>(1, duration.count()));
            figures.killed += runAndKill(arguments, delay);
        }
        ++figures.runs;
        settleAndCount(figures);
        countPlaces(hashes, downloads, sorted, figures);
        QDir(downloads).removeRecursively();
        QDir(sorted).removeRecursively();
    }
    report(mode, figures);
    EXPECT_GT(figures.killed, kRounds / 2) << "the kills came too late to interrupt anything";
}

TEST(InterruptedOperationsTest, KilledSortAcrossVolumesLeavesEveryFileWholeInOnePlace)
{
    killMovesAcrossVolumes("sort");
}

TEST(InterruptedOperationsTest, KilledUndoAcrossVolumesLeavesEveryFileWholeInOnePlace)
{
    killMovesAcrossVolumes("undo");
}

TEST(InterruptedOperationsTest, KilledQuickActionLeavesNoHiddenOutput)
{
    TempHome home;
    Figures figures;
    std::chrono::microseconds duration{0};
    for (int round = 0; round <= kRounds; ++round) {
        std::mt19937 random(unsigned(round) * 104729u + 3u);
        const QString folder = home.filePath(QStringLiteral("Pictures%1").arg(round));
        QDir().mkpath(folder);
        Hashes originals;
        for (int i = 0; i < 5; ++i) {
            QImage image(800, 600, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(random()));
            for (int y = 0; y < image.height(); y += 3)
                image.setPixel(int(random() % 800), y, random());
            const QString name = QStringLiteral("photo%1.png").arg(i);
            ASSERT_TRUE(image.save(folder + QLatin1Char('/') + name));
            originals[name] = hashOf(folder + QLatin1Char('/') + name);
        }
        const QStringList arguments{QStringLiteral("convert"), folder};
        if (round == 0) {
            duration = durationOf(arguments);
            EXPECT_EQ(folderEntries(folder).size(), qsizetype(2 * originals.size()));
        } else {
            const auto delay = std::chrono::microseconds(random() % std::max<qint64>(1, duration.count()));
            figures.killed += runAndKill(arguments, delay);
        }
        ++figures.runs;
        settleAndCount(figures);
        // The photos untouched; each output absent or a whole image under
        // its own name.
        for (const QString &name : folderEntries(folder)) {
            const QString path = folder + QLatin1Char('/') + name;
            if (originals.count(name)) {
                figures.lost += hashOf(path) != originals[name];
                continue;
            }
            const QString base = name.chopped(4);
            const bool output = name.endsWith(QLatin1String(".jpg")) && originals.count(base + QStringLiteral(".png"));
            QImageReader reader(path);
            figures.leftovers += !output;
            figures.lost += output && reader.read().size() != QSize(800, 600);
        }
        for (const auto &[name, hash] : originals)
            figures.lost += !QFileInfo::exists(folder + QLatin1Char('/') + name);
    }
    report("convert", figures);
    EXPECT_GT(figures.killed, kRounds / 2) << "the kills came too late to interrupt anything";
}

struct RecordFigures
{
    int runs = 0;
    int killed = 0;
    int missing = 0; // files at their new place that the stored record does not name
    int stale = 0;   // records whose file is not at its new place
    int lost = 0;    // files at neither place
};

// Checks the stored record against the files at their new place.
void checkRecord(const QString &recordPath, const QStringList &atNewPlace, RecordFigures &figures)
{
    QSet<QString> named;
    for (const RenameRecord &record : loadUndoRecord(recordPath)) {
        named.insert(record.to);
        const std::optional<FileIdentity> now = identityOf(record.to);
        figures.stale += !now || !now->sameFile(record.moved);
    }
    for (const QString &path : atNewPlace)
        figures.missing += !named.contains(path);
}

// Kills (or, in the first round, times) a run of the tool: half the kills
// fall in its first 100 ms, the others anywhere in its whole run.
void runOnce(const QStringList &arguments, int round, std::mt19937 &random, std::chrono::microseconds &duration,
             RecordFigures &figures)
{
    ++figures.runs;
    if (round == 0) {
        duration = durationOf(arguments);
        return;
    }
    const qint64 span = round % 2 ? 100'000 : std::max<qint64>(1, duration.count());
    figures.killed += runAndKill(arguments, std::chrono::microseconds(random() % span));
}

// A sort (into another volume every other round where there is one) or a
// batch rename of 300 small files, killed, settled and checked; then the
// undo of what it left, killed, settled and checked again.
void killKeepingRecord(const char *mode)
{
    TempHome home;
    const OtherVolume other(home.path());
    const bool rename = QLatin1String(mode) == QLatin1String("rename");
    RecordFigures figures;
    std::chrono::microseconds workDuration{0};
    std::chrono::microseconds undoDuration{0};
    for (int round = 0; round <= kRounds; ++round) {
        std::mt19937 random(unsigned(round) * 15485863u + (rename ? 5u : 11u));
        const QString recordPath = home.filePath(QStringLiteral("undo%1.json").arg(round));
        const QString from = home.filePath(QStringLiteral("Downloads%1").arg(round));
        const QString to = rename ? from
            : round % 2 && !other.path().isEmpty() ? other.path() + QStringLiteral("/Sorted%1").arg(round)
                                                   : home.filePath(QStringLiteral("Sorted%1").arg(round));
        QDir().mkpath(from);
        QDir().mkpath(to);
        QStringList names;
        for (int i = 0; i < 300; ++i) {
            names.append(QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0')));
            QFile file(from + QLatin1Char('/') + names.last());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(int(random() % 4096), char(i)));
        }
        const QString newPrefix = rename ? to + QStringLiteral("/renamed ") : to + QLatin1Char('/');
        const auto atNewPlace = [&] {
            QStringList paths;
            for (const QString &name : names) {
                if (QFileInfo::exists(newPrefix + name))
                    paths.append(newPrefix + name);
            }
            return paths;
        };
        const auto check = [&] {
            settleInterruptedOperations();
            checkRecord(recordPath, atNewPlace(), figures);
            for (const QString &name : names)
                figures.lost += QFileInfo::exists(from + QLatin1Char('/') + name) == QFileInfo::exists(newPrefix + name);
        };
        runOnce(rename ? QStringList{QStringLiteral("renamerecord"), from, recordPath}
                       : QStringList{QStringLiteral("sortrecord"), from, to, recordPath},
                round, random, workDuration, figures);
        check();
        if (round == 0) {
            EXPECT_EQ(atNewPlace().size(), names.size());
        }
        runOnce({QStringLiteral("undorecord"), recordPath}, round, random, undoDuration, figures);
        check();
        if (round == 0) {
            EXPECT_TRUE(atNewPlace().isEmpty());
        }
        QDir(from).removeRecursively();
        QDir(to).removeRecursively();
    }
    std::cout << mode << " keeping its undo record: runs " << figures.runs << " (killed " << figures.killed
              << "), files missing from the record " << figures.missing << ", stale records " << figures.stale
              << ", lost " << figures.lost << std::endl;
    EXPECT_EQ(figures.missing, 0);
    EXPECT_EQ(figures.stale, 0);
    EXPECT_EQ(figures.lost, 0);
    EXPECT_GT(figures.killed, kRounds / 2) << "the kills came too late to interrupt anything";
}

TEST(InterruptedOperationsTest, KilledSortAndItsUndoLeaveARecordOfExactlyTheFilesSorted)
{
    killKeepingRecord("sort");
}

TEST(InterruptedOperationsTest, KilledRenameAndItsUndoLeaveARecordOfExactlyTheFilesRenamed)
{
    killKeepingRecord("rename");
}

} // namespace
