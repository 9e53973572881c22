#include <QApplication>
#include <gtest/gtest.h>

// Test entry point for widget tests: a full application (run offscreen).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
