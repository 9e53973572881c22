#include "support/TempHome.h"

#include <QApplication>
#include <gtest/gtest.h>

// Test entry point for widget tests: a full application, offscreen unless the
// caller chose a platform (test discovery runs the binary without one).
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What a test touches without a home of its own (the operation journal
    // of a file move, say) stays out of the real one.
    const TempHome processHome;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
