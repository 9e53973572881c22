#include "Vantrello/platform/ToolkitWarmUp.h"

#include "Vantrello/platform/ThreadPriority.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

ToolkitWarmUp::ToolkitWarmUp()
{
    keepToolkitPoolAtWindowLevel();
    // A thread per load: both loaders lock what they fill, so loading them
    // side by side is safe. Not Qt's global pool, which nothing empties
    // before the application object is already gone.
    m_pool.setMaxThreadCount(2);
    m_pool.start([this] {
        QImageReader::supportedImageFormats();
        loadDone();
    });
    m_pool.start([this] {
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).height();
        loadDone();
    });
}

ToolkitWarmUp::~ToolkitWarmUp()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void ToolkitWarmUp::loadDone()
{
    // On a load's thread; the object waits for its loads before it goes,
    // and an event posted to it goes with it.
    if (--m_loading > 0)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_finished = true;
            Q_EMIT finished();
        },
        Qt::QueuedConnection);
}
