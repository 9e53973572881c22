#include "Vantrello/app/shell/Quitting.h"

#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/OperationsUnderWay.h"
#include "Vantrello/platform/ProcessExit.h"
#include "Vantrello/platform/QuitSummaries.h"
#include "Vantrello/platform/ReaderPool.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Quitting ends the process within this time of the event loop stopping,
// whatever is still being read or decoded.
constexpr int kQuitMilliseconds = 1000;

// The small window shown while quitting waits for the files under way.
class QuitWaitWindow : public QWidget
{
public:
    QuitWaitWindow()
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("quitWaitWindow"));
        setWindowTitle(QStringLiteral("Vantrello"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 20);
        auto *label = new QLabel(QStringLiteral("Finishing the file being moved…"), this);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
};

} // namespace

void quitWhenOperationsSettle(OperationsUnderWay &operations, const std::function<void()> &quit,
                              std::chrono::milliseconds limit)
{
    static bool waiting = false;
    if (waiting)
        return;
    if (!operations.isEmpty()) {
        waiting = true;
        operations.stopAll();
        QuitWaitWindow window;
        window.show();
        // Each operation ends after the file it is at; the wait is bounded
        // for one that does not (a large copy, a slow volume).
        QEventLoop loop;
        QObject::connect(&operations, &OperationsUnderWay::allEnded, &loop, &QEventLoop::quit);
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        if (!operations.isEmpty())
            loop.exec();
        waiting = false;
    }
    storeQuitSummaries(operations.takeSummaries());
    quit();
}

void quitVantrello()
{
    quitWhenOperationsSettle(OperationsUnderWay::shared(), [] {
        QApplication::quit();
        // A window that refused to close has kept the event loop running;
        // every loop ends all the same.
        QCoreApplication::exit(0);
    });
}

bool finishBackgroundWork(LibraryStore &store, QDeadlineTimer deadline)
{
    // The cache gets most of the time: it holds the last seconds of reading.
    const bool written = store.textIndex().shutDown(deadline);
    return written && !deadline.hasExpired() && waitForBackgroundWork(deadline);
}

int endRun(LibraryStore &store, int code)
{
    OperationsUnderWay &operations = OperationsUnderWay::shared();
    if (!operations.isEmpty()) {
        operations.stopAll();
        storeQuitSummaries(operations.takeSummaries());
    }
    // The settings' last write lands before anything may end the process
    // at once.
    Defaults::shared().flush();
    // Whatever the readers are decoding is given up: the threads waiting for
    // them are free at once.
    ReaderPool::shared().shutDown();
    if (!finishBackgroundWork(store, QDeadlineTimer(kQuitMilliseconds)))
        exitAtOnce(code);
    return code;
}
