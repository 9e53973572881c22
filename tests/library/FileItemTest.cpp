/*
 * Pins down what a file record gives back, which fields count for equality, and how recency orders
 * records. Many tests start from baseFields() and let variant() change only the fields they are
 * about, so a different outcome comes from that change. Equality is deliberately narrower than
 * identity: it passes over fields such as the type description and the added date, so tests about
 * storage compare fields one by one or use isIdenticalTo(). The sorting tests build bare records
 * with record() instead.
 */
#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/DateCoding.h"
#include "support/RecordFields.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fixed moment rather than the clock, so that ages such as four days come out the same on every
// run.
const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

FileItem::Fields baseFields()
{
    return downloadedReportFields(now);
}

// Applies the change to a fresh copy of the base fields before the record is made, so variants
// never affect one another.
FileItem variant(const std::function<void(FileItem::Fields &)> &change)
{
    FileItem::Fields fields = baseFields();
    change(fields);
    return FileItem(std::move(fields));
}

TEST(FileItem, KeepsFieldsAndAbsentOptionals)
{
    const FileItem item(baseFields());
    EXPECT_EQ(item.path(), QStringLiteral("/home/me/Downloads/report.pdf"));
    EXPECT_EQ(item.url(), QUrl::fromLocalFile(item.path()));
    // The four days come from the base fields, not from this test; changing the support header's
    // dates means changing this line too.
    EXPECT_EQ(item.added(), now.addDays(-4));
    EXPECT_EQ(item.sourceName(), QStringLiteral("Gmail"));
    EXPECT_EQ(item.lastUsed(), std::nullopt);

    // Resetting the optionals must read back as absent, not as an invalid date or an empty string.
    const FileItem bare = variant([](FileItem::Fields &f) {
        f.accessed.reset();
        f.added.reset();
        f.sourceName.reset();
    });
    EXPECT_EQ(bare.accessed(), std::nullopt);
    EXPECT_EQ(bare.added(), std::nullopt);
    EXPECT_EQ(bare.sourceName(), std::nullopt);

    // A default record has to be usable as it stands: empty path, size 0, no tags, and equal to
    // another default one.
    const FileItem empty;
    EXPECT_TRUE(empty.path().isEmpty());
    EXPECT_EQ(empty.size(), 0);
    EXPECT_TRUE(empty.tags().isEmpty());
    EXPECT_EQ(empty, FileItem());
}

// The library holds hundreds of thousands of records: a name that ends its
// path keeps no characters of its own, whether it came as a copy or as the
// path's own tail; any other name is kept as given.
TEST(FileItem, NameSharesThePathItEnds)
{
    const auto made = [](const QString &path, const QString &name) {
        return variant([&](FileItem::Fields &f) {
            f.path = path;
            f.name = name;
        });
    };
    // Made at run time, as a scan makes paths: a literal owns nothing to share.
    const QString path = QString::fromUtf8("/home/me/Downloads/report.pdf");
    // The first name is a separate string with equal characters, the second already points into
    // the path. The 10 is the length of "report.pdf".
    for (const FileItem &item : {made(path, QStringLiteral("report.pdf")), made(path, sharedTail(path, 10))}) {
        EXPECT_EQ(item.name(), QStringLiteral("report.pdf"));
        // Compares addresses, not text: the name has to begin exactly 10 characters before the end
        // of the path's own buffer. Equal text in a buffer of its own would fail here.
        EXPECT_EQ(item.name().constData(), item.path().constData() + item.path().size() - 10);
    }
    // Near misses: a different name, a folder from the middle of the path, the whole path, and no
    // name at all. Only the text is checked, not where it is stored.
    for (const QString &name : {QStringLiteral("other.pdf"), QStringLiteral("Downloads"), path, QString()}) {
        const FileItem item = made(path, name);
        EXPECT_EQ(item.name(), name);
        EXPECT_EQ(item.path(), path);
    }
}

// A scan interns each extension's type once and hands it to every record;
// such a record reads back as one made from the same fields, and a type
// interned again is the same one.
TEST(FileItem, InternedTypeReadsBackAsTheFields)
{
    const FileItem::Fields fields = baseFields();
    const FileItem::TypeInfo *type = FileItem::internType(fields.ext, fields.typeDescription);
    // Compares pointers: equal texts must lead to the same interned entry, not merely to an equal
    // one.
    EXPECT_EQ(FileItem::internType(QString(fields.ext), QString(fields.typeDescription)), type);
    // Extension and description are emptied in the fields, so the values read back below can only
    // have come from the interned type.
    FileItem::Fields withoutType = fields;
    withoutType.ext.clear();
    withoutType.typeDescription.clear();
    const FileItem item(std::move(withoutType), type);
    EXPECT_EQ(item.ext(), fields.ext);
    EXPECT_EQ(item.typeDescription(), fields.typeDescription);
    // Plain equality would not do, since it ignores the type description, one of the two things
    // that matter here.
    EXPECT_TRUE(item.isIdenticalTo(FileItem(fields)));
}

