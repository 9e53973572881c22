// Run by the quitting test: the program as main() runs it (the shared store
// and application over $HOME and its settings). Once the <count> notes
// "ordinary note N" are searchable while reading still goes on (the hostile
// files next to them), it prints "searchable", then "readers <n>" (its
// reader processes at that moment) and "quit <monotonic ns>", triggers its
// Quit command (the action Ctrl+Q triggers) and ends as main() ends it.
//
//   quit_probe <count>
#include "support/QuitWhenReady.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <ctime>

namespace {

int childCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly))
            count += int(children.readAll().split(' ').count()) - 1; // each id is followed by a blank
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    const int notes = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    return runUntilQuit(
        argc, argv,
        [notes](const TextIndex &index) {
            int read = 0;
            for (const IndexedText &text : index.texts())
                read += text.text().startsWith(QLatin1String("ordinary note")) ? 1 : 0;
            return read >= notes && index.isRunning();
        },
        [](const TextIndex &) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("searchable\nreaders %d\nquit %lld\n", childCount(),
                        (long long)now.tv_sec * 1'000'000'000 + now.tv_nsec);
        });
}
