// vantrello-finder-open: what the KDE file manager's service menu runs.
//   vantrello-finder-open ENTRY FILE...   opens the entry's link for the files
//   vantrello-finder-open --service-menu  prints the service menu that runs
//                                         this program
#include "FinderItems.h"
#include "Vantrello/platform/OpenLink.h"
#include "ServiceMenu.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--service-menu") {
        QCoreApplication app(argc, argv);
        const QByteArray text = serviceMenu(QCoreApplication::applicationFilePath());
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return 0;
    }
    const std::optional<FinderEntry> entry = argc >= 2 ? finderEntry(QString::fromUtf8(argv[1])) : std::nullopt;
    if (!entry) {
        std::fputs("Usage: vantrello-finder-open show|copytext|shelf FILE...\n"
                   "       vantrello-finder-open --service-menu\n",
                   stderr);
        return 2;
    }
    // The file manager gives local paths as they are on disk; they are taken
    // as bytes, so names that are not UTF-8 reach the link unchanged.
    QList<QByteArray> paths;
    for (int i = 2; i < argc; ++i)
        paths.append(QByteArray(argv[i]));
    if (const std::optional<QUrl> link = finderLink(*entry, finderPaths(paths, std::nullopt)))
        openLink(*link);
    return 0;
}