// Equal instants in different representations compare equal; a record
// must give back the very representation it was made with.
void expectSameDate(const std::optional<QDateTime> &actual, const std::optional<QDateTime> &expected,
                    const char *what)
{
    // Leaves this helper when only one side has a date, so that neither optional is dereferenced
    // empty. The calling test carries on with its next check.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (!expected)
        return;
    // Equality of QDateTime compares instants only: 12:00 UTC equals 13:00 at an offset of one
    // hour. The time spec and the offset are therefore checked separately.
    EXPECT_EQ(*actual, *expected) << what;
    EXPECT_EQ(actual->timeSpec(), expected->timeSpec()) << what;
    EXPECT_EQ(actual->offsetFromUtc(), expected->offsetFromUtc()) << what;
}

TEST(FileItem, AddedAndLastUsedReadBackAsGivenWhereverTheyAreKept)
{
    const QDateTime created = now.addDays(-10);
    // The same instant, written one hour (3600 seconds) ahead of UTC. It equals the creation date,
    // yet a record that simply reused that date would give back the wrong offset.
    const QDateTime sameInstantElsewhere = created.toOffsetFromUtc(3600);
    const struct
    {
        const char *what;
        std::optional<QDateTime> added;
        std::optional<QDateTime> lastUsed;
        bool plain; // no tags, origins or source: nothing else needs a separate block
    } cases[] = {
        {"added absent", std::nullopt, std::nullopt, true},
        {"added is the creation date", created, std::nullopt, true},
        {"added is the creation date, with origins", created, std::nullopt, false},
        {"added differs", now.addDays(-4), std::nullopt, true},
        {"added is the creation instant in another offset", sameInstantElsewhere, std::nullopt, true},
        {"invalid added counts as absent", QDateTime(), std::nullopt, true},
        {"last used only", std::nullopt, now.addDays(-2), true},
        {"last used and added differing", now.addDays(-4), now.addDays(-2), false},
        {"last used and added the creation date", created, now.addDays(-2), true},
    };
    // The cases cross where the added date comes from with whether the record carries anything
    // else. When plain is false, the base fields' tags, origins and source stay in place.
    for (const auto &c : cases) {
        const FileItem item = variant([&](FileItem::Fields &f) {
            f.created = created;
            f.added = c.added;
            f.lastUsed = c.lastUsed;
            if (c.plain) {
                f.tags.clear();
                f.whereFrom.clear();
                f.sourceName.reset();
            }
        });
        // An optional can hold a date that is itself invalid; the record is expected to report
        // that as no added date.
        const bool addedValid = c.added && c.added->isValid();
        expectSameDate(item.added(), addedValid ? c.added : std::nullopt, c.what);
        expectSameDate(item.lastUsed(), c.lastUsed, c.what);
        expectSameDate(item.created(), created, c.what);
        // Guards the setup as well: a plain record must really have no tags, and any other must
        // still have those of the base fields.
        EXPECT_EQ(item.tags().isEmpty(), c.plain) << c.what;
        EXPECT_EQ(item.sourceName().has_value(), !c.plain) << c.what;
    }
}

struct EqualityCase
{
    const char *what;
    std::function<void(FileItem::Fields &)> change;
    bool equal;
};

