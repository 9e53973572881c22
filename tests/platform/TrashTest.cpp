#include "Vantrello/platform/Trash.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// GIO reads HOME once per process; ctest runs every test case in a process
// of its own, so each sees its own temporary home. Tests that look into the
// home's Trash afterwards move files in a child process (trash_probe), so
// that they also hold when every case runs in one process.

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

// Runs `program` with `arguments` in `home`, as the unprivileged user when
// `asNobody` and this runs as root; returns its standard output.
QString runIn(const QString &home, const QString &program, const QStringList &arguments, bool asNobody)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    process.setProcessEnvironment(environment);
    if (asNobody && ::geteuid() == 0) {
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

QString runAsNobody(const QString &program, const QStringList &arguments, const QString &home)
{
    return runIn(home, program, arguments, true);
}

// The outcome of moving each path to the Trash, in a process with `home`.
QStringList trashInProcess(const QString &home, const QStringList &paths)
{
    QStringList lines = runIn(home, QStringLiteral(VANTRELLO_TOOL_TRASH_PROBE), paths, false).split(u'\n');
    lines.removeLast();
    return lines;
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

// Names the size a record leaves no room for: each either stays, saying
// why, or goes with a record that brings it back.
TEST(TrashTest, LongNamesAreRefusedOrRestorable)
{
    TempHome home;
    const QString trash = home.filePath(QStringLiteral(".local/share/Trash"));
    QStringList paths;
    for (int length = 236; length <= 255; ++length) {
        // With an extension, where a numbered name puts its number.
        paths.append(home.createFile(QStringLiteral("Downloads/") + QString(length - 4, u'n') + QStringLiteral(".txt"),
                                     "words"));
    }
    const QStringList outcomes = trashInProcess(home.path(), paths);
    ASSERT_EQ(outcomes.size(), paths.size()) << outcomes.join(u'|').toStdString();
    QList<QByteArray> moved;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const int length = 236 + int(i);
        SCOPED_TRACE(length);
        // GIO writes a record through a name 7 bytes longer than
        // "<name>.trashinfo".
        if (length + 10 + 7 <= 255) {
            EXPECT_EQ(outcomes[i], QStringLiteral("moved"));
            moved.append(encoded(paths[i]));
            EXPECT_FALSE(QFile::exists(paths[i]));
        } else {
            EXPECT_EQ(outcomes[i], QStringLiteral("stayed: Its name is too long for the Trash."));
            EXPECT_EQ(readAll(encoded(paths[i])), QByteArray("words"));
        }
    }
    // restoreAll fails on a record without a Path=.
    QList<QByteArray> restored = restoreAll(trash);
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, moved);
    EXPECT_TRUE(QDir(trash + QStringLiteral("/files")).isEmpty());
}

// A name that fits, numbered by GIO because the Trash holds one of the same
// name, may no longer leave room for its record: GIO reports success with an
// empty record, and the file must come back.
TEST(TrashTest, AFileWhoseRecordCameOutEmptyComesBack)
{
    TempHome home;
    const QString trash = home.filePath(QStringLiteral(".local/share/Trash"));
    const QString name = QString(233, u'r') + QStringLiteral(".pdf");
    const QString first = home.createFile(QStringLiteral("Documents/A/") + name, "first");
    const QString second = home.createFile(QStringLiteral("Documents/B/") + name, "second");

    EXPECT_EQ(trashInProcess(home.path(), {first, second}),
              (QStringList{"moved", "stayed: Its name is too long for the Trash."}));
    EXPECT_EQ(readAll(encoded(second)), QByteArray("second"));
    EXPECT_EQ(QDir(trash + QStringLiteral("/info")).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "the empty record is gone";
    EXPECT_EQ(restoreAll(trash), QList<QByteArray>{encoded(first)});
    EXPECT_EQ(readAll(encoded(first)), QByteArray("first"));
}

TEST(TrashTest, AFailedMoveNamesWhatRefusedIt)
{
    TempHome home;
    const QString tool = home.filePath(QStringLiteral("trash_probe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRELLO_TOOL_TRASH_PROBE), tool));
    ::chmod(encoded(tool).constData(), 0755);
    const QString locked = home.createFile(QStringLiteral("Downloads/locked/report.pdf"), "locked");
    const QString shared = home.mkdir(QStringLiteral("Downloads/shared"));
    if (::geteuid() == 0)
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), home.path()});
    // The user's own folder without write permission; a sticky folder open
    // to all where the file is someone else's (root's, as root sets it up).
    ASSERT_EQ(::chmod(encoded(home.filePath(QStringLiteral("Downloads/locked"))).constData(), 0555), 0);
    const QString othersFile = home.createFile(QStringLiteral("Downloads/shared/theirs.txt"), "theirs");
    ::chown(encoded(shared).constData(), 0, 0);
    ASSERT_EQ(::chmod(encoded(shared).constData(), 01777), 0);
    const struct
    {
        const char *name;
        QString path;
        bool needsRoot;
    } cases[] = {
        {"a folder without write permission", locked, false},
        {"someone else's file in a sticky folder", othersFile, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "skipped (needs root to set up): " << c.name << '\n';
            continue;
        }
        EXPECT_EQ(runAsNobody(tool, {c.path}, home.path()), QStringLiteral("stayed: Its folder can't be changed.\n"));
        EXPECT_TRUE(QFile::exists(c.path));
    }
    ::chmod(encoded(home.filePath(QStringLiteral("Downloads/locked"))).constData(), 0755);

    // The home Trash's "files" folder made a link: the file would land
    // wherever it points.
    const QString elsewhere = home.mkdir(QStringLiteral("elsewhere"));
    home.mkdir(QStringLiteral(".local/share/Trash"));
    ASSERT_EQ(::symlink(encoded(elsewhere).constData(),
                        encoded(home.filePath(QStringLiteral(".local/share/Trash/files"))).constData()),
              0);
    const QString note = home.createFile(QStringLiteral("Documents/note.txt"), "note");
    EXPECT_EQ(trashInProcess(home.path(), {note}), QStringList{"stayed: The Trash folder isn't safe to use."});
    EXPECT_TRUE(QFile::exists(note));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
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
        {"the user's own, its files folder a link",
         [&] {
             ::mkdir(volume.trash().constData(), 0700);
             ::symlink(elsewhere.constData(), (volume.trash() + "/files").constData());
         },
         false},
        {"the user's own, its info folder a link",
         [&] {
             ::mkdir(volume.trash().constData(), 0700);
             ::symlink(elsewhere.constData(), (volume.trash() + "/info").constData());
         },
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
