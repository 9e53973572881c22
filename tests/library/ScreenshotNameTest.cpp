#include "Vantrello/library/ScreenshotName.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenshotName, TheNamesScreenshotToolsGive)
{
    const struct
    {
        const char *name;
        bool screenshot;
    } cases[] = {
        {"Screenshot 2026-12-16 at 11.54.02.png", true},
        {"Screen Shot 2019-03-01 at 09.00.00.png", true},
        {"CleanShot 2026-01-02 at 10.00.00@2x.png", true},
        {"Screenshot from 2026-12-16 11-54-02.png", true},     // GNOME
        {"Screenshot_20261216_115402.png", true},              // KDE Spectacle
        {"Screenshot_20261216_115402-1.png", true},
        {"Screenshot_2026-12-16_11-54-02.png", true},          // XFCE
        {"Screenshot_2026-12-16_11-54-02_annotated.jpg", true},
        {"Screenshot_.png", false},
        {"Screenshot_2026.png", false},
        {"Screenshot_2026121_115402.png", false},              // seven digits
        {"Screenshot_20261216-115402.png", false},
        {"Screenshot_2026-12-16 11-54-02.png", false},
        {"screenshot_20261216_115402.png", false},
        {"MyScreenshot_20261216_115402.png", false},
        {"Screenshots.png", false},
        {"holiday.png", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasScreenshotName(QString::fromUtf8(c.name)), c.screenshot) << c.name;
}

} // namespace
