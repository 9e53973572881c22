#include "Vantrello/platform/ToolkitWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

ToolkitWarmUp::ToolkitWarmUp()
{
    // A thread per load: both loaders lock what they fill, so loading them
    // side by side is safe. Not Qt's global pool, which nothing empties
    // before the application object is already gone.
    m_pool.setMaxThreadCount(2);
    m_pool.start([] { QImageReader::supportedImageFormats(); });
    m_pool.start([] {
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).height();
    });
}

ToolkitWarmUp::~ToolkitWarmUp()
{
    m_pool.clear();
    m_pool.waitForDone();
}
