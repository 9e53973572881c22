// The plan of a batch rename without a window: rows oldest first, the names
// each mode makes from edge names (hidden files, double extensions, clashes,
// characters a name cannot hold, case-only changes), what counts as a change,
// the user's own edits and the suggestions.
#include "FileOpsFixture.h"

#include "Vantrello/fileops/RenamePlan.h"

#include <gtest/gtest.h>

namespace {

using Mode = RenamePlan::Mode;

// A record in /x created `day` days into 2026.
FileItem fileOf(const QString &name, int day = 0, FileCategory category = FileCategory::documents)
{
    // Only a record is filled in; no file is made on disk.
    FileItem::Fields fields;
    fields.path = QStringLiteral("/x/") + name;
    fields.name = name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 starts a hidden name and not an extension: ".bashrc" gives none, nor
    // does "notes" (position -1), while "a.tar.gz" has its last dot at 5 and gives "gz".
    fields.ext = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    fields.category = category;
    fields.created = QDateTime(QDate(2026, 1, 1).addDays(day), QTime(12, 0));
    fields.modified = fields.created;
    return FileItem(fields);
}

// The index serves as the day, so each file is newer than the one before it. Rows sorted by age
// then keep the order of `names`, and the tables below can use list positions as row numbers.
QList<FileItem> filesNamed(const QStringList &names)
{
    QList<FileItem> files;
    for (int i = 0; i < names.size(); ++i)
        files.append(fileOf(names.at(i), i));
    return files;
}

// The proposed names in row order, without extensions, including those of rows that are off or
// refused.
QStringList newNames(const RenamePlan &plan)
{
    QStringList names;
    for (const RenamePlan::Row &row : plan.rows())
        names.append(row.newName);
    return names;
}

// The switch of each row, which is not the same as being renamed: a row can be on and still be no
// change.
QList<bool> included(const RenamePlan &plan)
{
    QList<bool> flags;
    for (const RenamePlan::Row &row : plan.rows())
        flags.append(row.include);
    return flags;
}

// Fields not set here keep the defaults of OptionsKey.
RenamePlan::OptionsKey replacing(const QString &find, const QString &replace, bool matchCase = false)
{
    RenamePlan::OptionsKey options;
    options.mode = Mode::replace;
    options.find = find;
    options.replace = replace;
    options.matchCase = matchCase;
    return options;
}

// With the defaults the numbers start at 1 and are padded to two digits, so "Trip" gives "Trip
// 01".
RenamePlan::OptionsKey pattern(const QString &base, int startAt = 1, int digits = 2)
{
    RenamePlan::OptionsKey options;
    options.mode = Mode::pattern;
    options.pattern = NamePattern{base, startAt, digits, false};
    return options;
}

// The screenshot dates from March and b.jpg from 2 January, so b.jpg heads the rows in both of the
// first cases. The base name still changes with the order given, which shows that it is chosen
// from the input list and not from the sorted rows.
TEST(RenamePlanTest, RowsAreOldestFirstAndTheBaseNameFollowsTheFirstFileGiven)
{
    FileItem::Fields shot;
    shot.path = QStringLiteral("/x/Screenshot 1.png");
    shot.name = QStringLiteral("Screenshot 1.png");
    shot.category = FileCategory::images;
    shot.isScreenshot = true;
    shot.created = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    // A screenshot gives "Screenshot", another image "Photo" and a document "File"; an empty list
    // falls back to "Photo".
    const struct {
        QList<FileItem> items;
        QString baseName;
    } cases[] = {
        {{FileItem(shot), fileOf(QStringLiteral("b.jpg"), 1, FileCategory::images)}, QStringLiteral("Screenshot")},
        {{fileOf(QStringLiteral("b.jpg"), 1, FileCategory::images), FileItem(shot)}, QStringLiteral("Photo")},
        {{fileOf(QStringLiteral("c.pdf"), 2), fileOf(QStringLiteral("b.jpg"), 1, FileCategory::images)},
         QStringLiteral("File")},
        {{}, QStringLiteral("Photo")},
    };
    for (const auto &entry : cases) {
        const RenamePlan plan(entry.items);
        SCOPED_TRACE(entry.baseName.toStdString());
        EXPECT_EQ(plan.options().pattern.baseName, entry.baseName);
        EXPECT_EQ(plan.options().mode, Mode::contents);
        // An assertion that stops the test, since the loop below indexes the rows.
        ASSERT_EQ(plan.rows().size(), entry.items.size());
        for (int i = 1; i < plan.rows().size(); ++i)
            EXPECT_LE(plan.rows().at(i - 1).item.created(), plan.rows().at(i).item.created());
        // Nothing suggested yet: every row empty and on, none a change.
        EXPECT_EQ(included(plan), QList<bool>(entry.items.size(), true));
        EXPECT_TRUE(plan.changes().isEmpty());
    }
    // Given newest first, so late.txt has to move to row 1. rowOf looks a row up by its path and
    // has no value for a path outside the plan.
    const RenamePlan plan({fileOf(QStringLiteral("late.txt"), 9), fileOf(QStringLiteral("early.txt"), 2)});
    EXPECT_EQ(plan.rows().first().item.name(), QStringLiteral("early.txt"));
    EXPECT_EQ(plan.rowOf(QStringLiteral("/x/late.txt")), 1);
    EXPECT_FALSE(plan.rowOf(QStringLiteral("/x/other.txt")).has_value());
}

// Each case: the files (oldest first), the options, the names and switches
// they make, and the rows that Rename would rename; a name a file cannot
// take is refused on its row and never renamed.
TEST(RenamePlanTest, EachModeMakesNamesFromEdgeNames)
{
    const QString slash = QStringLiteral("A name can't contain \u201C/\u201D.");
    const QString empty = QStringLiteral("A name can't be empty.");
    const QString dots = QStringLiteral("\u201C.\u201D and \u201C..\u201D can't be used as names.");
    // `names`, `include` and `problems` have one entry per file, while `changes` holds row
    // numbers. Replacing "a" by "o" works on the stem: "a.tar.gz" has the stem "a.tar" and becomes
    // "o.tor", and "notes" is unaffected and so switched off. Replacing switches on just the rows
    // it alters, whereas a pattern switches on every row, even 01.jpg whose new name "01" is its
    // old stem.
    const struct {
        const char *what;
        QStringList files;
        RenamePlan::OptionsKey options;
        QStringList names;
        QList<bool> include;
        QList<int> changes;
        QStringList problems; // per row, empty when none
    } cases[] = {
        {"a hidden file keeps its leading dot, a double extension its last part only",
         {".bashrc", "a.tar.gz", "notes"},
         replacing(QStringLiteral("a"), QStringLiteral("o")),
         {".boshrc", "o.tor", "notes"},
         {true, true, false},
         {0, 1},
         {"", "", ""}},
        {"a case-only change counts; with Match case the other case is left",
         {"img_1.jpg", "IMG_2.jpg"},
         replacing(QStringLiteral("img"), QStringLiteral("IMG"), true),
         {"IMG_1", "IMG_2"},
         {true, false},
         {0},
         {"", ""}},
        {"an empty Find gives every row its own stem, all off",
         {"a.jpg", ".hidden"},
         replacing(QString(), QStringLiteral("x")),
         {"a", ".hidden"},
         {false, false},
         {},
         {"", ""}},
        {"names that clash with each other or with a file are all kept (the renamer numbers them)",
         {"Beach 1.jpg", "beach 1.png", "b.jpg"},
         replacing(QStringLiteral("beach "), QString()),
         {"1", "1", "b"},
         {true, true, false},
         {0, 1},
         {"", "", ""}},
        {"a slash cannot be in a name",
         {"a-b.txt", "gone.txt", "x.txt"},
         replacing(QStringLiteral("-"), QStringLiteral("/")),
         {"a/b", "gone", "x"},
         {true, false, false},
         {},
         {slash, "", ""}},
        {"nor a null character",
         {"a-b.txt"},
         replacing(QStringLiteral("-"), QString(QChar(0))),
         {QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
         {true},
         {},
         {"A name can't contain a null character."}},
        {"replacing the whole stem leaves nothing",
         {"gone.txt"},
         replacing(QStringLiteral("gone"), QString()),
         {""},
         {true},
         {},
         {empty}},
        {"a stem made a dot",
         {"x.txt"},
         replacing(QStringLiteral("x"), QStringLiteral(".")),
         {"."},
         {true},
         {},
         {dots}},
        {"the pattern numbers every row, oldest first, past its digits",
         {"c.jpg", "b.jpg", "a.jpg"},
         pattern(QStringLiteral(" Trip "), 9, 1),
         {"Trip 9", "Trip 10", "Trip 11"},
         {true, true, true},
         {0, 1, 2},
         {"", "", ""}},
        {"a blank base name leaves the numbers; a number equal to the stem is no change",
         {"01.jpg", "x.jpg"},
         pattern(QStringLiteral("  ")),
         {"01", "02"},
         {true, true},
         {1},
         {"", ""}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.what);
        RenamePlan plan(filesNamed(entry.files));
        // True means that the options differed from the current ones. Even the empty Find counts,
        // because a new plan starts in the contents mode.
        EXPECT_TRUE(plan.setOptions(entry.options));
        EXPECT_EQ(newNames(plan), entry.names);
        EXPECT_EQ(included(plan), entry.include);
        // A row counts when it is on, its name differs from the stem and nothing is wrong with the
        // name. "a/b" is on and different but refused, so its list is empty.
        EXPECT_EQ(plan.changes(), entry.changes);
        // Rows without a problem become empty strings, so that the whole column is compared at
        // once.
        QStringList problems;
        for (int row = 0; row < plan.rows().size(); ++row)
            problems.append(plan.problem(row).value_or(QString()));
        EXPECT_EQ(problems, entry.problems);
        const Renamer::Renames renames = plan.renames();
        // Has to hold before the loop, which uses the same index for both lists.
        ASSERT_EQ(renames.size(), entry.changes.size());
        for (int i = 0; i < renames.size(); ++i) {
            // Each rename pairs the file with its new stem. The i-th pair belongs to row
            // changes[i] and not to row i: were only row 2 a change, it would be pair 0.
            EXPECT_EQ(renames.at(i).first.path(), plan.rows().at(entry.changes.at(i)).item.path());
            EXPECT_EQ(renames.at(i).second, entry.names.at(entry.changes.at(i)));
        }
    }
}

TEST(RenamePlanTest, TheUsersEditsLastUntilTheOptionsChange)
{
    RenamePlan plan(filesNamed({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    ASSERT_TRUE(plan.setOptions(pattern(QStringLiteral("Trip"))));
    EXPECT_EQ(plan.exampleName(), QStringLiteral("Trip 01"));

    // A switched-off row keeps its number; the same options again change
    // nothing; other options switch every row on again.
    EXPECT_TRUE(plan.setRowIncluded(2, false));
    // The setters return whether anything changed, so switching off a row that is already off
    // gives false.
    EXPECT_FALSE(plan.setRowIncluded(2, false));
    // Rows 3 and 4 keep 04 and 05 and do not close the gap that row 2 leaves.
    EXPECT_EQ(newNames(plan).mid(3), (QStringList{"Trip 04", "Trip 05"}));
    EXPECT_EQ(plan.changes(), (QList<int>{0, 1, 3, 4}));
    EXPECT_FALSE(plan.setOptions(pattern(QStringLiteral("Trip"))));
    EXPECT_FALSE(plan.rows().at(2).include);
    EXPECT_TRUE(plan.setOptions(pattern(QStringLiteral("Trips"))));
    EXPECT_EQ(included(plan), QList<bool>(5, true));

    // A typed name switches its row on unless it is blank; the typed name is
    // compared as typed, and a name it cannot take is refused on its row.
    const struct {
        // Expected after typing this name into row 1, whose file is b.jpg: whether the row is on,
        // whether it would be renamed and whether the name is refused.
        QString typed;
        bool include;
        bool change;
        bool refused;
    } typing[] = {
        {QStringLiteral("   \t"), false, false, false},
        {QStringLiteral("Beach"), true, true, false},
        {QStringLiteral("b"), true, false, false},
        {QStringLiteral(" b "), true, true, false},
        {QStringLiteral("a/b"), true, false, true},
        {QStringLiteral(".."), true, false, true},
        {QStringLiteral("B"), true, true, false}, // only the letter case differs
    };
    for (const auto &entry : typing) {
        SCOPED_TRACE(entry.typed.toStdString());
        // Switched off before each name, so that a row found on afterwards was switched on by the
        // typing. The result is ignored because the row is already off after the blank name.
        plan.setRowIncluded(1, false);
        // True each time because no entry repeats the name before it; two equal neighbours in the
        // table would break this.
        EXPECT_TRUE(plan.setRowName(1, entry.typed));
        EXPECT_EQ(plan.rows().at(1).include, entry.include);
        // "b" is the present stem and so no change, but " b " is one, as the spaces are not
        // trimmed before comparing.
        EXPECT_EQ(plan.changes().contains(1), entry.change);
        EXPECT_EQ(plan.problem(1).has_value(), entry.refused);
    }
    // Relies on "B" being the last entry of the table: typing the name that the row already has
    // changes nothing.
    EXPECT_FALSE(plan.setRowName(1, QStringLiteral("B")));
}

TEST(RenamePlanTest, SuggestionsFillTheirRowsOnlyInTheContentsMode)
{
    RenamePlan plan(filesNamed({"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}));
    // A new plan is in the contents mode and has no suggestions, so all three files still need
    // one.
    EXPECT_EQ(plan.filesToSuggest().size(), 3);
    EXPECT_TRUE(plan.awaitsSuggestion(0));

    // Filling a row takes two steps: addSuggestion stores the name under the path, then
    // showSuggestion puts it into the row and returns the row's number.
    plan.addSuggestion(QStringLiteral("/x/IMG_1.jpg"), QStringLiteral("Beach day"));
    EXPECT_EQ(plan.showSuggestion(QStringLiteral("/x/IMG_1.jpg")), 0);
    // No name could be made: the row stays empty and off, and is not refused.
    plan.addSuggestion(QStringLiteral("/x/IMG_2.jpg"), QString());
    // An empty suggestion counts as an answer. It still returns its row, and the file no longer
    // awaits a name or appears in filesToSuggest.
    EXPECT_EQ(plan.showSuggestion(QStringLiteral("/x/IMG_2.jpg")), 1);
    EXPECT_EQ(newNames(plan), (QStringList{"Beach day", "", ""}));
    // Row 2 is on because its answer is still to come, row 1 off because its answer was empty.
    EXPECT_EQ(included(plan), (QList<bool>{true, false, true}));
    EXPECT_FALSE(plan.problem(1).has_value());
    EXPECT_FALSE(plan.awaitsSuggestion(1));
    EXPECT_TRUE(plan.awaitsSuggestion(2));
    // Stops here if the list is empty, since first() needs an element.
    ASSERT_EQ(plan.filesToSuggest().size(), 1);
    EXPECT_EQ(plan.filesToSuggest().first().name(), QStringLiteral("IMG_3.jpg"));
    EXPECT_EQ(plan.changes(), QList<int>{0});

    // In another mode a suggestion is stored but its row is left; coming
    // back shows every suggestion made.
    ASSERT_TRUE(plan.setOptions(pattern(QStringLiteral("Trip"))));
    // IMG_3 has no suggestion yet, but outside the contents mode no row waits for one.
    EXPECT_FALSE(plan.awaitsSuggestion(2));
    plan.addSuggestion(QStringLiteral("/x/IMG_3.jpg"), QStringLiteral("Harbour"));
    // No value means that no row was touched, so the third row keeps its pattern name "Trip 03".
    EXPECT_FALSE(plan.showSuggestion(QStringLiteral("/x/IMG_3.jpg")).has_value());
    EXPECT_EQ(newNames(plan).last(), QStringLiteral("Trip 03"));
    // Only the mode returns to contents; the pattern set in between is passed along unchanged.
    ASSERT_TRUE(plan.setOptions(RenamePlan::OptionsKey{Mode::contents, pattern(QStringLiteral("Trip")).pattern}));
    // "Harbour" was stored while the pattern was showing and appears now without another
    // showSuggestion. The empty answer for IMG_2 is kept as well, so its row is off again.
    EXPECT_EQ(newNames(plan), (QStringList{"Beach day", "", "Harbour"}));
    EXPECT_EQ(included(plan), (QList<bool>{true, false, true}));
    EXPECT_TRUE(plan.filesToSuggest().isEmpty());
    // A path outside the plan gives no value even in the contents mode, just as with rowOf.
    EXPECT_FALSE(plan.showSuggestion(QStringLiteral("/x/elsewhere.jpg")).has_value());
}

} // namespace
