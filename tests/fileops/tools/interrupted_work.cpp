// Carries out one file operation for a test that kills it part way:
//   interrupted_work sort <from> <to>     moves every file of <from> into <to>
//   interrupted_work undo <from> <to>     undoes such a sort of <from> into <to>
//   interrupted_work convert <folder>     converts every image of <folder> to JPEG
// Prints "ready" once it is about to touch the first file.

#include "Vantrello/fileops/QuickActions.h"
#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/platform/FileMoves.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

QStringList filesOf(const QString &folder)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("sort")) {
        const QStringList files = filesOf(args[1]);
        ready();
        for (const QString &path : files)
            moveWithoutReplacing(path, args[2] + QLatin1Char('/') + QFileInfo(path).fileName());
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("undo")) {
        QList<RenameRecord> records;
        for (const QString &path : filesOf(args[2]))
            records.append(recordMove(args[1] + QLatin1Char('/') + QFileInfo(path).fileName(), path));
        ready();
        undoMoves(records, {});
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("convert")) {
        const QStringList files = filesOf(args[1]);
        ready();
        return QuickActions::convert(files, false).error ? 1 : 0;
    }
    std::fputs("usage: interrupted_work sort|undo <from> <to> | convert <folder>\n", stderr);
    return 2;
}
