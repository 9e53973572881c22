// Carries out one file operation for a test that kills it part way:
//   interrupted_work sort <from> <to>     moves every file of <from> into <to>
//   interrupted_work undo <from> <to>     undoes such a sort of <from> into <to>
//   interrupted_work convert <folder>     converts every image of <folder> to JPEG
// and, as the sorter, the renamer and their undo do it, keeping the undo
// record at <record>:
//   interrupted_work sortrecord <from> <to> <record>   sorts every file of <from> into <to>
//   interrupted_work renamerecord <folder> <record>    renames every file of <folder> to "renamed " + its name
//   interrupted_work undorecord <record>               undoes the moves of the record
// Prints "ready" once it is about to touch the first file.

#include "fileops/FileOpsFixture.h"

#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/QuickActions.h"
#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/fileops/StoredUndoRecord.h"
#include "Vantrello/fileops/UndoRecordFile.h"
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
    if (args.size() == 4 && args[0] == QLatin1String("sortrecord")) {
        SortRule rule;
        rule.destination = args[2];
        QList<AutoSorter::PlannedMove> moves;
        for (const QString &path : filesOf(args[1]))
            moves.append({recordOf(path), rule});
        UndoRecordKeeper keeper(args[3]);
        ready();
        keeper.finishMoves(AutoSorter::moveFiles(moves, {}, &keeper).records);
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("renamerecord")) {
        Renamer::Renames renames;
        for (const QString &path : filesOf(args[1])) {
            const FileItem item = recordOf(path);
            renames.append({item, QStringLiteral("renamed ") + item.name().section(QLatin1Char('.'), 0, 0)});
        }
        UndoRecordKeeper keeper(args[2]);
        ready();
        keeper.finishMoves(Renamer::renameFiles(renames, {}, &keeper).records);
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("undorecord")) {
        const QList<RenameRecord> records = loadUndoRecord(args[1]);
        UndoRecordKeeper keeper(args[1]);
        ready();
        keeper.finishUndo(undoMoves(records, {}, &keeper).kept);
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("convert")) {
        const QStringList files = filesOf(args[1]);
        ready();
        return QuickActions::convert(files, false).error ? 1 : 0;
    }
    std::fputs("usage: interrupted_work sort|undo <from> <to> | convert <folder> | sortrecord <from> <to> <record> | "
               "renamerecord <folder> <record> | undorecord <record>\n",
               stderr);
    return 2;
}
