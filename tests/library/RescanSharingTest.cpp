/*
 * Checks that a rescan reuses the records of the previous snapshot where nothing about a file
 * changed, and takes the newly scanned record where anything did. Reuse is judged by identity in
 * memory, since a reused record and an equal new one read the same. The tests go from reordered
 * lists through a table that changes one field at a time to two scans of a real folder. The last
 * one also compares the rescan, field by field, with a fresh scan, so sharing can not hide a
 * change.
 */
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/LibrarySnapshot.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>
#include "support/ItemNames.h"
#include "support/RecordFields.h"
#include "support/TempHome.h"

#include <algorithm>
#include <functional>

namespace {

const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

// A record with every field filled in, each differing from its default.
FileItem::Fields fullFields()
{
    FileItem::Fields fields = downloadedReportFields(now);
    fields.lastUsed = now.addDays(-2);
    return fields;
}

// The base for the case in which an absent source name becomes an empty one. Starting from
// fullFields would test a changed name instead.
FileItem::Fields withoutSourceName()
{
    FileItem::Fields fields = fullFields();
    fields.sourceName.reset();
    return fields;
}

// A record with only what every file has: nothing kept beside it.
FileItem::Fields plainFields()
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/home/me/Documents/notes.txt");
    fields.name = QStringLiteral("notes.txt");
    fields.ext = QStringLiteral("txt");
    fields.category = FileCategory::documents;
    fields.size = 12;
    fields.created = now.addDays(-30);
    fields.modified = now.addDays(-20);
    // Deliberately the same as the creation date. Two cases in the table below depend on it: one
    // removes this date, the other moves it to another offset.
    fields.added = fields.created;
    fields.typeDescription = QStringLiteral("Plain text");
    return fields;
}

FileItem::Fields otherFields()
{
    // Shares size, dates and type description with plainFields, so the two records differ in path,
    // name, extension and category alone.
    FileItem::Fields fields = plainFields();
    fields.path = QStringLiteral("/home/me/Pictures/cat.png");
    fields.name = QStringLiteral("cat.png");
    fields.ext = QStringLiteral("png");
    fields.category = FileCategory::images;
    return fields;
}

// One record, not two equal ones: the fields of a record live in one place.
bool sameRecord(const FileItem &a, const FileItem &b)
{
    // Compares addresses, which works because path() returns a reference into the record's own
    // storage. Copies of a FileItem share that storage and so pass, as when an item is compared
    // with its copy in a list; two items built separately from the same fields do not.
    return &a.path() == &b.path();
}

TEST(RescanSharing, UnchangedRecordsAreThoseOfThePreviousSnapshotWhereverTheyNowStand)
{
    // Positions matter below: plain is 0, full is 1 and other is 2.
    const LibrarySnapshot previous = LibrarySnapshot::fromItems(
        {FileItem(plainFields()), FileItem(fullFields()), FileItem(otherFields())});
    FileItem::Fields addedFile = plainFields();
    addedFile.path = QStringLiteral("/home/me/Documents/added.txt");
    addedFile.name = QStringLiteral("added.txt");
    const FileItem added(addedFile);

    // A file came first, one went, and the rest were listed in another order.
    const LibrarySnapshot next = LibrarySnapshot::fromRescan(
        {added, FileItem(otherFields()), FileItem(plainFields())}, previous);

    // The order is that of the new scan, not of the previous snapshot. Records are matched by
    // path, so other moves from 2 to 1 and plain from 0 to 2.
    ASSERT_EQ(pathsOf(next.items()), (QStringList{addedFile.path, otherFields().path, plainFields().path}));
    EXPECT_TRUE(sameRecord(next.items()[0], added));
    EXPECT_TRUE(sameRecord(next.items()[1], previous.items()[2]));
    EXPECT_TRUE(sameRecord(next.items()[2], previous.items()[0]));
    // The lists made from the records hold the shared ones too.
    EXPECT_TRUE(sameRecord(*next.index().find(plainFields().path), previous.items()[0]));
    // value(0) returns a copy of the item, which still refers to the shared record.
    EXPECT_TRUE(sameRecord(next.byCategory(FileCategory::images).value(0), previous.items()[2]));
    EXPECT_FALSE(next.index().contains(fullFields().path));
    // added, other and plain have 12 bytes each. The full record has left the total along with the
    // index.
    EXPECT_EQ(next.totalSize(), 36);

    // Without a previous library every record is the one given.
    const FileItem fresh(plainFields());
    EXPECT_TRUE(sameRecord(LibrarySnapshot::fromRescan({fresh}, {}).items().value(0), fresh));
}

