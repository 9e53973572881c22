/*
 * Checks how command line arguments become widget choices, and how a host keeps its views in step
 * with the record file. The host tests change the real file and then let the event loop run until
 * the host has reacted, so each wait has a limit of five seconds. Clicks on a view are followed to
 * the opener given to the host, which here only collects the links.
 */
#include "WidgetsFixture.h"

#include "CleanupWidgetView.h"
#include "DownloadRow.h"
#include "LatestDownloadsView.h"
#include "OneLineLabel.h"
#include "WidgetHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

using WidgetHostTest = WidgetsFixture;

// The cast is unchecked, so pass only a view the host made for latestDownloads.
QStringList names(const WidgetView *view)
{
    QStringList list;
    for (const DownloadRow *row : static_cast<const LatestDownloadsView *>(view)->rows())
        list.append(row->name());
    return list;
}

TEST_F(WidgetHostTest, ChoicesFromTheCommandLine)
{
    using Family = WidgetFamily;
    using Kind = WidgetKind;
    // No value means that the arguments are refused as a whole: one bad argument spoils a good one
    // beside it. No arguments give the default pair, a kind without a family takes its own
    // default, and a repeated widget is kept twice.
    const QList<std::pair<QStringList, std::optional<QList<WidgetChoice>>>> cases = {
        {{}, QList<WidgetChoice>{{Kind::latestDownloads, Family::medium}, {Kind::cleanup, Family::small}}},
        {{"latest-downloads:medium", "cleanup:small"},
         QList<WidgetChoice>{{Kind::latestDownloads, Family::medium}, {Kind::cleanup, Family::small}}},
        {{"latest-downloads:large"}, QList<WidgetChoice>{{Kind::latestDownloads, Family::large}}},
        {{"latest-downloads"}, QList<WidgetChoice>{{Kind::latestDownloads, Family::medium}}},
        {{"cleanup", "cleanup"}, QList<WidgetChoice>{{Kind::cleanup, Family::small}, {Kind::cleanup, Family::small}}},
        {{"cleanup:large"}, std::nullopt},
        {{"latest-downloads:small"}, std::nullopt},
        {{"latest-downloads:"}, std::nullopt},
        {{"weather"}, std::nullopt},
        {{"cleanup", "--verbose"}, std::nullopt},
    };
    for (const auto &[arguments, expected] : cases)
        EXPECT_EQ(parseWidgetChoices(arguments), expected) << arguments.join(u' ').toStdString();
}

TEST_F(WidgetHostTest, ShowsTheRecordAndReloadsWhenItChanges)
{
    SharedData::write(record(1));
    QList<QUrl> opened;
    WidgetHost host(VantrelloProvider(),
                    {{WidgetKind::latestDownloads, WidgetFamily::large}, {WidgetKind::cleanup, WidgetFamily::small}},
                    [&opened](const QUrl &link) { opened.append(link); });
    // The views come in the order of the choices, which the indexes and casts below rely on.
    ASSERT_EQ(host.views().size(), 2);
    EXPECT_EQ(names(host.views()[0]), QStringList{"Download 1.pdf"});
    EXPECT_EQ(host.views()[0]->windowTitle(), QStringLiteral("Latest Downloads"));
    EXPECT_EQ(host.views()[1]->windowTitle(), QStringLiteral("Space to Free"));

    QSignalSpy reloaded(&host, &WidgetHost::reloaded);
    SharedData next = record(5);
    // Sizes use decimal units, so 7,000 bytes read as 7 KB.
    next.reclaimable = 7'000;
    SharedData::write(next);
    ASSERT_TRUE(reloaded.wait(5000));
    EXPECT_EQ(names(host.views()[0]).size(), 5);
    EXPECT_EQ(static_cast<CleanupWidgetView *>(host.views()[1])->reclaimable()->text(), QStringLiteral("7 KB"));

    // A record that can no longer be read shows the empty state.
    reloaded.clear();
    // Written directly, since the text breaks off inside the list. Closing the file flushes it
    // before the wait starts.
    QFile file(*SharedData::widgetDataPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"downloads\":[");
    file.close();
    ASSERT_TRUE(reloaded.wait(5000));
    auto *list = static_cast<LatestDownloadsView *>(host.views()[0]);
    EXPECT_TRUE(list->rows().isEmpty());
    ASSERT_NE(list->emptyText(), nullptr);

    // Links go to the opener.
    host.views()[1]->show();
    // The click is sent only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.views()[1]));
    QTest::mouseClick(host.views()[1], Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toEncoded(), QByteArray("vantrello://cleanup"));
}

TEST_F(WidgetHostTest, NoticesTheFirstPublishBeforeTheContainerExists)
{
    // Makes sure the host starts with no container folder, so that it has to notice the folder
    // being created.
    ASSERT_FALSE(QFileInfo::exists(*SharedData::containerPath()));
    WidgetHost host(VantrelloProvider(), {{WidgetKind::latestDownloads, WidgetFamily::medium}}, [](const QUrl &) {});
    EXPECT_TRUE(names(host.views()[0]).isEmpty());
    QSignalSpy reloaded(&host, &WidgetHost::reloaded);
    SharedData::write(record(2));
    // The container's appearance is seen first; the record may come with it
    // or with a later change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(host.views()[0]).size() == 2; }, 5000));
    // The program never writes into the container.
    EXPECT_EQ(QDir(*SharedData::containerPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"widget-data.json"});
}

} // namespace