// Each row changes one field and says whether the record still equals the base. Size, modification
// date, path and the tags with their order count; the dates of access, adding and creation, the
// origins, the source name and the type description do not. A difference of one byte or one
// millisecond is enough.
TEST(FileItem, EqualityUsesPathModifiedSizeAndOrderedTags)
{
    const EqualityCase cases[] = {
        {"access date", [](auto &f) { f.accessed = now; }, true},
        {"no access date", [](auto &f) { f.accessed.reset(); }, true},
        {"added date", [](auto &f) { f.added = now; }, true},
        {"type description", [](auto &f) { f.typeDescription = QStringLiteral("Document"); }, true},
        {"where-from list", [](auto &f) { f.whereFrom.clear(); }, true},
        {"source name", [](auto &f) { f.sourceName.reset(); }, true},
        {"creation date", [](auto &f) { f.created = now; }, true},
        {"size", [](auto &f) { f.size += 1; }, false},
        {"modification date", [](auto &f) { f.modified = f.modified.addMSecs(1); }, false},
        {"tag order", [](auto &f) { std::reverse(f.tags.begin(), f.tags.end()); }, false},
        {"one tag less", [](auto &f) { f.tags.removeLast(); }, false},
        {"path", [](auto &f) { f.path += QStringLiteral("x"); }, false},
    };
    const FileItem base(baseFields());
    for (const EqualityCase &c : cases) {
        const FileItem other = variant(c.change);
        // Asked in both directions, because equality has to be symmetric.
        EXPECT_EQ(base == other, c.equal) << c.what;
        EXPECT_EQ(other == base, c.equal) << c.what;
    }
}

// Equal records must have equal hashes, while unequal ones may share one. The re-read record
// differs only in its access date and so is taken as already present; the bigger one hashes alike
// but is unequal, so the set grows to 2.
TEST(FileItem, SetHoldsRecordsOfOneUrlOnlyWhenTheyDiffer)
{
    const FileItem base(baseFields());
    const FileItem bigger = variant([](auto &f) { f.size = 8192; });
    const FileItem reRead = variant([](auto &f) { f.accessed = now; });
    EXPECT_EQ(qHash(base), qHash(bigger));

    QSet<FileItem> set;
    set.insert(base);
    set.insert(reRead);
    EXPECT_EQ(set.size(), 1);
    set.insert(bigger);
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains(base));
    EXPECT_TRUE(set.contains(bigger));
}

// Covers either date being the later one, a file without an added date, where the modification
// date stands alone, and a file whose only date is distantPast().
TEST(FileItem, RecencyIsTheLaterOfAddedAndModified)
{
    const FileItem addedLater = variant([](auto &f) {
        f.added = now;
        f.modified = now.addDays(-3);
    });
    EXPECT_EQ(recencyDate(addedLater), now);
    const FileItem modifiedLater = variant([](auto &f) {
        f.added = now.addDays(-3);
        f.modified = now;
    });
    EXPECT_EQ(recencyDate(modifiedLater), now);
    const FileItem neverAdded = variant([](auto &f) {
        f.added.reset();
        f.modified = now.addYears(-30);
    });
    EXPECT_EQ(recencyDate(neverAdded), now.addYears(-30));
    const FileItem noDates = variant([](auto &f) {
        f.added.reset();
        f.modified = distantPast();
    });
    EXPECT_EQ(recencyDate(noDates), distantPast());
}

// Leaves name, size and tags at their defaults. The paths differ, and path is part of equality, so
// the sorting test can tell the records apart.
FileItem record(const QString &path, const QDateTime &modified, const std::optional<QDateTime> &added)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.modified = modified;
    fields.added = added;
    return FileItem(std::move(fields));
}

// All three ties have a recency of three days ago, by different routes: tie1 was modified then,
// tie2 was modified five days ago but added three days ago, and tie3 has both dates at three days.
TEST(FileItem, SortByRecencyNewestFirstAndStable)
{
    const FileItem addedYesterday = record("/a", now.addYears(-1), now.addDays(-1));
    const FileItem modifiedTwoDaysAgo = record("/b", now.addDays(-2), std::nullopt);
    const FileItem tie1 = record("/t1", now.addDays(-3), std::nullopt);
    const FileItem tie2 = record("/t2", now.addDays(-5), now.addDays(-3));
    const FileItem tie3 = record("/t3", now.addDays(-3), now.addDays(-3));
    const FileItem oldest = record("/o", distantPast(), std::nullopt);

    QList<FileItem> items = {oldest, tie1, modifiedTwoDaysAgo, tie2, addedYesterday, tie3};
    sortByRecency(items);
    const QList<FileItem> expected = {addedYesterday, modifiedTwoDaysAgo, tie1, tie2, tie3, oldest};
    EXPECT_EQ(items, expected);

    // The same ties in the opposite order must stay as they are. Without this, a sort that broke
    // ties by path would pass the check above, where the input order happens to match the path
    // order.
    QList<FileItem> reversedTies = {tie3, tie2, tie1};
    sortByRecency(reversedTies);
    EXPECT_EQ(reversedTies, (QList<FileItem>{tie3, tie2, tie1}));
}

} // namespace
