#include "Vantrello/platform/Trash.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// GIO reads HOME once per process; ctest runs every test case in a process
// of its own, so each sees its own temporary home.

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// By the bytes of the path, which may not be UTF-8.
QByteArray readAll(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    QFile file;
    const QByteArray bytes = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? file.readAll() : "";
    return bytes;
}

// Puts back everything in the Trash folder `trash` as a file manager does:
// each record's Path= (percent-decoded; relative to `top` for a volume's own
// Trash) names where its file goes. Returns the paths restored.
QList<QByteArray> restoreAll(const QString &trash, const QByteArray &top = {})
{
    QList<QByteArray> restored;
    const QDir info(trash + QStringLiteral("/info"));
    for (const QString &record : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        QFile file(info.filePath(record));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        EXPECT_EQ(lines.value(0), QByteArray("[Trash Info]"));
        QByteArray path;
        for (const QByteArray &line : lines) {
            if (line.startsWith("Path="))
                path = QByteArray::fromPercentEncoding(line.mid(5));
        }
        EXPECT_FALSE(path.isEmpty()) << record.toStdString();
        if (!path.startsWith('/'))
            path = top + '/' + path;
        const QByteArray stored = encoded(trash + QStringLiteral("/files/") + record.chopped(10));
        EXPECT_EQ(::rename(stored.constData(), path.constData()), 0) << path.constData();
        file.remove();
        restored.append(path);
    }
    return restored;
}

bool createRaw(const QByteArray &path, const QByteArray &bytes, mode_t mode = 0600)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

// Runs `program` with `arguments` as the unprivileged user when this runs
// as root; returns its standard output.
QString runAsNobody(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    process.setProcessEnvironment(environment);
    if (::geteuid() == 0) {
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"),
                                                             QStringLiteral("--regid=65534"),
                                                             QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                             program}
                                                     + arguments);
    } else {
        process.start(program, arguments);
    }
    // A bound against a move that never ends, not a measure of speed.
    EXPECT_TRUE(process.waitForFinished(60'000));
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

TEST(TrashTest, EveryNameComesBackToWhereItWasFromItsRecord)
{
    TempHome home;
    const struct
    {
        const char *relative;
        QByteArray bytes;
    } files[] = {
        {"Downloads/a%41.bin", "percent"},
        {"Downloads/line\nbreak.txt", "line feed"},
        {"Downloads/ spaces  inside .txt", "spaces"},
        {"Documents/A/report.pdf", "first report"},
        {"Documents/B/report.pdf", "second report"},
        {"Documents/Grüße 日本.txt", "not ascii"},
        {"Documents/with#hash?and&amp.txt", "punctuation"},
    };
    QList<QByteArray> paths;
    for (const auto &file : files) {
        const QString path = home.createFile(QString::fromUtf8(file.relative), file.bytes);
        paths.append(encoded(path));
        const TrashResult result = moveFileToTrash(path);
        EXPECT_TRUE(result.moved()) << file.relative << ": " << result.error.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << file.relative;
    }
    // A folder keeps names that are not UTF-8 (which no path in the program
    // can spell) and goes with them.
    const QString folder = home.mkdir(QStringLiteral("Documents/Old project"));
    const QByteArray raw = encoded(folder) + "/caf\xe9.txt";
    ASSERT_TRUE(createRaw(raw, "latin-1 name"));
    ASSERT_TRUE(moveFileToTrash(folder).moved());

    QList<QByteArray> restored = restoreAll(home.filePath(QStringLiteral(".local/share/Trash")));
    std::sort(restored.begin(), restored.end());
    QList<QByteArray> expected = paths;
    expected.append(encoded(folder));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(restored, expected);
    for (qsizetype i = 0; i < qsizetype(std::size(files)); ++i)
        EXPECT_EQ(readAll(paths[i]), files[i].bytes) << files[i].relative;
    EXPECT_EQ(readAll(raw), QByteArray("latin-1 name"));
}

TEST(TrashTest, WhatCannotGoStaysAndSaysWhyAtOnce)
{
    TempHome home;
    const QString longName = home.createFile(QStringLiteral("Downloads/") + QString(255, u'n'), "long");
    const QString missing = home.filePath(QStringLiteral("Downloads/never there"));
    const struct
    {
        const char *name;
        QString path;
        const char *error;
    } cases[] = {
        {"a name with no room for its record", longName, "Its name is too long for the Trash."},
        {"a file that is gone", missing, "It no longer exists."},
        {"no path", QString(), "It no longer exists."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(moveFileToTrash(c.path).error, QString::fromUtf8(c.error));
    }
    EXPECT_TRUE(QFile::exists(longName));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral(".local/share/Trash/files"))).isEmpty());
}

