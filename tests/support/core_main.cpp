#include <QCoreApplication>
#include <gtest/gtest.h>

// Test entry point for model and logic tests: a core application, no window.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
