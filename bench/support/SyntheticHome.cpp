#include "SyntheticHome.h"

#include "GeneratedTree.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char *const kRoots[] = {"Desktop", "Documents", "Downloads", "Pictures", "Videos", "Music", "Applications"};

struct Kind
{
    const char *folder;
    const char *prefix;
    const char *extensions[4];
    qint64 typicalSize;
};

// Share of files per kind, in percent; adds up to 100.
const std::pair<int, Kind> kKinds[] = {
    {22, {"Pictures", "IMG_", {"jpg", "png", "heic", "jpg"}, 3'000'000}},
    {4, {"Pictures", "Screenshot 2026-0", {"png", "png", "png", "jpg"}, 800'000}},
    {3, {"Videos", "clip-", {"mp4", "mov", "mkv", "mp4"}, 300'000'000}},
    {8, {"Music", "track-", {"mp3", "m4a", "flac", "mp3"}, 7'000'000}},
    {20, {"Documents", "report-", {"pdf", "docx", "txt", "md"}, 200'000}},
    {25, {"Documents/projects", "source_", {"cpp", "py", "js", "json"}, 8'000}},
    {12, {"Downloads", "download-", {"zip", "pdf", "dmg", "png"}, 20'000'000}},
    {6, {"Desktop", "note ", {"txt", "rtf", "csv", "xlsx"}, 50'000}},
};

const char *const kOrigins[] = {
    "https://mail-attachment.googleusercontent.com/attachment/u/0/",
    "https://files.slack.com/files-pri/T0/",
    "https://github.com/owner/repo/releases/download/v1/",
    "https://www.example.org/downloads/",
    "https://dl.dropboxusercontent.com/s/abc/",
};

// Creates the file at `path` with `size` bytes. With heads, its first bytes
// are real, so that it occupies a block as a file of the user's does; the
// rest is sparse. Whether the file was made whole.
bool writeFile(const QByteArray &path, qint64 size, FileHeads heads)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char head[64] = "synthetic";
    const size_t headSize = heads == FileHeads::Written ? std::min(size_t(size), sizeof head) : 0;
    const bool written = (headSize == 0 || ::write(fd, head, headSize) == ssize_t(headSize))
                         && (size <= qint64(headSize) || ::ftruncate(fd, size) == 0);
    return ::close(fd) == 0 && written;
}

bool makeFolder(const QByteArray &path)
{
    return QDir().mkpath(QFile::decodeName(path));
}

// Decides the tree entry by entry from one random sequence and writes each
// entry as it is decided. The order of the draws is what makes the same
// seed give the same tree: a step draws only what it used to, in the same
// order.
class HomeGenerator
{
public:
    HomeGenerator(const QString &home, int fileCount, unsigned seed, FileHeads heads)
        : m_home(QFile::encodeName(home)), m_fileCount(fileCount), m_random(seed), m_heads(heads)
    {
    }

    // Whether every entry was written: a full disk leaves a tree that
    // must not pass for the generated one.
    bool run();

private:
    void check(bool written) { m_complete = m_complete && written; }
    bool chance(int percent) { return int(m_random() % 100) < percent; }
    bool hasRoom() const { return m_made < m_fileCount; }
    const Kind &pickKind();
    void enterNextFolder(const Kind &kind);
    void addFile(const Kind &kind);
    void addHiddenEntries();
    void addToolFolder();
    void addApplicationBundle();

    const QByteArray m_home;
    const int m_fileCount;
    std::mt19937 m_random;
    const FileHeads m_heads;
    int m_made = 0;
    int m_folderSerial = 0;
    QByteArray m_folder;
    int m_filesLeftInFolder = 0;
    bool m_complete = true;
};

bool HomeGenerator::run()
{
    check(makeFolder(m_home));
    for (const char *root : kRoots)
        check(makeFolder(m_home + '/' + root));
    while (hasRoom()) {
        const Kind &kind = pickKind();
        if (m_filesLeftInFolder == 0)
            enterNextFolder(kind);
        --m_filesLeftInFolder;
        addFile(kind);
        // Every so many files, the clutter a real home has beside them.
        if (m_made % 97 == 0 && hasRoom())
            addHiddenEntries();
        if (m_made % 499 == 0 && hasRoom())
            addToolFolder();
        if (m_made % 1999 == 0 && hasRoom())
            addApplicationBundle();
    }
    return m_complete;
}

// The kind of the next file, by the kinds' shares.
const Kind &HomeGenerator::pickKind()
{
    int pick = int(m_random() % 100);
    for (const auto &[share, kind] : kKinds) {
        if (pick < share)
            return kind;
        pick -= share;
    }
    return kKinds[0].second;
}

// A new folder of 20 to 80 files, two or three levels below the kind's
// folder, so that folders are of the sizes a user's are.
void HomeGenerator::enterNextFolder(const Kind &kind)
{
    ++m_folderSerial;
    m_folder = m_home + '/' + kind.folder + "/set" + QByteArray::number(m_folderSerial % 40) + "/batch"
               + QByteArray::number(m_folderSerial);
    if (chance(30))
        m_folder += "/sub" + QByteArray::number(m_folderSerial % 7);
    check(makeFolder(m_folder));
    m_filesLeftInFolder = 20 + int(m_random() % 61);
}

// One file of the kind, of a size around the kind's typical one; most
// downloads carry the address they came from, as browsers write it.
void HomeGenerator::addFile(const Kind &kind)
{
    const QByteArray ext = kind.extensions[m_random() % 4];
    const QByteArray path = m_folder + '/' + kind.prefix + QByteArray::number(m_made) + '.' + ext;
    const qint64 size = qint64(kind.typicalSize * (0.1 + double(m_random() % 1000) / 500.0));
    check(writeFile(path, size, m_heads));
    if (qstrcmp(kind.folder, "Downloads") == 0 && chance(70)) {
        const QByteArray origin = QByteArray(kOrigins[m_random() % 5]) + QByteArray::number(m_made);
        // A file system without user attributes holds the files all the same.
        check(::setxattr(path.constData(), "user.xdg.origin.url", origin.constData(), size_t(origin.size()), 0) == 0
              || errno == ENOTSUP);
    }
    ++m_made;
}

// A hidden file and a hidden folder, which the scan leaves out.
void HomeGenerator::addHiddenEntries()
{
    check(writeFile(m_folder + "/.DS_Store", 6148, m_heads));
    check(makeFolder(m_folder + "/.git/objects"));
    check(writeFile(m_folder + "/.git/objects/pack", 4000, m_heads));
    m_made += 2;
}

// A tool folder full of small files, which the scan skips.
void HomeGenerator::addToolFolder()
{
    const QByteArray tools = m_folder + "/node_modules/lib" + QByteArray::number(m_made);
    check(makeFolder(tools));
    for (int i = 0; i < 40 && hasRoom(); ++i, ++m_made)
        check(writeFile(tools + "/module" + QByteArray::number(i) + ".js", 3000, m_heads));
}

// An application bundle, which the scan counts as one file.
void HomeGenerator::addApplicationBundle()
{
    const QByteArray app = m_home + "/Applications/App" + QByteArray::number(m_made) + ".app";
    check(makeFolder(app + "/Contents/MacOS"));
    check(makeFolder(app + "/Contents/Resources"));
    check(writeFile(app + "/Contents/MacOS/app", 5'000'000, m_heads));
    for (int i = 0; i < 20 && hasRoom(); ++i, ++m_made)
        check(writeFile(app + "/Contents/Resources/res" + QByteArray::number(i) + ".png", 40'000, m_heads));
}

} // namespace

QStringList syntheticHomeRoots(const QString &home)
{
    QStringList roots;
    for (const char *root : kRoots) {
        if (QDir(home + u'/' + QLatin1String(root)).exists())
            roots.append(home + u'/' + QLatin1String(root));
    }
    return roots;
}

bool generateSyntheticHome(const QString &home, int fileCount, unsigned seed, FileHeads heads)
{
    return HomeGenerator(home, fileCount, seed, heads).run();
}

QStringList ensureSyntheticHome(const QString &home, int fileCount, FileHeads heads)
{
    if (!ensureGeneratedTree(home, home + QStringLiteral("/.generated"),
                             [&] { return generateSyntheticHome(home, fileCount, 1, heads); }))
        std::exit(1);
    return syntheticHomeRoots(home);
}

QString syntheticHomePath(const QStringList &args, int fileCount)
{
    return args.size() > 2 ? args[2] : QStringLiteral("/tmp/vantrello-bench-%1").arg(fileCount);
}

void useDataFoldersIn(const QString &folder)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + "/share"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + "/config"));
}

void useHomeFolder(const QString &home)
{
    qputenv("HOME", QFile::encodeName(home));
    useDataFoldersIn(home + QStringLiteral("/.local"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home));
}