TEST(TrashTest, ATrashThatCannotBeWrittenFailsAtOnce)
{
    // Folder permissions bind only a user who is not root.
    TempHome home;
    const QString file = home.createFile(QStringLiteral("Downloads/setup.dmg"), "installer");
    const QString info = home.mkdir(QStringLiteral(".local/share/Trash/info"));
    home.mkdir(QStringLiteral(".local/share/Trash/files"));
    const QString tool = home.filePath(QStringLiteral("trash_probe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRELLO_TOOL_TRASH_PROBE), tool));
    ::chmod(encoded(tool).constData(), 0755);
    if (::geteuid() == 0) {
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), home.path()});
    }
    ASSERT_EQ(::chmod(encoded(info).constData(), 0500), 0);

    const QString output = runAsNobody(tool, {file}, home.path());
    EXPECT_EQ(output, QStringLiteral("stayed: The Trash can't be written to.\n"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral(".local/share/Trash/files"))).isEmpty());
    ::chmod(encoded(info).constData(), 0700);
}

// The shared-memory volume is the one other volume every machine has. The
// folders made there are removed whatever the outcome.
class SharedVolume
{
public:
    SharedVolume()
        : m_trash("/dev/shm/.Trash-" + QByteArray::number(::geteuid()))
        , m_folder("/dev/shm/vantrello-trash-test-" + QByteArray::number(::getpid()))
    {
        ::mkdir(m_folder.constData(), 0700);
    }
    ~SharedVolume()
    {
        clearTrash();
        QDir(QFile::decodeName(m_folder)).removeRecursively();
    }

    void clearTrash()
    {
        QFileInfo trash(QFile::decodeName(m_trash));
        if (trash.isSymLink() || trash.isFile())
            QFile::remove(trash.filePath());
        else
            QDir(trash.filePath()).removeRecursively();
    }

    const QByteArray &trash() const { return m_trash; }
    QByteArray file(const char *name) const { return m_folder + '/' + name; }

private:
    QByteArray m_trash;
    QByteArray m_folder;
};

TEST(TrashTest, AVolumeTrashMadeBySomeoneElseIsNeverUsed)
{
    TempHome home;
    SharedVolume volume;
    ASSERT_FALSE(QFileInfo::exists(QFile::decodeName(volume.trash())))
        << volume.trash().constData() << " is left from elsewhere";
    const QByteArray secret = volume.file("secret.txt");
    ASSERT_TRUE(createRaw(secret, "private words"));
    const QByteArray elsewhere = volume.file("elsewhere");
    ::mkdir(elsewhere.constData(), 0700);

    const auto byNobody = [&](mode_t mode) {
        // Made by another user, as that user would on a shared volume.
        QProcess::execute(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("mkdir"), QStringLiteral("-m"),
                           QString::number(mode, 8), QFile::decodeName(volume.trash())});
    };
    const struct
    {
        const char *name;
        std::function<void()> make;
        bool usable;
    } cases[] = {
        {"absent", [] {}, true},
        {"the user's own, closed to others", [&] { ::mkdir(volume.trash().constData(), 0700); }, true},
        {"the user's own, open to others",
         [&] {
             ::mkdir(volume.trash().constData(), 0700);
             ::chmod(volume.trash().constData(), 0777);
         },
         false},
        {"a link to a folder of the user's", [&] { ::symlink(elsewhere.constData(), volume.trash().constData()); },
         false},
        {"another user's, open to all", [&] { byNobody(0777); }, false},
        {"another user's, closed", [&] { byNobody(0700); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        volume.clearTrash();
        c.make();
        const QString problem = volumeTrashProblem(QStringLiteral("/dev/shm"));
        EXPECT_EQ(problem.isEmpty(), c.usable) << problem.toStdString();

        const TrashResult result = moveFileToTrash(QFile::decodeName(secret));
        if (!c.usable) {
            EXPECT_EQ(result.error, QStringLiteral("The Trash folder on its volume isn't safe to use."));
        }
        // GIO keeps no Trash on system volumes such as this one, so a file
        // here always stays, and says so.
        EXPECT_FALSE(result.moved());
        EXPECT_EQ(readAll(secret), QByteArray("private words"));
        struct stat st;
        ASSERT_EQ(::lstat(secret.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u) << "the file stays unreadable to others";
        EXPECT_TRUE(QDir(QFile::decodeName(elsewhere)).isEmpty());
    }
}

} // namespace
