#include "SyntheticHome.h"

#include <QDir>
#include <QFile>

#include <cstdio>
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

void writeFile(const QByteArray &path, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // A few real bytes so most files occupy a block, the rest sparse.
    const char head[64] = "synthetic";
    if (::write(fd, head, size < 64 ? size_t(size) : sizeof head) < 0) {
        ::close(fd);
        return;
    }
    if (size > 64 && ::ftruncate(fd, size) != 0) {
        ::close(fd);
        return;
    }
    ::close(fd);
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

QStringList generateSyntheticHome(const QString &home, int fileCount, unsigned seed)
{
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    QDir().mkpath(home);
    for (const char *root : kRoots)
        QDir(home).mkpath(QLatin1String(root));

    int made = 0;
    int folderSerial = 0;
    QByteArray folder;
    int filesLeftInFolder = 0;
    while (made < fileCount) {
        int pick = int(random() % 100);
        const Kind *kind = &kKinds[0].second;
        for (const auto &[share, k] : kKinds) {
            if (pick < share) {
                kind = &k;
                break;
            }
            pick -= share;
        }
        // Folders of 20 to 80 files, two or three levels deep.
        if (filesLeftInFolder == 0) {
            ++folderSerial;
            folder = QFile::encodeName(home) + '/' + kind->folder + "/set" + QByteArray::number(folderSerial % 40)
                     + "/batch" + QByteArray::number(folderSerial);
            if (chance(30))
                folder += "/sub" + QByteArray::number(folderSerial % 7);
            QDir().mkpath(QFile::decodeName(folder));
            filesLeftInFolder = 20 + int(random() % 61);
        }
        --filesLeftInFolder;
        const QByteArray ext = kind->extensions[random() % 4];
        const QByteArray path = folder + '/' + kind->prefix + QByteArray::number(made) + '.' + ext;
        const qint64 size = qint64(kind->typicalSize * (0.1 + double(random() % 1000) / 500.0));
        writeFile(path, size);
        if (qstrcmp(kind->folder, "Downloads") == 0 && chance(70)) {
            const QByteArray origin = QByteArray(kOrigins[random() % 5]) + QByteArray::number(made);
            ::setxattr(path.constData(), "user.xdg.origin.url", origin.constData(), size_t(origin.size()), 0);
        }
        ++made;

        if (made % 97 == 0 && made < fileCount) { // hidden files and folders
            writeFile(folder + "/.DS_Store", 6148);
            QDir().mkpath(QFile::decodeName(folder + "/.git/objects"));
            writeFile(folder + "/.git/objects/pack", 4000);
            made += 2;
        }
        if (made % 499 == 0 && made < fileCount) { // a tool folder full of small files
            const QByteArray tools = folder + "/node_modules/lib" + QByteArray::number(made);
            QDir().mkpath(QFile::decodeName(tools));
            for (int i = 0; i < 40 && made < fileCount; ++i, ++made)
                writeFile(tools + "/module" + QByteArray::number(i) + ".js", 3000);
        }
        if (made % 1999 == 0 && made < fileCount) { // an application bundle
            const QByteArray app = QFile::encodeName(home) + "/Applications/App" + QByteArray::number(made) + ".app";
            QDir().mkpath(QFile::decodeName(app + "/Contents/MacOS"));
            QDir().mkpath(QFile::decodeName(app + "/Contents/Resources"));
            writeFile(app + "/Contents/MacOS/app", 5'000'000);
            for (int i = 0; i < 20 && made < fileCount; ++i, ++made)
                writeFile(app + "/Contents/Resources/res" + QByteArray::number(i) + ".png", 40'000);
        }
    }
    return syntheticHomeRoots(home);
}

QStringList ensureSyntheticHome(const QString &home, int fileCount)
{
    const QString marker = home + "/.generated";
    if (!QFile::exists(marker)) {
        std::printf("generating %d files in %s ...\n", fileCount, qPrintable(home));
        QDir(home).removeRecursively();
        generateSyntheticHome(home, fileCount);
        QFile(marker).open(QIODevice::WriteOnly);
    }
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
