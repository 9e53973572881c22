// Decodes one file the way the program does and prints what came out and
// the process's peak memory: "<width>x<height> <peak KB>". Run by the tests
// in a process of its own, so that the peak is this decode's alone.
//   image_probe decode <file>   the bounded decoder
//   image_probe size <file>     the bounded size probe
//   image_probe system <file>   the desktop's cached thumbnail of <file>
#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/SystemThumbnails.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString path = QFile::decodeName(argv[2]);
    QSize size;
    if (std::strcmp(argv[1], "system") == 0) {
        size = cachedSystemThumbnail(path, 128).size();
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        if (std::strcmp(argv[1], "size") == 0)
            size = boundedImageSize(file).value_or(QSize());
        else
            size = readBoundedImage(file, 512).image.size();
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%dx%d %ld\n", size.width(), size.height(), usage.ru_maxrss);
    return 0;
}
