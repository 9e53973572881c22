#include "Vantrello/app/shell/FileSelection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString a = QStringLiteral("/h/a.txt");
const QString b = QStringLiteral("/h/b.txt");
const QString c = QStringLiteral("/h/c.txt");
const QString d = QStringLiteral("/h/d.txt");

using Paths = QSet<QString>;

TEST(FileSelectionTest, ANewListKeepsSelectedOnlyWhatItShows)
{
    FileSelection files;
    QSignalSpy changed(&files, &FileSelection::selectionChanged);
    files.setVisibleURLs({a, b, c});
    files.select(b);
    files.click(c, Qt::ShiftModifier);
    ASSERT_EQ(files.selection(), (Paths{b, c}));

    // Another search: c is still shown, b is not, and b was the anchor.
    files.setVisibleURLs({c, d});
    EXPECT_EQ(files.selection(), Paths{c});
    EXPECT_FALSE(files.selectionAnchor().has_value());
    // A re-sort of the same files changes nothing.
    changed.clear();
    files.setVisibleURLs({d, c});
    EXPECT_EQ(files.selection(), Paths{c});
    EXPECT_EQ(changed.count(), 0);
    // A list of nothing (no results) selects nothing.
    files.setVisibleURLs({});
    EXPECT_TRUE(files.selection().isEmpty());
    EXPECT_EQ(changed.count(), 1);
}

TEST(FileSelectionTest, TheListLeavingTheScreenEmptiesTheSelectionAndAChoiceMadeThenStays)
{
    FileSelection files;
    files.setVisibleURLs({a, b});
    files.select(a);
    const QStringList shown = files.visibleURLs();

    // Another list came since: the old one's leaving changes nothing.
    files.setVisibleURLs({a, c});
    files.withdrawVisibleURLs(shown);
    EXPECT_TRUE(files.listShown());
    EXPECT_EQ(files.selection(), Paths{a});

    files.withdrawVisibleURLs(files.visibleURLs());
    EXPECT_FALSE(files.listShown());
    EXPECT_TRUE(files.selection().isEmpty());
    EXPECT_FALSE(files.selectionAnchor().has_value());

    // A file revealed while no list shows stays selected when one comes,
    // also when that list does not hold it (the inspector shows it).
    files.select(d);
    files.setVisibleURLs({a, b});
    EXPECT_EQ(files.selection(), Paths{d});
    // Until the page is replaced.
    files.clearVisibleURLs();
    EXPECT_TRUE(files.selection().isEmpty());
}

TEST(FileSelectionTest, FilesToSelectWhenShownJoinOnlyWhereTheListShowsThem)
{
    struct Case
    {
        const char *name;
        std::optional<QStringList> listBefore; // none: no list on screen
        QStringList wanted;
        Paths selectedAtOnce;
        QStringList nextList;
        Paths selectedAfter;
    };
    const Case cases[] = {
        {"shown at once", QStringList{a, b}, {b}, {b}, {a, b, c}, {b}},
        {"shown by the next list", QStringList{a}, {c}, {}, {a, c}, {c}},
        {"not shown by the next list either", QStringList{a}, {c}, {}, {a, b}, {}},
        {"some now, some later", QStringList{a, b}, {b, c}, {b}, {b, c}, {b, c}},
        {"no list on screen", std::nullopt, {c, d}, {c, d}, {a, c}, {c, d}},
    };
    for (const Case &test : cases) {
        FileSelection files;
        if (test.listBefore)
            files.setVisibleURLs(*test.listBefore);
        files.selectWhenShown(test.wanted);
        EXPECT_EQ(files.selection(), test.selectedAtOnce) << test.name;
        files.setVisibleURLs(test.nextList);
        EXPECT_EQ(files.selection(), test.selectedAfter) << test.name;
        // Forgotten after the list that came: a later list brings nothing.
        files.setVisibleURLs({a, b, c, d});
        EXPECT_EQ(files.selection(), test.selectedAfter) << test.name;
    }

    // Choosing something else meanwhile forgets them.
    FileSelection files;
    files.setVisibleURLs({a});
    files.selectWhenShown({c});
    files.select(a);
    files.setVisibleURLs({a, c});
    EXPECT_EQ(files.selection(), Paths{a});
}

TEST(FileSelectionTest, SelectedPathsFollowTheListThenThePathOrder)
{
    FileSelection files;
    files.setVisibleURLs({c, a, b});
    files.setSelection({a, c, d, QStringLiteral("/h/0.txt")});
    EXPECT_EQ(files.selectedPaths(), QStringList({c, a, QStringLiteral("/h/0.txt"), d}));

    files.selectAll();
    EXPECT_EQ(files.selectedPaths(), QStringList({c, a, b}));
    files.forget({a});
    EXPECT_EQ(files.selectedPaths(), QStringList({c, b}));
    files.clearVisibleURLs();
    files.selectAll();
    EXPECT_TRUE(files.selectedPaths().isEmpty());
}

} // namespace
