// Grabs both widgets in every family, with and without data, to PNG files
// under the build folder (screenshots/), for reviewers to look at.
#include "WidgetsFixture.h"

#include "CleanupWidgetView.h"
#include "LatestDownloadsView.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class WidgetScreenshots : public WidgetsFixture
{
protected:
    // Renders the view without showing it. The name becomes part of the file name, so a repeated
    // name overwrites the earlier picture.
    void grab(WidgetView &view, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // Saving an image does not create folders; mkpath also succeeds when the folder is already
        // there.
        QDir().mkpath(folder);
        const QImage image = view.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString path = folder + QStringLiteral("/widget-") + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
};

TEST_F(WidgetScreenshots, EveryWidgetWithAndWithoutData)
{
    // Eight downloads are more than the seven rows of the large family, so both families are drawn
    // full.
    SharedData data = record(8);
    data.downloads[0].name = QStringLiteral("A rather long name of a downloaded invoice for October 2026.pdf");
    data.downloads[0].thumb = plantThumb(QStringLiteral("0123456789abcdef0123.png"), QColor(70, 130, 220));
    // An upright image, to show how a thumbnail taller than it is wide sits in its row.
    data.downloads[2].thumb = plantThumb(QStringLiteral("00000000000000000002.png"), QColor(230, 120, 40), {120, 240});

    for (const auto &[family, name] : {std::pair{WidgetFamily::medium, QStringLiteral("downloads-medium")},
                                       std::pair{WidgetFamily::large, QStringLiteral("downloads-large")}}) {
        LatestDownloadsView view(family);
        view.showEntry(entry(data));
        grab(view, name);
        // The same view is used again, as a new entry replaces what the last one showed.
        view.showEntry(entry(SharedData::empty()));
        grab(view, name + QStringLiteral("-empty"));
    }
    CleanupWidgetView cleanup;
    cleanup.showEntry(entry(data));
    grab(cleanup, QStringLiteral("cleanup-small"));
    // 999.99 TB in decimal units, a long figure for the small widget's single line.
    data.reclaimable = 999'990'000'000'000LL;
    cleanup.showEntry(entry(data));
    grab(cleanup, QStringLiteral("cleanup-small-wide"));
    cleanup.showEntry(entry(SharedData::empty()));
    grab(cleanup, QStringLiteral("cleanup-small-empty"));
}

} // namespace
