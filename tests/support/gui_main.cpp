#include <QApplication>
#include <gtest/gtest.h>

// Test entry point for widget tests: a full application, offscreen unless the
// caller chose a platform (test discovery runs the binary without one).
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