TEST(RescanSharing, ARecordWithAnyFieldChangedIsTheNewOne)
{
    // Captured by the case that sets the added date to the creation date, so that the two are
    // equal there while fullFields keeps them apart.
    const QDateTime created = fullFields().created;
    // Each case changes one field, so a comparison that forgets that field fails under the case's
    // name. The offset cases keep the same instant: QDateTime's == calls such dates equal, but
    // they read back differently, so the record must count as changed. Cases built on plainFields
    // cover optional data appearing where there was none, and those that reset or clear a field
    // cover it going away.
    const struct
    {
        const char *what;
        // A function rather than a stored value, so the record before, the one to be changed and
        // the one made again each start from their own fields.
        std::function<FileItem::Fields()> base;
        std::function<void(FileItem::Fields &)> change;
    } cases[] = {
        {"size", fullFields, [](auto &f) { f.size += 1; }},
        {"modification date", fullFields, [](auto &f) { f.modified = f.modified.addMSecs(1); }},
        {"modification instant in another offset", fullFields,
         [](auto &f) { f.modified = f.modified.toOffsetFromUtc(3600); }},
        {"creation date", fullFields, [](auto &f) { f.created = f.created.addSecs(-1); }},
        {"access date", fullFields, [](auto &f) { f.accessed = now; }},
        {"access date gone", fullFields, [](auto &f) { f.accessed.reset(); }},
        {"added date", fullFields, [](auto &f) { f.added = now; }},
        {"added date gone", fullFields, [](auto &f) { f.added.reset(); }},
        {"added date now the creation date", fullFields, [created](auto &f) { f.added = created; }},
        {"added date gone, it was the creation date", plainFields, [](auto &f) { f.added.reset(); }},
        {"added instant in another offset", plainFields,
         [](auto &f) { f.added = f.added->toOffsetFromUtc(-7200); }},
        {"last used", fullFields, [](auto &f) { f.lastUsed = now; }},
        {"last used gone", fullFields, [](auto &f) { f.lastUsed.reset(); }},
        {"last used first", plainFields, [](auto &f) { f.lastUsed = now; }},
        {"one tag more", fullFields, [](auto &f) { f.tags.append(QStringLiteral("Blue")); }},
        {"tags in another order", fullFields, [](auto &f) { std::reverse(f.tags.begin(), f.tags.end()); }},
        {"tags gone", fullFields, [](auto &f) { f.tags.clear(); }},
        {"first tag", plainFields, [](auto &f) { f.tags = {QStringLiteral("Red")}; }},
        {"origin", fullFields, [](auto &f) { f.whereFrom = {QStringLiteral("https://example.org/")}; }},
        {"origin gone", fullFields, [](auto &f) { f.whereFrom.clear(); }},
        {"first origin", plainFields, [](auto &f) { f.whereFrom = {QStringLiteral("https://example.org/")}; }},
        {"source name", fullFields, [](auto &f) { f.sourceName = QStringLiteral("Slack"); }},
        {"source name gone", fullFields, [](auto &f) { f.sourceName.reset(); }},
        {"source name empty, not absent", withoutSourceName, [](auto &f) { f.sourceName = QStringLiteral(""); }},
        {"type", fullFields, [](auto &f) { f.typeDescription = QStringLiteral("Document"); }},
        {"extension", fullFields, [](auto &f) { f.ext = QStringLiteral("pdf2"); }},
        {"category", fullFields, [](auto &f) { f.category = FileCategory::other; }},
        {"screenshot", fullFields, [](auto &f) { f.isScreenshot = true; }},
        {"in Downloads", fullFields, [](auto &f) { f.isInDownloads = false; }},
        {"name", fullFields, [](auto &f) { f.name = QStringLiteral("Report.pdf"); }},
    };
    for (const auto &c : cases) {
        const FileItem before(c.base());
        // The other record never changes and serves as a control: it must be shared in every case,
        // which shows that one changed file does not stop the reuse of its neighbors.
        const LibrarySnapshot previous = LibrarySnapshot::fromItems({FileItem(otherFields()), before});
        FileItem::Fields fields = c.base();
        c.change(fields);
        const FileItem changed(fields);

        const LibrarySnapshot next = LibrarySnapshot::fromRescan({FileItem(otherFields()), changed}, previous);
        ASSERT_EQ(next.items().size(), 2) << c.what;
        EXPECT_TRUE(sameRecord(next.items()[0], previous.items()[0])) << c.what;
        // The path still matches a previous record, so finding one by path is not enough to reuse
        // it.
        EXPECT_TRUE(sameRecord(next.items()[1], changed)) << c.what;
        EXPECT_FALSE(before.isIdenticalTo(changed)) << c.what;

        // The same record made again is interchangeable with the first.
        const LibrarySnapshot again = LibrarySnapshot::fromRescan({FileItem(c.base())}, previous);
        // The reverse check: the unchanged fields, built again, must lead back to the record in
        // the previous snapshot. Without it, a comparison that never finds two records identical
        // would pass the checks on the changed one.
        EXPECT_TRUE(sameRecord(again.items().value(0), before)) << c.what;
    }
}

