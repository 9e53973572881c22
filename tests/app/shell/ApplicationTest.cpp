#include "app/WindowFixture.h"

#include "Vantrello/app/shell/Application.h"

#include <QFile>

namespace {

using ApplicationTest = WindowFixture;

TEST_F(ApplicationTest, TrashedFilesLeaveTheSelectionAnchorAndPreview)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Downloads/b.txt"), "b");
    const QString c = m_home.createFile(QStringLiteral("Downloads/c.txt"), "c");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    Application application(store, *m_app);

    m_app->setSelection({a, b, c});
    m_app->selectionAnchor = b;
    m_app->setQuickLookURL(a);
    QSignalSpy selection(m_app.get(), &AppState::selectionChanged);
    store.moveToTrash({a, b});
    ASSERT_TRUE(waitFor([&] { return selection.count() == 1; }));
    EXPECT_EQ(m_app->selection(), QSet<QString>{c});
    EXPECT_EQ(selection.count(), 1);
    EXPECT_FALSE(m_app->selectionAnchor.has_value());
    EXPECT_FALSE(m_app->quickLookURL().has_value());

    // Trashing what is still selected finds nothing missing.
    store.moveToTrash(QStringList(m_app->selection().cbegin(), m_app->selection().cend()));
    ASSERT_TRUE(waitFor([&] { return m_app->selection().isEmpty(); }));
    EXPECT_TRUE(store.lastError().isNull()) << store.lastError().toStdString();
    EXPECT_FALSE(QFile::exists(c));
    EXPECT_TRUE(m_app->selection().isEmpty());

    // Files outside the selection leave it alone, and the preview of
    // another file stays.
    const QString d = m_home.createFile(QStringLiteral("Documents/d.txt"), "d");
    const QString e = m_home.createFile(QStringLiteral("Documents/e.txt"), "e");
    m_app->setSelection({d});
    m_app->setQuickLookURL(d);
    selection.clear();
    QSignalSpy trashed(&store, &LibraryStore::filesTrashed);
    store.moveToTrash({e});
    ASSERT_TRUE(trashed.wait());
    EXPECT_EQ(m_app->selection(), QSet<QString>{d});
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(m_app->quickLookURL(), d);
}

} // namespace
