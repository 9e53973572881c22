#include "Vantrello/platform/ToolkitWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

void warmUpToolkit()
{
    // Both loaders lock what they fill, so loading them side by side is safe.
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).height();
    });
}