// Writes the instant, the kind of time, the offset and the zone, because the instant alone would
// hide a change of offset. Noon UTC on 1 June 2024 gives "1717243200000@1/0/UTC"; moved to an
// offset of 3600 it keeps the first number and differs in the rest. A missing date gives "none".
QString describe(const std::optional<QDateTime> &date)
{
    if (!date)
        return QStringLiteral("none");
    return QStringLiteral("%1@%2/%3/%4")
        .arg(date->toMSecsSinceEpoch())
        .arg(int(date->timeSpec()))
        .arg(date->offsetFromUtc())
        .arg(QString::fromUtf8(date->timeZone().id()));
}

// Every field of every record, as the program reads it back.
QStringList describe(const QList<FileItem> &items)
{
    // One line per record, so a failed comparison of two lists points to the file that differs. An
    // absent source name is written as "(none)" to keep it apart from an empty one.
    QStringList lines;
    for (const FileItem &item : items) {
        lines.append(QStringList{item.path(), item.name(), item.ext(), QString::number(int(item.category())),
                                 QString::number(item.size()), describe(item.created()), describe(item.modified()),
                                 describe(item.accessed()), describe(item.added()), describe(item.lastUsed()),
                                 item.tags().join(u'|'), item.whereFrom().join(u'|'),
                                 item.sourceName().value_or(QStringLiteral("(none)")),
                                 QString::number(item.isScreenshot()), item.typeDescription(),
                                 QString::number(item.isInDownloads())}
                         .join(u'\t'));
    }
    return lines;
}

TEST(RescanSharing, ARescanOfAChangedTreeShowsWhatAFreshScanShows)
{
    TempHome home;
    // Has a part below one second, so dates are compared to the millisecond.
    const QDateTime then = QDateTime::fromString("2025-03-04T05:06:07.089Z", Qt::ISODateWithMs);
    const QStringList names = {"same.txt", "grown.txt", "touched.txt", "tagged.pdf", "origin.pdf", "gone.txt",
                               "renamed.txt"};
    for (const QString &name : names)
        home.createFile("Downloads/" + name, "x", then);
    ASSERT_TRUE(home.setXattr("Downloads/origin.pdf", "user.xdg.origin.url", "https://files.slack.com/x"));
    const QStringList roots = {home.filePath("Downloads")};
    const LibrarySnapshot previous = LibrarySnapshot::fromItems(scanRoots(roots).items);
    ASSERT_EQ(previous.items().size(), names.size());

    // Grows from 1 byte to 100,000 while the same date is passed, so the size is what tells the
    // two records apart.
    home.createFile("Downloads/grown.txt", QByteArray(100'000, 'x'), then);
    home.createFile("Downloads/touched.txt", "x", then.addSecs(60));
    // Setting an attribute leaves a file's modification time alone. A rescan that judged by date
    // and size would keep the old tags, and likewise the old origin in the next step.
    ASSERT_TRUE(home.setXattr("Downloads/tagged.pdf", "user.xdg.tags", "Red"));
    ASSERT_TRUE(home.setXattr("Downloads/origin.pdf", "user.xdg.origin.url", "https://github.com/x"));
    ASSERT_TRUE(QFile::remove(home.filePath("Downloads/gone.txt")));
    // The new path has no previous record, so the renamed file counts as new although its content
    // is the same.
    ASSERT_TRUE(QFile::rename(home.filePath("Downloads/renamed.txt"), home.filePath("Downloads/renamed2.txt")));
    home.createFile("Downloads/new.txt", "x", then);

    const LibrarySnapshot next = LibrarySnapshot::fromRescan(scanRoots(roots).items, previous);
    // Compared with another fresh scan of the same folder: whichever records were reused, the
    // result has to read exactly as if none had been.
    EXPECT_EQ(describe(next.items()), describe(scanRoots(roots).items));
    QStringList shared;
    for (const FileItem &item : next.items()) {
        // Null for new.txt and renamed2.txt, which the previous snapshot does not know.
        const FileItem *old = previous.index().find(item.path());
        if (old && sameRecord(*old, item))
            shared.append(item.name());
    }
    // Of the seven files, four changed in size, date, tags or origin, one was removed and one
    // renamed. That leaves same.txt as the one record to share.
    EXPECT_EQ(shared, QStringList{"same.txt"});
}

} // namespace
