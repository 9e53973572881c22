// Reads one file the way the text index does and prints the process's peak
// memory in KB on the first line, then the text read. Run by the tests in a
// process of its own, so that the peak is this read's alone.
//   text_probe <document|image> <file>
#include "Vantrello/search/TextExtractor.h"

#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication app(argc, argv);
    const QString path = QFile::decodeName(argv[2]);
    const QFileInfo info(path);
    FileItem::Fields fields;
    fields.path = path;
    fields.name = info.fileName();
    fields.ext = info.suffix().toLower();
    fields.category = std::strcmp(argv[1], "image") == 0 ? FileCategory::images : FileCategory::documents;
    fields.size = info.size();
    const QString text = TextExtractor::extract(FileItem(std::move(fields)), false).text;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n%s", usage.ru_maxrss, text.toUtf8().constData());
    return 0;
}
