#include "support/TempHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Test entry point for model and logic tests: a core application, no window.
int main(int argc, char **argv)
{
    // What a test touches without a home of its own (the operation journal
    // of a file move, say) stays out of the real one.
    const TempHome processHome;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
