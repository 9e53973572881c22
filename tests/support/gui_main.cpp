#include "support/TempHome.h"

#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// Test entry point for widget tests: a full application, offscreen unless the
// caller chose another platform (test discovery runs the binary without one).
// The offscreen screen is a small laptop's, 940×600, on which every window
// and sheet must still fit.
int main(int argc, char **argv)
{
    QTemporaryFile screens;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        if (screens.open()) {
            screens.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 940, "height": 600,
                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screens.flush();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    // What a test touches without a home of its own (the operation journal
    // of a file move, say) stays out of the real one.
    const TempHome processHome;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
