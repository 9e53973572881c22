// File-operations benchmark: planning a sort of 10,000 downloads against
// eight rules, performing 1,000 moves and undoing them, applying 1,000
// renames, and the name suggestion without a model over 1,000 texts. Files
// are made in a temporary home (HOME points at it while this runs).
//
//   bench_fileops
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/FileStat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>

namespace {

FileItem recordOf(const QString &path)
{
    const std::optional<FileStat> stat = statAt(AT_FDCWD, QFile::encodeName(path).constData());
    return buildFileItem(path, stat.value_or(FileStat{}), false, downloadsPrefix());
}

FileItem syntheticDownload(const QString &downloads, int i)
{
    static const char *const extensions[] = {"pdf", "png", "dmg", "mp4", "mp3", "xlsx", "txt", "zip", "docx", "csv"};
    static const FileCategory categories[] = {FileCategory::documents, FileCategory::images, FileCategory::archives,
                                              FileCategory::videos,    FileCategory::music,  FileCategory::documents,
                                              FileCategory::documents, FileCategory::archives,
                                              FileCategory::documents, FileCategory::documents};
    FileItem::Fields f;
    f.name = QStringLiteral("Download %1%2.%3").arg(i).arg(i % 13 == 0 ? " invoice" : "").arg(extensions[i % 10]);
    f.path = downloads + QLatin1Char('/') + f.name;
    f.ext = QString::fromLatin1(extensions[i % 10]);
    f.category = categories[i % 10];
    if (i % 7 == 0)
        f.whereFrom = {QStringLiteral("https://mail.example.com/attachment/%1").arg(i)};
    f.modified = QDateTime::currentDateTimeUtc();
    f.created = f.modified;
    return FileItem(f);
}

double millis(QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    const QString downloads = home.path() + QStringLiteral("/Downloads");
    QDir().mkpath(downloads);

    Defaults defaults(home.path() + QStringLiteral("/.config/Vantrello/defaults.json"));
    AutoSorter sorter(defaults);
    sorter.setRules(SortRule::templates());

    QList<FileItem> items;
    for (int i = 0; i < 10000; ++i)
        items.append(syntheticDownload(downloads, i));
    QElapsedTimer timer;
    timer.start();
    const QList<AutoSorter::PlannedMove> planned = sorter.plan(items);
    std::printf("plan 10,000 downloads, 8 rules: %.1f ms (%lld moves; goal < 50 ms)\n", millis(timer),
                qlonglong(planned.size()));

    // 1,000 real files, one rule, one file system.
    SortRule toTexts;
    toTexts.id = QUuid::createUuid();
    toTexts.name = QStringLiteral("Texts");
    toTexts.extensions = QStringLiteral("txt");
    toTexts.destination = QStringLiteral("~/Documents/Texts");
    sorter.setRules({toTexts});
    QList<FileItem> files;
    for (int i = 0; i < 1000; ++i) {
        const QString path = downloads + QStringLiteral("/file %1.txt").arg(i);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("contents");
        file.close();
        files.append(recordOf(path));
    }
    const QList<AutoSorter::PlannedMove> moves = sorter.plan(files);
    timer.restart();
    const AutoSorter::Outcome outcome = sorter.perform(moves);
    std::printf("perform 1,000 moves: %.1f ms (%d moved, %d failed; goal < 1000 ms)\n", millis(timer), outcome.moved,
                outcome.failed);
    timer.restart();
    const int back = sorter.undoLastSort();
    std::printf("undo 1,000 moves: %.1f ms (%d moved back; goal < 1000 ms)\n", millis(timer), back);

    // Distinct new names, then (the worst case) one name for all, which
    // numbers them " 2" to " 1000".
    for (const bool sameName : {false, true}) {
        QList<std::pair<FileItem, QString>> renames;
        for (int i = 0; i < 1000; ++i) {
            const QString from = sameName ? QStringLiteral("/Note %1.txt").arg(i) : QStringLiteral("/file %1.txt").arg(i);
            renames.append({recordOf(downloads + from),
                            sameName ? QStringLiteral("Renamed note") : QStringLiteral("Note %1").arg(i)});
        }
        Renamer renamer;
        timer.restart();
        const Renamer::Outcome renamed = renamer.applyRenames(renames);
        std::printf("apply 1,000 renames%s: %.1f ms (%d renamed, %d failed; goal < 1000 ms)\n",
                    sameName ? " to one name" : "", millis(timer), renamed.renamed, renamed.failed);
    }

    QStringList texts;
    for (int i = 0; i < 1000; ++i) {
        QString text;
        for (int line = 0; line < 40; ++line)
            text += QStringLiteral("Line %1 of statement %2: amount due €%3 for services\n").arg(line).arg(i).arg(line * 7);
        texts.append(text);
    }
    timer.restart();
    int named = 0;
    for (const QString &text : std::as_const(texts))
        named += suggestName(text, {QStringLiteral("document")}, {}).has_value();
    std::printf("suggestName without a model, 1,000 texts: %.1f ms (%d named; goal < 200 ms)\n", millis(timer), named);
    return 0;
}
