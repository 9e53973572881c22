// The program's own icon: drawn from the copy built into the program when
// the icon theme has none, named by the launcher entry, and shown by the
// update alerts, which stay wide enough for their title bar.

#include "Vantrello/app/desktop/UpdateAlertPresenter.h"
#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/desktop/UpdateChecker.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString sourceFile(const QString &relative)
{
    return QStringLiteral(VANTRELLO_SOURCE_DIR "/") + relative;
}

TEST(AppIcon, DrawsAtEverySizeWithoutAnInstalledTheme)
{
    ASSERT_FALSE(QIcon::hasThemeIcon(QStringLiteral("vantrello"))); // the test's themes lack it
    const QIcon icon = appIcon();
    for (const int size : {16, 22, 32, 48, 64, 128, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        // Drawn, not blank: the tile fills the middle, the corners stay clear.
        EXPECT_GT(image.pixelColor(size / 2, size / 4).alpha(), 200) << size;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size;
    }
}

TEST(AppIcon, TheLauncherEntryNamesIt)
{
    QFile entry(sourceFile(QStringLiteral("Vantrello/app/vantrello.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().split('\n').contains("Icon=vantrello"));
    EXPECT_TRUE(QFileInfo::exists(sourceFile(QStringLiteral("Vantrello/app/icons/vantrello.svg"))));
}

TEST(UpdateAlert, ShowsTheProgramIconAndFitsItsTitleBar)
{
    const struct
    {
        UpdateAlert alert;
        bool programIcon;
    } cases[] = {
        {{UpdateAlert::Style::informational, QStringLiteral("You’re up to date"),
          QStringLiteral("Vantrello 0.1.0 is the newest version."), {QStringLiteral("OK")}},
         true},
        {{UpdateAlert::Style::informational, QStringLiteral("A new version of Vantrello is available"),
          QStringLiteral("Version 0.2.0 is out."),
          {QStringLiteral("Download"), QStringLiteral("Skip This Version"), QStringLiteral("Remind Me Later")}},
         true},
        {{UpdateAlert::Style::warning, QStringLiteral("Couldn’t check for updates"), QStringLiteral("No network."),
          {QStringLiteral("OK")}},
         false},
    };
    const QImage programIcon = appIcon().pixmap(64, 64).toImage();
    for (const auto &c : cases) {
        const std::unique_ptr<QMessageBox> box = updateAlertBox(c.alert);
        box->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Vantrello"));
        EXPECT_EQ(box->text(), c.alert.message);
        EXPECT_FALSE(box->windowIcon().isNull());
        EXPECT_EQ(box->iconPixmap().toImage() == programIcon, c.programIcon) << c.alert.message.toStdString();
        // Room for the title beside a title bar's buttons, also for the
        // shortest alert.
        EXPECT_GE(box->width(), 380) << c.alert.message.toStdString();
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(c.alert.message) + 64);
        ASSERT_TRUE(box->defaultButton());
        EXPECT_EQ(box->defaultButton()->text(), c.alert.buttons.first());
        QStringList titles;
        for (QAbstractButton *button : box->buttons())
            titles.append(button->text());
        std::sort(titles.begin(), titles.end());
        QStringList expected = c.alert.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles, expected);
    }
}

} // namespace
