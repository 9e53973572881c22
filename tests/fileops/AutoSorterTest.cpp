#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/platform/Defaults.h"
#include "support/TestDir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(AutoSorterTest, AutoEnabledFollowsTheSettingBothWays)
{
    TestDir dir;
    const QString file = dir.filePath("defaults.json");
    Defaults defaults(file);
    AutoSorter sorter(defaults);
    QSignalSpy changed(&sorter, &AutoSorter::autoEnabledChanged);
    EXPECT_FALSE(sorter.autoEnabled());

    sorter.setAutoEnabled(true);
    EXPECT_TRUE(sorter.autoEnabled());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(Defaults(file).boolValue("autoSortEnabled", false));
    sorter.setAutoEnabled(true);
    EXPECT_EQ(changed.count(), 1);

    // Switched off elsewhere (the settings window).
    defaults.setValue("autoSortEnabled", false);
    EXPECT_FALSE(sorter.autoEnabled());
    EXPECT_EQ(changed.count(), 2);

    // A stored value of another type reads as off.
    defaults.setValue("autoSortEnabled", "yes");
    EXPECT_FALSE(sorter.autoEnabled());
    EXPECT_EQ(changed.count(), 2);
}

TEST(AutoSorterTest, AStoredSettingIsReadAtCreation)
{
    TestDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    defaults.setValue("autoSortEnabled", true);
    EXPECT_TRUE(AutoSorter(defaults).autoEnabled());
}

} // namespace
