#pragma once

#include "VantrelloProvider.h"

#include "Vantrello/platform/MimeIcon.h"
#include "support/TempHome.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

// A temporary home whose app-group container holds planted records and
// thumbnails.
class WidgetsFixture : public ::testing::Test
{
protected:
    static inline const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(11, 54), Qt::UTC);

    // `count` downloads, newest first, each an hour older than the one before;
    // even ones with a source.
    static SharedData record(int count)
    {
        SharedData data;
        for (int i = 0; i < count; ++i) {
            SharedData::Download download;
            download.name = QStringLiteral("Download %1.pdf").arg(i + 1);
            download.path = QStringLiteral("/home/me/Downloads/Download %1.pdf").arg(i + 1);
            if (i % 2 == 0)
                download.source = QStringLiteral("example.com");
            download.added = kNow.addSecs(-3600 * (i + 1));
            data.downloads.append(download);
        }
        data.reclaimable = 3'450'000'000LL;
        data.fileCount = 12'400;
        data.totalSize = 48'000'000'000LL;
        data.updated = kNow;
        return data;
    }

    // Writes a PNG of one colour into the thumbs folder; returns its name.
    static QString plantThumb(const QString &name, QColor color, QSize size = {256, 192})
    {
        const QString folder = *SharedData::thumbsFolderPath();
        QDir().mkpath(folder);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name, "PNG"));
        return name;
    }

    static void SetUpTestSuite() { installIconThemeFallbacks(); }

    static VantrelloEntry entry(const SharedData &data) { return {kNow, data}; }

    TempHome m_home;
};
