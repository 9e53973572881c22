#include "Vantrello/reader/ReaderLoop.h"
#include "Vantrello/platform/ReaderSandbox.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The descriptor the program hands the reader its socket on.
constexpr int kSocket = 3;
// An idle reader ends after this long without a request.
constexpr int kIdleMilliseconds = 60'000;

} // namespace

// vantrello-reader --parent <pid>: started by the program (ReaderPool),
// never by hand.
int main(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--parent") != 0)
        return 2;
    confineReader(QByteArray(argv[2]).toLongLong());
    // The image plug-ins and Qt Pdf need an application object; nothing
    // here needs a window system.
    QCoreApplication application(argc, argv);
    serveRequests(kSocket, kIdleMilliseconds);
    return 0;
}
