/*
 * Checks what a drag out of the window carries: first the data built from a list of paths, then
 * the QDrag started from a widget. Paths that no longer exist are dropped, and if none is left
 * there is neither data nor a drag.
 */
#include "Vantrello/app/shell/FileDrag.h"

#include "support/TempHome.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// fromLocalFile escapes characters such as the # in a file name, which a URL parsed from the plain
// string would take for the start of a fragment.
QList<QUrl> urlsOf(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

} // namespace

// A drag offers the files and folders still there, in order, and nothing
// for a file removed since it was shown.
TEST(FileDrag, CarriesTheFilesStillThere)
{
    TempHome home;
    const QString file = home.createFile(QStringLiteral("Documents/a report.txt"), "a");
    const QString folder = home.mkdir(QStringLiteral("Documents/Taxes"));
    const QString odd = home.createFile(QStringLiteral("Documents/line\nbreak #1.txt"), "b");
    // Only the path is put together here; no such file is made.
    const QString gone = home.path() + QStringLiteral("/Documents/gone.txt");
    struct Case
    {
        const char *name;
        QStringList paths;
        QStringList carried;
    };
    const Case cases[] = {
        {"a file", {file}, {file}},
        {"a folder", {folder}, {folder}},
        {"an odd name", {odd}, {odd}},
        {"gone left out", {gone, file, folder}, {file, folder}},
        {"only gone", {gone}, {}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> data = fileDragData(c.paths);
        // Nothing to carry means a null pointer, not a data object without URLs.
        if (c.carried.isEmpty()) {
            EXPECT_FALSE(data);
            continue;
        }
        ASSERT_TRUE(data);
        EXPECT_EQ(data->urls(), urlsOf(c.carried));
    }
}

// The drag is the source's, and none starts when there is nothing to carry.
TEST(FileDrag, DragsFromItsSourceOnlyWhatIsThere)
{
    TempHome home;
    const QString file = home.createFile(QStringLiteral("Downloads/photo.png"), "p");
    QWidget source;
    source.show();
    // The missing file goes first, while the source has no drag yet. In the other order the drag
    // of the real file could be found instead.
    dragFilesOut(&source, {home.path() + QStringLiteral("/Downloads/gone.png")});
    EXPECT_FALSE(source.findChild<QDrag *>());
    dragFilesOut(&source, {file});
    // A QDrag is a child object of its source, which is how it can be found here.
    const QDrag *drag = source.findChild<QDrag *>();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->mimeData()->urls(), urlsOf({file}));
}
