#include "Vantrello/platform/Background.h"

#include <QCoreApplication>

int threadPoolPriority(TaskPriority priority)
{
    // QThreadPool runs higher numbers first.
    switch (priority) {
    case TaskPriority::UserInitiated:
        return 2;
    case TaskPriority::Utility:
        return 1;
    case TaskPriority::Background:
        return 0;
    }
    return 0;
}

QThreadPool &backgroundPool()
{
    // As many threads as cores, like Qt's global pool; and like it, emptied
    // while the application object goes, before what the work may still use
    // (widgets, fonts, the event loop) is gone.
    static QThreadPool pool;
    static const bool waitsForWork = [] {
        qAddPostRoutine([] { backgroundPool().waitForDone(); });
        return true;
    }();
    Q_UNUSED(waitsForWork);
    return pool;
}
