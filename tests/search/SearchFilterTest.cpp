/*
 * Builds file records in memory, runs searches over them and compares the paths found with a
 * written-out list or with what asking filter.matches() record by record gives. Filters come from
 * the factory functions or from parsing a query, and go through SearchFilter::apply together with
 * maps from path to read text and to labels. Because apply works differently on short and long
 * lists, the fixture repeats its searches with padding records added, and other tests build lists
 * of thousands. Labels, equality, text signatures and the quick name test are checked directly.
 */
#include "Vantrello/library/GramSignature.h"
#include "Vantrello/search/SearchFilter.h"
#include "Vantrello/search/SearchText.h"

#include <gtest/gtest.h>

#include <functional>

#include <random>
#include <thread>
#include <vector>
#include "support/ItemNames.h"

namespace {

using F = SearchFilter;
using Texts = IndexedTexts;
using Labels = QHash<QString, QStringList>;

// The zone is named outright, so the dates and the searches built on them do not shift with the
// zone of the machine that runs the tests.
QDateTime utc(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

// The tests fill this by position and leave off what they do not need, so the order of the members
// matters: moving one would change what the existing initialisers mean. A record with only a path
// is an empty file of category other, dated 1 January 2025.
struct Record
{
    QString path = {};
    FileCategory category = FileCategory::other;
    qint64 size = 0;
    QDateTime modified = utc(2025, 1, 1);
    std::optional<QDateTime> added = {};
    QStringList tags = {};
    QStringList whereFrom = {};
    std::optional<QString> sourceName = {};
    bool isScreenshot = false;
};

// Derives name and extension from the path, so a test states them once. Without a slash
// lastIndexOf gives -1 and the whole path becomes the name; with a slash at the end the name is
// empty.
FileItem file(const Record &record)
{
    FileItem::Fields fields;
    fields.path = record.path;
    fields.name = record.path.mid(record.path.lastIndexOf(u'/') + 1);
    const qsizetype dot = fields.name.lastIndexOf(u'.');
    // A dot at position 0 does not start an extension, so ".profile" has none, and neither has a
    // name without a dot. "c.PDF" gives "pdf": the record's extension is in lower case even where
    // the name is not.
    fields.ext = dot > 0 ? fields.name.mid(dot + 1).toLower() : QString();
    fields.category = record.category;
    fields.size = record.size;
    // Creation and modification share one date, so a test that wants the two sides of the recency
    // date to differ has to set the added date.
    fields.created = record.modified;
    fields.modified = record.modified;
    fields.added = record.added;
    fields.tags = record.tags;
    fields.whereFrom = record.whereFrom;
    fields.sourceName = record.sourceName;
    fields.isScreenshot = record.isScreenshot;
    return FileItem(fields);
}

TEST(SearchFilterLabels, everyKindReadsAsItsChip)
{
    struct Case
    {
        SearchFilter filter;
        const char *label;
        const char *symbol;
    };
    // Sizes are written in decimal units: 1,500,000 reads as 1.5 MB, and the largest qint64, about
    // 9.22 times 10 to the 18th, as 9.22 EB. A folder gets a capital letter in its label while a
    // source stays as it was given. An empty word still gives a label, just the two quotation
    // marks.
    const Case cases[] = {
        {F::categoryFilter(FileCategory::images), "Images", "photo.on.rectangle.angled"},
        {F::categoryFilter(FileCategory::videos), "Videos", "film"},
        {F::categoryFilter(FileCategory::music), "Music", "music.note"},
        {F::categoryFilter(FileCategory::documents), "Documents", "doc.text"},
        {F::categoryFilter(FileCategory::archives), "Archives", "archivebox"},
        {F::categoryFilter(FileCategory::apps), "Apps", "app.badge"},
        {F::categoryFilter(FileCategory::code), "Code", "chevron.left.forwardslash.chevron.right"},
        {F::categoryFilter(FileCategory::other), "Other", "questionmark.folder"},
        {F::extensionsFilter({QStringLiteral("pdf")}, QStringLiteral("PDF")), "PDF", "doc"},
        {F::screenshotFilter(), "Screenshots", "camera.viewfinder"},
        {F::dateRangeFilter(std::nullopt, std::nullopt, QStringLiteral("Past 7 days")), "Past 7 days", "calendar"},
        {F::minSizeFilter(5'000'000), "Over 5 MB", "scalemass"},
        {F::maxSizeFilter(1'500'000), "Under 1.5 MB", "scalemass"},
        {F::minSizeFilter(0), "Over Zero KB", "scalemass"},
        {F::minSizeFilter(std::numeric_limits<qint64>::max()), "Over 9.22 EB", "scalemass"},
        {F::sourceFilter(QStringLiteral("gmail")), "From gmail", "arrow.down.circle"},
        {F::folderFilter(QStringLiteral("downloads")), "In Downloads", "folder"},
        {F::textFilter(QStringLiteral("annual report")), "\u201Cannual report\u201D", "text.magnifyingglass"},
        {F::textFilter(QString()), "\u201C\u201D", "text.magnifyingglass"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.filter.label(), QString::fromUtf8(c.label));
        EXPECT_EQ(c.filter.symbol(), QString::fromUtf8(c.symbol));
    }
}

TEST(SearchFilterEquality, comparesKindAndPayload)
{
    const auto ab = F::extensionsFilter({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("X"));
    // Ends up with the same two members as the set above, but by another route: a hundred numbers
    // go in first, then b before a, and the numbers come out again. The two sets may therefore be
    // walked in different orders, and neither equality nor the hash may depend on that.
    QSet<QString> reversed;
    for (int i = 0; i < 100; ++i)
        reversed.insert(QString::number(i));
    reversed.insert(QStringLiteral("b"));
    reversed.insert(QStringLiteral("a"));
    for (int i = 0; i < 100; ++i)
        reversed.remove(QString::number(i));
    const auto ba = F::extensionsFilter(reversed, QStringLiteral("X"));
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(qHash(ab), qHash(ba));
    // The label takes part in the comparison: the same extensions under another label make a
    // different filter.
    EXPECT_NE(ab, F::extensionsFilter({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("Y")));
    // The same number or word under another kind is a different filter, so the kind has to be
    // compared along with the value.
    EXPECT_NE(F::minSizeFilter(5), F::maxSizeFilter(5));
    EXPECT_NE(F::textFilter(QStringLiteral("x")), F::sourceFilter(QStringLiteral("x")));
    const QDateTime day = utc(2025, 1, 1);
    // An open start and an open end are not interchangeable, even with the same day and label.
    EXPECT_NE(F::dateRangeFilter(day, std::nullopt, QStringLiteral("L")),
              F::dateRangeFilter(std::nullopt, day, QStringLiteral("L")));
    // Date ranges are equal when they mean the same instant. Midnight UTC is 09:00 in Tokyo, and
    // the zone it is expressed in makes no difference.
    EXPECT_EQ(F::dateRangeFilter(day, std::nullopt, QStringLiteral("L")),
              F::dateRangeFilter(day.toTimeZone(QTimeZone("Asia/Tokyo")), std::nullopt, QStringLiteral("L")));
}

class SearchFilterMatching : public ::testing::Test
{
protected:
    // apply() over a large list tests texts and labels up front; over a short
    // one it looks each file up; over a whole library it decides on the
    // records' keys and reads a record only where they cannot. All must find
    // the same files.
    QStringList found(const QList<SearchFilter> &filters, const QList<FileItem> &items, const Texts &texts = {},
                      const Labels &labels = {})
    {
        // This result, from the list as given, is the one returned. The longer lists below serve
        // only as a cross-check and must agree with it.
        const QStringList applied = pathsOf(SearchFilter::apply(filters, items, texts, labels));
        // The first padding makes the list longer than the texts and labels together: with three
        // texts and one label, five records are added. The second brings it past 5,000 records
        // whatever the maps hold.
        for (const qsizetype padding : {texts.size() + labels.size() + 1, qsizetype(5000)}) {
            QList<FileItem> padded = items;
            for (qsizetype i = 0; i < padding; ++i)
                padded.append(file({QStringLiteral("/pad/%1.none").arg(i)}));
            // Padding records can match too: they are empty files dated 1 January 2025, so an
            // upper size bound finds them. They are dropped by their path before comparing, which
            // means a test's own paths must not start with /pad/. As they stand behind the test's
            // records, they do not disturb the order of those.
            QStringList indexed = pathsOf(SearchFilter::apply(filters, padded, texts, labels));
            indexed.removeIf([](const QString &path) { return path.startsWith(QLatin1String("/pad/")); });
            EXPECT_EQ(applied, indexed) << padding << " records added";
        }
        return applied;
    }
};

TEST_F(SearchFilterMatching, noFiltersFindNothing)
{
    // With no filters there is no condition to fail, yet the answer is nothing and not the whole
    // list.
    EXPECT_TRUE(found({}, {file({QStringLiteral("/a.txt")})}).isEmpty());
}

TEST_F(SearchFilterMatching, typeFiltersAreAlternativesAndConditionsMustAllHold)
{
    // The sizes sit on and around the bounds used below: exact.pdf has exactly 5,000,000 bytes and
    // small.png exactly 10. song.mp3 is big enough for the size filters but belongs to neither of
    // the types asked for together.
    const QList<FileItem> items{
        file({QStringLiteral("/h/big.png"), FileCategory::images, 6'000'000}),
        file({QStringLiteral("/h/small.png"), FileCategory::images, 10}),
        file({QStringLiteral("/h/exact.pdf"), FileCategory::documents, 5'000'000}),
        file({QStringLiteral("/h/song.mp3"), FileCategory::music, 9'000'000}),
        file({QStringLiteral("/h/shot.heic"), FileCategory::images, 1, utc(2025, 1, 1), {}, {}, {}, {}, true}),
    };
    const auto images = F::categoryFilter(FileCategory::images);
    const auto pdf = F::extensionsFilter({QStringLiteral("pdf")}, QStringLiteral("PDF"));
    EXPECT_EQ(found({images, pdf}, items),
              (QStringList{"/h/big.png", "/h/small.png", "/h/exact.pdf", "/h/shot.heic"}));
    // The size condition stands between the two type filters, so their position in the list must
    // not matter. Of the records of either type, small.png with 10 bytes and shot.heic with 1 byte
    // fail the size; big.png and exact.pdf remain.
    EXPECT_EQ(found({images, F::minSizeFilter(5'000'000), pdf}, items), (QStringList{"/h/big.png", "/h/exact.pdf"}));
    EXPECT_EQ(found({F::screenshotFilter()}, items), QStringList{"/h/shot.heic"});
    // Only conditions: any type passes; both bounds are inclusive.
    EXPECT_EQ(found({F::minSizeFilter(5'000'000), F::maxSizeFilter(6'000'000)}, items),
              (QStringList{"/h/big.png", "/h/exact.pdf"}));
    // The 10 bytes of small.png equal the bound and pass. Padding records of 0 bytes pass as well,
    // which is the case found() has to strip them for.
    EXPECT_EQ(found({F::maxSizeFilter(10)}, items), (QStringList{"/h/small.png", "/h/shot.heic"}));
}

TEST_F(SearchFilterMatching, datesCompareTheRecencyDate)
{
    // The range is half open: a file dated exactly at the start is in, one dated exactly at the
    // end is out. The records lie on both edges and one millisecond before the start.
    const QDateTime from = utc(2025, 5, 1);
    const QDateTime to = utc(2025, 5, 2);
    const QList<FileItem> items{
        file({QStringLiteral("/atFrom"), FileCategory::other, 0, from}),
        file({QStringLiteral("/atTo"), FileCategory::other, 0, to}),
        file({QStringLiteral("/before"), FileCategory::other, 0, from.addMSecs(-1)}),
        // Added today, modified long ago: judged by the added date.
        file({QStringLiteral("/addedInside"), FileCategory::other, 0, utc(2024, 1, 1), utc(2025, 5, 1, 12)}),
        // Added long ago, modified inside: the later date counts.
        file({QStringLiteral("/modifiedInside"), FileCategory::other, 0, utc(2025, 5, 1, 6), utc(2020, 1, 1)}),
    };
    // /atTo is missing here and in the next search because its date equals the end. Two ranges
    // that meet at one moment therefore never both claim a file, and the last search, which starts
    // at that moment, does find it.
    EXPECT_EQ(found({F::dateRangeFilter(from, to, QStringLiteral("r"))}, items),
              (QStringList{"/atFrom", "/addedInside", "/modifiedInside"}));
    EXPECT_EQ(found({F::dateRangeFilter(std::nullopt, to, QStringLiteral("r"))}, items),
              (QStringList{"/atFrom", "/before", "/addedInside", "/modifiedInside"}));
    EXPECT_EQ(found({F::dateRangeFilter(to, std::nullopt, QStringLiteral("r"))}, items), QStringList{"/atTo"});
}

TEST_F(SearchFilterMatching, sourcesAndFolders)
{
    // The three downloads reach "gmail" by different ways: a through its source name, b through
    // the second of its origins and in capitals, c through an origin although its source name says
    // something else.
    const QList<FileItem> items{
        file({QStringLiteral("/h/Downloads/a.pdf"), FileCategory::documents, 0, utc(2025, 1, 1), {}, {}, {},
              QStringLiteral("Gmail")}),
        file({QStringLiteral("/h/Downloads/b.pdf"), FileCategory::documents, 0, utc(2025, 1, 1), {}, {},
              {QStringLiteral("https://example.org/x"), QStringLiteral("https://MAIL.GMAIL.COM/y")}}),
        file({QStringLiteral("/h/Downloads/c.pdf"), FileCategory::documents, 0, utc(2025, 1, 1), {}, {},
              {QStringLiteral("https://gmail.com/")}, QStringLiteral("Outlook")}),
        file({QStringLiteral("/h/Work/DESKTOP/deep/d.txt")}),
        file({QStringLiteral("/h/desktop.png")}),
        file({QStringLiteral("/h/Desktop\u0301/e.txt")}),
    };
    EXPECT_EQ(found({F::sourceFilter(QStringLiteral("gmail"))}, items),
              (QStringList{"/h/Downloads/a.pdf", "/h/Downloads/b.pdf", "/h/Downloads/c.pdf"}));
    // The folder may lie at any depth and in any case, but it has to be a whole path component.
    // desktop.png is a file name and not a folder, and the accent on the last letter of the other
    // folder makes it a different word.
    EXPECT_EQ(found({F::folderFilter(QStringLiteral("desktop"))}, items), QStringList{"/h/Work/DESKTOP/deep/d.txt"});
    EXPECT_EQ(found({F::folderFilter(QStringLiteral("downloads"))}, items).size(), 3);
}

TEST(SearchFilterNames, eachSourceNameAndExtensionAnswersForTheRecordsWithIt)
{
    // Over a whole library a source name or an extension is tested once for
    // all the records that carry it, and the origins are read only where the
    // name fails; past the names that can be numbered, records are read one
    // by one.
    QList<FileItem> items{
        file({QStringLiteral("/h/a.pdf"), FileCategory::documents, 0, utc(2025, 1, 1), {}, {}, {}, QString()}),
        file({QStringLiteral("/h/b.pdf"), FileCategory::documents, 0, utc(2025, 1, 1), {}, {},
              {QStringLiteral("https://gmail.com/b")}, QString()}),
        file({QStringLiteral("/h/c.PDF"), FileCategory::documents, 0, utc(2025, 1, 1), {}, {},
              {QStringLiteral("https://example.org/c")}, QStringLiteral("Outlook")}),
        file({QStringLiteral("/h/d.pdfx"), FileCategory::documents, 0, utc(2025, 1, 1), {}, {}, {},
              QStringLiteral("GMAIL")}),
    };
    // Each round brings a source name and an extension of its own. Both markers in the pattern
    // take the same number, so round 7 gives "7.e7" from "source 7".
    for (int i = 0; i < 70'000; ++i)
        items.append(file({QStringLiteral("/h/s/%1.e%1").arg(i), FileCategory::documents, 0, utc(2025, 1, 1), {}, {},
                           {}, QStringLiteral("source %1").arg(i)}));
    const auto found = [&items](const SearchFilter &filter) { return pathsOf(F::apply({filter}, items, {}, {})); };
    // b.pdf has an empty source name and is found by its origin; d.pdfx is found by its name in
    // capitals. This shows both that the origins are still read after the name fails and that they
    // are not needed when it holds.
    EXPECT_EQ(found(F::sourceFilter(QStringLiteral("gmail"))), (QStringList{"/h/b.pdf", "/h/d.pdfx"}));
    EXPECT_EQ(found(F::sourceFilter(QStringLiteral("example"))), QStringList{"/h/c.PDF"});
    EXPECT_EQ(found(F::sourceFilter(QStringLiteral("outlook"))), QStringList{"/h/c.PDF"});
    EXPECT_EQ(found(F::sourceFilter(QStringLiteral("source 69999"))), QStringList{"/h/s/69999.e69999"});
    // The name is searched for as a part: "source 1234" itself and "source 12340" to "source
    // 12349" make eleven.
    EXPECT_EQ(found(F::sourceFilter(QStringLiteral("source 1234"))).size(), 11);
    // Each name contains the empty string, so an empty source needs a rule of its own: it finds
    // nothing.
    EXPECT_TRUE(found(F::sourceFilter(QString())).isEmpty());
    const auto extensions = [](std::initializer_list<QString> list) {
        return F::extensionsFilter(QSet<QString>(list), QStringLiteral("X"));
    };
    // Extensions are compared whole, so pdfx is not found by pdf. c.PDF is found because file()
    // stores its extension in lower case.
    EXPECT_EQ(found(extensions({QStringLiteral("pdf")})), (QStringList{"/h/a.pdf", "/h/b.pdf", "/h/c.PDF"}));
    EXPECT_EQ(found(extensions({QStringLiteral("pdfx"), QStringLiteral("e7")})),
              (QStringList{"/h/d.pdfx", "/h/s/7.e7"}));
    // The filter's own extensions are taken as they are given: "PDF" in capitals equals no stored
    // lower-case extension, so only e69999 finds a file.
    EXPECT_EQ(found(extensions({QStringLiteral("e69999"), QStringLiteral("PDF")})), QStringList{"/h/s/69999.e69999"});
}

TEST(SearchFilterNames, aTypeFilterThatHoldsByItsKeysKeepsARecordAnEarlierOneMustRead)
{
    // Past the extensions that can be numbered, an extension filter reads
    // the record; a later type filter that holds by the keys alone still
    // keeps it, as either type filter suffices.
    QList<FileItem> items{file({QStringLiteral("/h/a.pdf"), FileCategory::documents})};
    // These 70,000 different extensions come before the two records appended below, so that the
    // extensions of those two are met late. Moving the two to the front would take away the case
    // this test is about.
    for (int i = 0; i < 70'000; ++i)
        items.append(file({QStringLiteral("/h/s/%1.e%1").arg(i), FileCategory::documents}));
    items.append(file({QStringLiteral("/h/s/photo.e69999x"), FileCategory::images}));
    items.append(file({QStringLiteral("/h/s/shot.e69998x"), FileCategory::other, 0, utc(2025, 1, 1), {}, {}, {}, {},
                       true}));
    const SearchFilter pdf = F::extensionsFilter({QStringLiteral("pdf")}, QStringLiteral("PDF"));
    // photo.e69999x is no pdf and is kept by its category alone. Taking the first type filter's
    // failure as final would lose it.
    EXPECT_EQ(pathsOf(F::apply({pdf, F::categoryFilter(FileCategory::images)}, items, {}, {})),
              (QStringList{"/h/a.pdf", "/h/s/photo.e69999x"}));
    // The size condition holds for any of these records, as a size of 0 reaches a bound of 0. It
    // adds a condition to the two type filters without removing anything, so shot.e69998x must
    // still come through by its screenshot flag.
    EXPECT_EQ(pathsOf(F::apply({pdf, F::screenshotFilter(), F::minSizeFilter(0)}, items, {}, {})),
              (QStringList{"/h/a.pdf", "/h/s/shot.e69998x"}));
}

TEST(SearchFilterFolders, eachFolderAnswersForTheRecordsInIt)
{
    // Over a whole library the folder filter is decided once per folder and
    // handed down to the folders below; it must find exactly the records
    // that reading each path finds, also where the name reaches back over
    // the slash (a combining mark) or lower-cases to ASCII, and in folders
    // beyond ASCII.
    struct Case
    {
        const char16_t *path;
        const char16_t *folder;
        std::optional<bool> found; // absent where only agreement matters
    };
    // The results fit a search for the folder between two slashes in the lower-cased path.
    // "/h/Downloads" fails because its last part is the file's name, and "Downloads/a.txt" because
    // no slash comes before it. A filter may span two levels, as "a/b" does, and an empty one
    // finds the double slash. The filter's own text is not lower-cased, so "Desktop" finds
    // nothing.
    const Case cases[] = {
        {u"/h/Downloads/a.pdf", u"downloads", true},
        {u"/h/DOWNLOADS/x/y/a.pdf", u"downloads", true},
        {u"/h/Downloads", u"downloads", false},
        {u"/h/Downloads/", u"downloads", true},
        {u"/h/Downloads/́a.txt", u"downloads", false},
        {u"/h/Downloads/Kelvin.txt", u"downloads", true},
        {u"/h/Downloads/İstanbul.txt", u"downloads", true},
        {u"/h/my downloads/a.txt", u"downloads", false},
        {u"/h/x/downloads.txt", u"downloads", false},
        {u"/h/Übrig/Downloads/a.txt", u"downloads", true},
        {u"/h/Downloadś/a.txt", u"downloads", false},
        {u"/h/؀/Downloads/a.txt", u"downloads", {}},
        {u"relative/Downloads/a.txt", u"downloads", true},
        {u"Downloads/a.txt", u"downloads", false},
        {u"/h//Downloads/a.txt", u"downloads", true},
        {u"no slash", u"downloads", false},
        {u"/h/Kits/a.txt", u"kits", true},
        {u"/h/Kits/a.txt", u"kits", true},
        {u"/h/İndir/a.txt", u"i̇ndir", true},
        {u"/h/Indir/a.txt", u"i̇ndir", false},
        {u"/h/Café/a.txt", u"café", true},
        {u"/h/Café/a.txt", u"café", true},
        {u"/h/A/B/x.txt", u"a/b", true},
        {u"/h/A/C/x.txt", u"a/b", false},
        {u"/h/Desktop/x.txt", u"Desktop", false},
        {u"/h//x.txt", u"", true},
    };
    QList<FileItem> items;
    for (const Case &c : cases)
        items.append(file({QString::fromUtf16(c.path)}));
    // Fills the list up to 5,000 records spread over 21 folders such as /pad/4/Downloads1. Their
    // names only begin with the word searched for, so a folder test that accepts a beginning would
    // find thousands too many.
    for (qsizetype i = 0; items.size() < 5000; ++i)
        items.append(file({QStringLiteral("/pad/%1/Downloads%2/%3.none").arg(i % 7).arg(i % 3).arg(i)}));
    for (const Case &c : cases) {
        const F filter = F::folderFilter(QString::fromUtf16(c.folder));
        const QStringList found = pathsOf(F::apply({filter}, items, {}, {}));
        // The reference is filter.matches() on one record at a time, which takes no decision for a
        // whole folder. Comparing full lists also checks the order and the padding records.
        QStringList expected;
        for (const FileItem &item : std::as_const(items)) {
            if (filter.matches(item, {}, {}))
                expected.append(item.path());
        }
        EXPECT_EQ(found, expected) << QString::fromUtf16(c.folder).toStdString();
        // Agreement alone would not notice both ways being wrong together, so the cases with a
        // stated answer are checked against it too.
        if (c.found) {
            EXPECT_EQ(found.contains(QString::fromUtf16(c.path)), *c.found)
                << QString::fromUtf16(c.path).toStdString() << " / " << QString::fromUtf16(c.folder).toStdString();
        }
    }
}

TEST_F(SearchFilterMatching, textLooksAtNameTagsFolderTextAndLabels)
{
    // The word may be a part of a name or a tag, but the folder has to equal it: a.pdf is found by
    // its tag "Invoices", while f.pdf in the folder "Invoices" is not.
    const QList<FileItem> items{
        file({QStringLiteral("/h/Invoice-2024.pdf")}),
        file({QStringLiteral("/h/a.pdf"), FileCategory::other, 0, utc(2025, 1, 1), {}, {QStringLiteral("Invoices")}}),
        file({QStringLiteral("/h/Invoice/b.pdf")}),
        file({QStringLiteral("/h/c.png")}),
        file({QStringLiteral("/h/d.png")}),
        file({QStringLiteral("/h/e.png")}),
        file({QStringLiteral("/h/Invoices/f.pdf")}),
        file({QStringLiteral("/h/g.txt")}),
    };
    // Read text is compared without case and accents, so c.png and d.png are both found by
    // "invoice". The third text holds no match and must not bring in g.txt.
    const Texts texts{{QStringLiteral("/h/c.png"), QStringLiteral("TOTAL DUE\nINVOICE #4")},
                      {QStringLiteral("/h/d.png"), QStringLiteral("Re: \u00EDnvoice")},
                      {QStringLiteral("/h/g.txt"), QStringLiteral("nothing to see")}};
    const Labels labels{{QStringLiteral("/h/e.png"), {QStringLiteral("paper"), QStringLiteral("invoice")}}};
    EXPECT_EQ(found({F::textFilter(QStringLiteral("invoice"))}, items, texts, labels),
              (QStringList{"/h/Invoice-2024.pdf", "/h/a.pdf", "/h/Invoice/b.pdf", "/h/c.png", "/h/d.png", "/h/e.png"}));
    // An empty word finds nothing, not even a file that has an empty label or a label with an
    // empty first word.
    EXPECT_TRUE(found({F::textFilter(QString())}, items, texts,
                      {{QStringLiteral("/h/g.txt"), {QString(), QStringLiteral(" x")}}})
                    .isEmpty());
}

TEST_F(SearchFilterMatching, labelsReadTheWordWithoutItsPluralS)
{
    const QList<FileItem> items{
        file({QStringLiteral("/h/1.jpg")}), file({QStringLiteral("/h/2.jpg")}), file({QStringLiteral("/h/3.jpg")}),
        file({QStringLiteral("/h/4.jpg")}), file({QStringLiteral("/h/cat.png")}), file({QStringLiteral("/h/6.jpg")}),
    };
    // The labels hold the word whole, first and last, followed by near-misses: a plural label, the
    // two letters "bu" and a longer word that merely begins with "cat".
    const Labels labels{{QStringLiteral("/h/1.jpg"), {QStringLiteral("cat")}},
                        {QStringLiteral("/h/2.jpg"), {QStringLiteral("cat food")}},
                        {QStringLiteral("/h/3.jpg"), {QStringLiteral("tabby cat")}},
                        {QStringLiteral("/h/4.jpg"), {QStringLiteral("dogs"), QStringLiteral("bu")}},
                        {QStringLiteral("/h/6.jpg"), {QStringLiteral("catalog")}}};
    // "cats" is read as "cat" for labels and then has to equal the label, its first word or its
    // last. "catalog" does not qualify, and cat.png is not found either, since names are searched
    // for the word as it was typed.
    EXPECT_EQ(found({F::textFilter(QStringLiteral("cats"))}, items, {}, labels),
              (QStringList{"/h/1.jpg", "/h/2.jpg", "/h/3.jpg"}));
    // Only the searched word loses its s, never the label: "dog" does not find the label "dogs".
    EXPECT_TRUE(found({F::textFilter(QStringLiteral("dog"))}, items, {}, labels).isEmpty());
    // A word as short as "bus" keeps its s. Otherwise it would become "bu" and find 4.jpg.
    EXPECT_TRUE(found({F::textFilter(QStringLiteral("bus"))}, items, {}, labels).isEmpty());
}

TEST_F(SearchFilterMatching, charactersCompareAsTheyAreSeen)
{
    const QList<FileItem> items{
        file({QStringLiteral("/h/Cafe\u0301 menu.txt")}), // decomposed é
        file({QStringLiteral("/h/CAF\u00C9.txt")}),       // composed É
        file({QStringLiteral("/h/cafe.txt")}),
        file({QStringLiteral("/h/\u212Aelvin.txt")}), // Kelvin sign lower-cases to k
        file({QStringLiteral("/h/x.txt")}),
    };
    const Texts texts{{QStringLiteral("/h/x.txt"), QStringLiteral("\u00C9T\u00C9 2024 \u0130stanbul STRASSE")}};
    // The word is given with a composed letter and must find the decomposed spelling and the
    // capital one alike. The plain "cafe.txt" stays out, since in names the accent counts.
    EXPECT_EQ(found({F::textFilter(QStringLiteral("caf\u00E9"))}, items, texts),
              (QStringList{"/h/Cafe\u0301 menu.txt", "/h/CAF\u00C9.txt"}));
    // "cafe" is not a part of "café": the accent belongs to its letter.
    EXPECT_EQ(found({F::textFilter(QStringLiteral("cafe"))}, items, texts), QStringList{"/h/cafe.txt"});
    EXPECT_EQ(found({F::textFilter(QStringLiteral("kelvin"))}, items, texts), QStringList{"/h/\u212Aelvin.txt"});
    for (const char *word : {"ete", "istanbul", "stra\u00DFe", "\u00E9t\u00E9"})
        EXPECT_EQ(found({F::textFilter(QString::fromUtf8(word))}, items, texts), QStringList{"/h/x.txt"}) << word;
}

// The name test and the text test cut at the same places: a word is found
// only as whole characters, so a thumbs-up is not found inside a thumbs-up
// with a skin tone, a flag or a family emoji, in a name or in read text.
TEST_F(SearchFilterMatching, nameAndTextAgreeOnCharacterBoundaries)
{
    // Three hundred ASCII letters and then an accented one put the emoji behind a long plain
    // stretch and behind the first character beyond ASCII.
    const QString filler = QString(300, u'x') + QStringLiteral(" \u00E9 ");
    struct Case
    {
        QString haystack;
        const char *word;
        bool found;
    };
    // Regional indicators pair up from the left: the four letters D, E, F, R read as the flags DE
    // and FR. The pair E, F in the middle is no character of this text and is not found, while F,
    // R is.
    const Case cases[] = {
        {QStringLiteral("ok \U0001F44D\U0001F3FE done"), "\U0001F44D", false}, // thumbs-up, dark skin tone
        {QStringLiteral("ok \U0001F44D done"), "\U0001F44D", true},
        {QStringLiteral("ok \U0001F44D\U0001F3FE done"), "\U0001F44D\U0001F3FE", true},
        {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), "\U0001F468", false}, // family
        {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), "\U0001F467", false},
        {QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), "\U0001F1EA\U0001F1EB", false}, // DE FR flags
        {QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), "\U0001F1EB\U0001F1F7", true},
        {QStringLiteral("a\u0915\u093F b"), "\u0915", false}, // ki: a letter and its spacing vowel sign
        {QStringLiteral("line\r\nnext"), "line", true},
        // Far into a long text, past the ASCII fast path.
        {filler + QStringLiteral("\U0001F44D\U0001F3FE"), "\U0001F44D", false},
        {filler + QStringLiteral("\U0001F44D!"), "\U0001F44D", true},
    };
    for (const Case &c : cases) {
        const QString word = QString::fromUtf8(c.word);
        // A slash would split the path, and file() would keep only what follows it as the name, so
        // it is replaced to keep the whole haystack in the name.
        const QString named = QStringLiteral("/n/") + QString(c.haystack).replace(u'/', u'_');
        const QList<FileItem> items{file({named}), file({QStringLiteral("/t/read.txt")})};
        // The same haystack is the name of one file and the text of another. The second file's own
        // path contains none of the words, so a hit on it can only come from the text.
        const Texts texts{{QStringLiteral("/t/read.txt"), c.haystack}};
        const QStringList hits = found({F::textFilter(word)}, items, texts);
        EXPECT_EQ(hits.contains(named), c.found) << "name: " << c.haystack.toStdString() << " / " << c.word;
        EXPECT_EQ(hits.contains(QStringLiteral("/t/read.txt")), c.found)
            << "text: " << c.haystack.toStdString() << " / " << c.word;
    }
}

TEST(GramSignature, neverRulesOutAWordOfItsText)
{
    // Every piece of every folded text must pass its signature, whatever the
    // text's length (signatures grow with it) and script.
    QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"),
                      QStringLiteral("Cafe\u0301 \u00C9T\u00C9 Stra\u00DFe \u0130stanbul \u212Aelvin"),
                      QStringLiteral("\u65E5\u672C\u8A9E\U0001F600 x\r\ny")};
    // Numbers mixed with accented words and line breaks give a long text with few repeats, so that
    // many different pieces are put to a large signature.
    QString longText;
    for (int i = 0; longText.size() < 30'000; ++i)
        longText += QString::number(i * 7919) + (i % 3 ? QStringLiteral(" \u00E9t\u00E9 ") : QStringLiteral("\n"));
    texts.append(longText);
    for (const QString &text : std::as_const(texts)) {
        const QByteArray folded = IndexedText::fold(text);
        const GramSignature signature(folded);
        // Short texts are tried from each position. Beyond 2,000 bytes only each 97th position is
        // tried, which keeps the test quick while still reaching all parts of the text.
        const qsizetype step = folded.size() > 2000 ? 97 : 1;
        for (qsizetype from = 0; from < folded.size(); from += step) {
            // Pieces are 1 to 12 bytes long and are cut without regard to characters, so they also
            // begin or end inside one that takes several bytes. An empty text has no pieces and
            // only checks that a signature can be made from it.
            for (qsizetype length = 1; length <= 12 && from + length <= folded.size(); ++length)
                ASSERT_TRUE(signature.mayContain(GramSignature::probes(folded.mid(from, length))))
                    << text.left(40).toStdString() << " at " << from << " length " << length;
        }
    }
    // What it is for: a short text turns away a word it lacks.
    const GramSignature small(QByteArrayView("invoice"));
    EXPECT_FALSE(small.mayContain(GramSignature::probes(QByteArrayView("budget"))));
}

TEST_F(SearchFilterMatching, textsAreSearchedAsTheyAreWhenTheMapChanges)
{
    QList<FileItem> items{file({QStringLiteral("/h/a.txt")}), file({QStringLiteral("/h/b.txt")})};
    Texts texts{{QStringLiteral("/h/a.txt"), QStringLiteral("nothing here")},
                {QStringLiteral("/h/b.txt"), QStringLiteral("Quarterly STRA\u00DFE")}};
    EXPECT_EQ(found({F::textFilter(QStringLiteral("strasse"))}, items, texts), QStringList{"/h/b.txt"});
    // The same map again, then one changed in place: a search always reads
    // the texts it is given, never those of an earlier search.
    EXPECT_EQ(found({F::textFilter(QStringLiteral("strasse"))}, items, texts), QStringList{"/h/b.txt"});
    // Both texts change while the paths and the number of entries stay the same, so neither of
    // those could tell an earlier listing that it is out of date. The match has to move from b.txt
    // to a.txt.
    texts[QStringLiteral("/h/a.txt")] = QStringLiteral("Die Stra\u00DFe");
    texts[QStringLiteral("/h/b.txt")] = QStringLiteral("gone");
    EXPECT_EQ(found({F::textFilter(QStringLiteral("strasse"))}, items, texts), QStringList{"/h/a.txt"});
    // An entry that is gone must not be found by what it used to say, although its file is still
    // in the list.
    texts.remove(QStringLiteral("/h/a.txt"));
    EXPECT_TRUE(found({F::textFilter(QStringLiteral("strasse"))}, items, texts).isEmpty());
}

TEST_F(SearchFilterMatching, wordsAtTheEdgesOfLongTextsAreFound)
{
    // Texts of many lengths, so that signatures of every size are read, with
    // the word first, last or spelled with other cases and marks.
    QList<FileItem> items;
    Texts texts;
    QStringList expected;
    const QString fill = QStringLiteral("lorem ipsum dolor sit amet ");
    const QStringList spellings{QStringLiteral("Invoice"), QStringLiteral("\u00CDNVOICE"),
                                QStringLiteral("i\u0301nvoice")};
    for (int i = 0; i < 24; ++i) {
        const QString path = QStringLiteral("/h/t%1.txt").arg(i);
        items.append(file({path}));
        // The body is 27 characters repeated 1 to 128 times, so 27 to 3,456 characters.
        const QString body = fill.repeated(1 << (i % 8));
        const QString &word = spellings[i % spellings.size()];
        // The remainder by 3 decides whether the word comes first, comes last or is left out. With
        // eight lengths and three placements, 24 rounds meet each combination once. At the front
        // no space follows the word, so it has to be found as the beginning of "Invoicelorem".
        texts.insert(path, i % 3 == 0 ? word + body : i % 3 == 1 ? body + word : body);
        if (i % 3 != 2)
            expected.append(path);
    }
    EXPECT_EQ(found({F::textFilter(QStringLiteral("invoice"))}, items, texts), expected);
    // The plural s is dropped for labels only. In a text the word counts as typed, so "invoices"
    // finds none of the texts with "invoice".
    EXPECT_TRUE(found({F::textFilter(QStringLiteral("invoices"))}, items, texts).isEmpty());
}

TEST(SearchTextLowerContains, agreesWithLowerCasingTheWholeName)
{
    // The quick way through ASCII names (eight characters at a time, and
    // stopping at the first character beyond ASCII) must find exactly what
    // lower-casing the whole name and searching it finds: across the joints
    // of eight-character blocks, at both ends, next to a line break, and with
    // marks, the Kelvin sign, the dotted capital I and sharp s anywhere.
    const char16_t pieces[][3] = {u"a", u"b", u"C", u"K", u"k", u"i", u"I", u" ", u"-", u"\r", u"\n",
                                  u"\u00E9", u"\u0301", u"\u212A", u"\u0130", u"\u00DF", u"ss"};
    const QStringList words{QStringLiteral("a"),      QStringLiteral("ab"),       QStringLiteral("kab"),
                            QStringLiteral("i\u0307"), QStringLiteral("abc abcab"), QStringLiteral("\n"),
                            QStringLiteral("ss"),     QStringLiteral("\u00DF"),    QStringLiteral("ba-k")};
    // A fixed seed makes the same names come up on each run, so a mismatch can be reproduced.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
    // Entries 0 to 10 of the table above are its plain single characters, and the code below
    // counts on that order: a piece inserted among them must move this upper limit and the 11 that
    // the loop adds.
    std::uniform_int_distribution<int> asciiPiece(0, 10);
    std::uniform_int_distribution<int> length(0, 40);
    // A mark that joins the last letter of a match, just past a block of
    // eight, and a second match further on.
    for (const QString &name : {QStringLiteral("xxxxxxab\u0301"), QStringLiteral("xxxxxxxxxxxxxxAB\u0301yyyyyyyyyy"),
                                QStringLiteral("xxxxxxab\u0301 AB"), QStringLiteral("xxxxxxxab\r\nabyyyy\u00E9"),
                                QStringLiteral("xxxxxxxxxx\u212AAB"), QStringLiteral("xxxxxxxxxxxxx\u0130")}) {
        for (const QString &word : {QStringLiteral("ab"), QStringLiteral("kab"), QStringLiteral("i\u0307")}) {
            const SearchText::Needle needle = SearchText::makeNeedle(word);
            // The reference is the slow way, a search through the fully lower-cased name. The
            // Kelvin sign before "AB" becomes k there, so "kab" has to be found in that name by
            // the quick way too.
            EXPECT_EQ(SearchText::lowerContains(name, needle), SearchText::contains(name.toLower(), needle))
                << name.toStdString() << " / " << word.toStdString();
        }
    }
    for (int round = 0; round < 4000; ++round) {
        QString name;
        const int count = length(random);
        // A third of the names are ASCII throughout, as most names are, and
        // a third have one character beyond ASCII somewhere.
        const int odd = round % 3 == 1 ? std::uniform_int_distribution<int>(0, count)(random) : -1;
        // The position drawn for the odd character can equal the count, one past the last; such a
        // name stays plain throughout, as does an empty one. In the rounds with remainder 2 each
        // piece is drawn from the whole table, so marks and special letters can follow one
        // another.
        for (int i = 0; i < count; ++i)
            name += QString::fromUtf16(pieces[round % 3 == 2 ? piece(random) : i == odd ? 11 + i % 6 : asciiPiece(random)]);
        for (const QString &word : words) {
            const SearchText::Needle needle = SearchText::makeNeedle(word);
            ASSERT_EQ(SearchText::lowerContains(name, needle), SearchText::contains(name.toLower(), needle))
                << name.toStdString() << " / " << word.toStdString();
        }
    }
}

TEST_F(SearchFilterMatching, keepsTheInputOrder)
{
    QList<FileItem> items;
    for (const char *name : {"/z.pdf", "/a.pdf", "/m.txt", "/b.pdf"})
        items.append(file({QString::fromUtf8(name)}));
    // The names are out of alphabetical order on purpose: z.pdf stays first, and leaving out m.txt
    // does not move the others.
    EXPECT_EQ(found({F::extensionsFilter({QStringLiteral("pdf")}, QStringLiteral("PDF"))}, items),
              (QStringList{"/z.pdf", "/a.pdf", "/b.pdf"}));
}

TEST_F(SearchFilterMatching, parsedQueriesFindTheirFiles)
{
    const QDateTime now = utc(2025, 5, 10, 12);
    // One file meets all the parts of the query, and the other three fail one each: old.pdf is a
    // year too old, small.pdf has only 6,000 bytes, and new.pdf lies in another folder.
    const QList<FileItem> items{
        file({QStringLiteral("/h/Downloads/report.pdf"), FileCategory::documents, 6'000'000, utc(2025, 5, 8)}),
        file({QStringLiteral("/h/Downloads/old.pdf"), FileCategory::documents, 6'000'000, utc(2024, 5, 8)}),
        file({QStringLiteral("/h/Downloads/small.pdf"), FileCategory::documents, 6'000, utc(2025, 5, 8)}),
        file({QStringLiteral("/h/Documents/new.pdf"), FileCategory::documents, 6'000'000, utc(2025, 5, 9)}),
    };
    const SearchCalendar calendar(QTimeZone::utc(), Qt::Monday);
    EXPECT_EQ(found(SearchFilter::parse(QStringLiteral("pdfs from last week over 5 MB in downloads"), now, calendar),
                    items),
              QStringList{"/h/Downloads/report.pdf"});
    // A query made of filler words gives an empty result, not the whole list.
    EXPECT_TRUE(found(SearchFilter::parse(QStringLiteral("show me all files"), now, calendar), items).isEmpty());
}

TEST_F(SearchFilterMatching, theInstallerWordFindsThisPlatformsInstallersToo)
{
    // The list doubles as the expected result, so its order matters as well. Setup.DMG has its
    // extension in capitals and is still expected.
    const QStringList installers{
        "/h/Downloads/app.deb",          "/h/Downloads/tool.rpm",        "/h/Downloads/Editor-1.2-x86_64.AppImage",
        "/h/Downloads/org.app.flatpakref", "/h/Downloads/bundle.flatpak", "/h/Downloads/thing_1.0.snap",
        "/h/Downloads/driver-setup.run",  "/h/Downloads/Setup.DMG",      "/h/Downloads/kit.pkg",
        "/h/Downloads/kit.mpkg",
    };
    QList<FileItem> items;
    for (const QString &path : installers)
        items.append(file({path}));
    // These carry installer words where they do not count: "debian" merely begins like an
    // extension, and in run.sh "run" is the name and not the extension.
    for (const char *other : {"/h/Downloads/notes.txt", "/h/Downloads/debian.txt", "/h/Downloads/run.sh"})
        items.append(file({QString::fromUtf8(other)}));
    const SearchCalendar calendar(QTimeZone::utc(), Qt::Monday);
    for (const char *query : {"installer", "installers"}) {
        const QList<SearchFilter> filters = SearchFilter::parse(QString::fromUtf8(query), utc(2025, 5, 10), calendar);
        // The ASSERT has to come before first(), which must not be called on an empty list.
        ASSERT_EQ(filters.size(), 1) << query;
        EXPECT_EQ(filters.first().label(), QStringLiteral("Installers")) << query;
        EXPECT_EQ(found(filters, items), installers) << query;
    }
}

TEST(SearchFilterThreads, searchesAtOnceAgreeWithOneAlone)
{
    // Several searches at once share the parser's tables and the listing of
    // the texts; each must find what it finds alone.
    QList<FileItem> items;
    Texts texts;
    // The texts repeat every 13 files and the sizes rise by 1,000 bytes a file, so the queries can
    // combine a number in the text with a size limit. The accents in the text are decomposed,
    // while the queries type them composed.
    for (int i = 0; i < 300; ++i) {
        items.append(file({QStringLiteral("/h/%1/f%2.pdf").arg(i % 7).arg(i), FileCategory::documents, i * 1000}));
        texts.insert(items.last().path(), QStringLiteral("Re\u0301sume\u0301 %1 \u00C9T\u00C9").arg(i % 13));
    }
    const QDateTime now = utc(2025, 5, 10);
    const QStringList queries{QStringLiteral("\"r\u00E9sum\u00E9 3\""), QStringLiteral("pdfs over 100 kb ete"),
                              QStringLiteral("5 in documents"), QStringLiteral("under 20 kb \"7 \u00E9t\u00E9\"")};
    // Worked out on this thread before any other starts. From then on the threads only read it,
    // together with the items, texts and queries, so these need no lock.
    QList<QStringList> alone;
    for (const QString &query : queries)
        alone.append(pathsOf(SearchFilter::apply(SearchFilter::parse(query, now), items, QHash(texts), {})));
    std::vector<std::thread> threads;
    // Each thread counts in a slot of its own, so no two write to the same number and no atomic is
    // needed. The counts are judged after the threads have ended.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Shifting the query by the thread's number makes neighbouring threads start on
                // different queries. In 20 rounds each thread runs each of the four queries five
                // times.
                const int q = (t + round) % int(queries.size());
                // A copy of the map per search, as the pages hand it over.
                const Texts copy = texts;
                if (pathsOf(SearchFilter::apply(SearchFilter::parse(queries[q], now), items, copy, {})) != alone[q])
                    ++mismatches[size_t(t)];
            }
        });
    }
    // The counts may be read only after the joins. A thread still joinable when the vector goes
    // out of scope would also end the process.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(std::count(mismatches.cbegin(), mismatches.cend(), 0), 8);
    // Agreement on nothing would prove little, so these two queries must find files. For the last
    // one, file 7 qualifies: it has 7,000 bytes and its text reads 7 before the accented word.
    EXPECT_FALSE(alone[0].isEmpty());
    EXPECT_FALSE(alone[3].isEmpty());
}

TEST(SearchFilterThreads, aWholeLibraryIsSearchedInSlicesInItsOrder)
{
    // A library this large is searched in slices on the thread pool; what it
    // finds, and in which order, is what testing each file in turn finds.
    QList<FileItem> items;
    Texts texts;
    Labels labels;
    for (int i = 0; i < 70'000; ++i) {
        const bool pdf = i % 3 == 0;
        // Type, name, tag, text, label and folder repeat at different intervals (3, 11, 13, 50, 40
        // and 97), so they meet in many combinations. Sizes rise to 6,999,900 bytes, which leaves
        // some files above 5 MB, and the dates span about 21 days from 1 January.
        items.append(file({QStringLiteral("/h/d%1/%2 f%3.%4")
                               .arg(i % 97)
                               .arg(i % 11 == 0 ? QStringLiteral("Budget") : QStringLiteral("notes"))
                               .arg(i)
                               .arg(pdf ? QStringLiteral("pdf") : QStringLiteral("jpg")),
                           pdf ? FileCategory::documents : FileCategory::images, qint64(i) * 100,
                           utc(2025, 1, 1).addSecs(qint64(i % 500) * 3600),
                           {},
                           i % 13 == 0 ? QStringList{QStringLiteral("Budget")} : QStringList()}));
        if (i % 50 == 0)
            texts.insert(items.last().path(), QStringLiteral("the budget for %1").arg(i));
        if (i % 40 == 0)
            labels.insert(items.last().path(), {QStringLiteral("tabby cat")});
    }
    // The same path twice: both records share the text.
    items.append(items[0]);
    const QDateTime now = utc(2025, 1, 20);
    // The queries cover words alone, types, sizes and dates alone, and mixtures of them. "cats"
    // can only be answered by the label "tabby cat".
    for (const QString &query :
         {QStringLiteral("budget"), QStringLiteral("cats"), QStringLiteral("pdfs over 5 mb"),
          QStringLiteral("images from this week budget"), QStringLiteral("d7"), QStringLiteral("this week"),
          QStringLiteral("pdfs from this week over 1 mb"), QStringLiteral("jpg under 2 mb in d7")}) {
        const QList<SearchFilter> filters = SearchFilter::parse(query, now);
        QStringList expected;
        // Spells out the rule that apply() has to follow: one of the type filters must hold if
        // there are any, and each of the other filters must hold. The doubled record at the end
        // counts twice in the expected list.
        for (const FileItem &item : std::as_const(items)) {
            bool anyType = false;
            bool typeMatched = false;
            bool conditions = true;
            for (const SearchFilter &filter : filters) {
                if (filter.isTypeFilter()) {
                    anyType = true;
                    typeMatched = typeMatched || filter.matches(item, texts, labels);
                } else {
                    conditions = conditions && filter.matches(item, texts, labels);
                }
            }
            if (conditions && (!anyType || typeMatched))
                expected.append(item.path());
        }
        // A query that finds nothing would pass whatever the slices did, so each one has to find
        // something.
        EXPECT_FALSE(expected.isEmpty()) << qPrintable(query);
        EXPECT_EQ(pathsOf(SearchFilter::apply(filters, items, texts, labels)), expected) << qPrintable(query);
    }
}

TEST(SearchFilterWordSkips, neverMissAMatchingRecord)
{
    // A word search turns records away by a summary of their name, tags and
    // folder; every record that the word matches must still be found, also
    // where lower-casing changes lengths or brings ASCII out of other letters.
    struct Case
    {
        const char16_t *path;
        const char16_t *word;
        bool found;
        QStringList tags = {};
        const char16_t *name = nullptr; // when not the path's last component
    };
    // A name or tag may contain the word; a folder has to equal it, so BUDGETS does not answer to
    // "budget". Names are lower-cased but keep their accents and the sharp s, so "strasse" does
    // not find the name with the sharp s, although it would find such a text.
    const Case cases[] = {
        {u"/h/docs/Q3 BUDGET.pdf", u"budget", true},
        {u"/h/docs/Q3 BUDGET.pdf", u"q3 budget", true},
        {u"/h/docs/Q3 BUDGET.pdf", u"q3-budget", false},
        {u"/h/docs/Q3 BUDGET.pdf", u"budgets", false},
        {u"/h/docs/bu.pdf", u"bu", true},
        {u"/h/docs/x.pdf", u"x", true},
        {u"/h/docs/ab.pdf", u"b.p", true},
        {u"/h/Budget/notes.txt", u"budget", true},
        {u"/h/BUDGETS/notes.txt", u"budget", false},
        {u"/budget", u"budget", true},
        {u"/h/dir/", u"dir", true},
        {u"/h/a/x.txt", u"budget", true, {QStringLiteral("Budget 2024")}},
        {u"/h/a/y.txt", u"kelvin", true, {QStringLiteral("\u212Aelvin")}},
        {u"/h/a/z.txt", u"i\u0307nbox", true, {QStringLiteral("x"), QStringLiteral("\u0130NBOX")}},
        {u"/h/a/other.txt", u"budget", true, {}, u"Budget.txt"},
        {u"/h/a/Stra\u00DFe.txt", u"stra\u00DFe", true},
        {u"/h/a/Stra\u00DFe.txt", u"strasse", false},
        {u"/h/a/\u212Aelvin.txt", u"kelvin", true},
        {u"/h/\u212Aelvin/a.txt", u"kelvin", true},
        {u"/h/\u0130NBOX/a.txt", u"i\u0307nbox", true},
        {u"/h/a/\u0130stanbul.txt", u"stanbul", true},
        {u"/h/a/Cafe\u0301.txt", u"caf\u00E9", true},
        {u"/h/a/Cafe\u0301.txt", u"cafe", false},
        {u"/h/a/cafe.txt", u"caf\u00E9", false},
        {u"/h/a/\u00DCber Budg\u00E9t.txt", u"budg", true},
        {u"/h/a/\u00DCber Budg\u00E9t.txt", u"budget", false},
        {u"/h/a/\u00DCber BUDGET.txt", u"budget", true},
        {u"/h/Caf\u00E9/a.txt", u"caf\u00E9", true},
        {u"/h/Caf\u00E9/a.txt", u"cafe", false},
        {u"/h/\u212Aitchen \u00E9t\u00E9.txt", u"kitchen", true},
        {u"/h/a/REPORT.PDF", u"report", true},
        {u"/h/t/notes.txt", u"memo", true},
        {u"/h/l/cat.jpg", u"dog", true},
        // Labels: a whole label, its first or last word, the word without
        // its plural s; never a part of a word, and case counts.
        {u"/h/l/b.jpg", u"dogs", true},
        {u"/h/l/b.jpg", u"hot", true},
        {u"/h/l/b.jpg", u"Dogs", true},
        {u"/h/l/b.jpg", u"og", false},
        {u"/h/l/c.jpg", u"dog", false},
        {u"/h/l/d.jpg", u"chien", true},
        {u"/h/l/d.jpg", u"\u00FCdog", true},
        // Labels beyond ASCII hold an ASCII word as it stands, or through a
        // character that composes to ASCII (the Kelvin sign to K).
        {u"/h/l/e.jpg", u"cat", true},
        {u"/h/l/e.jpg", u"ber", false},
        {u"/h/l/k.jpg", u"Kat", true},
        {u"/h/l/k.jpg", u"kat", false},
        // Records that share a path share its text and labels.
        {u"/h/t/notes.txt", u"budget", true},
        {u"/h/l/cat.jpg", u"dog", true},
        {u"/h/t/notes.txt", u"memo", true},
    };
    QList<FileItem> items;
    for (const Case &c : cases) {
        FileItem::Fields fields;
        fields.path = QString::fromUtf16(c.path);
        // The fields are filled here and not by file(), because one case has a name that differs
        // from the end of its path. Only that way can a word be found that the path does not hold.
        fields.name = c.name ? QString::fromUtf16(c.name) : fields.path.mid(fields.path.lastIndexOf(u'/') + 1);
        fields.tags = c.tags;
        items.append(FileItem(fields));
    }
    // Few texts and labels against many records: the search tests them
    // ahead and looks the records up.
    const Texts texts{{QStringLiteral("/h/t/notes.txt"), QStringLiteral("the budget memo")}};
    // In c.jpg a control character follows "dog". It is not a space, so the label counts as one
    // longer word and "dog" must not find it. For k.jpg the Kelvin sign equals a capital K, and
    // since case counts in labels, "Kat" finds it and "kat" does not.
    const Labels labels{{QStringLiteral("/h/l/cat.jpg"), {QStringLiteral("dog")}},
                        {QStringLiteral("/h/l/b.jpg"), {QStringLiteral("hot dog"), QStringLiteral("Dogs")}},
                        {QStringLiteral("/h/l/c.jpg"), {QStringLiteral("dog\x1Fx")}},
                        {QStringLiteral("/h/l/d.jpg"), {QStringLiteral("chien"), QStringLiteral("\u00FCdog")}},
                        {QStringLiteral("/h/l/e.jpg"), {QStringLiteral("cat \u00FCber")}},
                        {QStringLiteral("/h/l/k.jpg"), {QStringLiteral("\u212Aat")}}};
    // A whole library is decided on the records' keys, tags and folders
    // listed once: the same cases among many records.
    QList<FileItem> library = items;
    // The added names contain "budget" themselves, so that word finds 5,000 more records here,
    // while "budgets" still finds none of them. The expected list below comes from this same list
    // and therefore includes them.
    for (int i = 0; i < 5000; ++i)
        library.append(file({QStringLiteral("/pad/%1/budget%1.none").arg(i)}));
    for (const QList<FileItem> *list : {&items, &library}) {
        for (const Case &c : cases) {
            const F filter = F::textFilter(QString::fromUtf16(c.word));
            const QStringList found = pathsOf(F::apply({filter}, *list, texts, labels));
            // Several cases share a path, so the list holds that path more than once. Comparing
            // full lists notices when one of those records is dropped, which the check by path
            // after it cannot.
            QStringList expected;
            for (const FileItem &item : *list) {
                if (filter.matches(item, texts, labels))
                    expected.append(item.path());
            }
            EXPECT_EQ(found, expected) << QString::fromUtf16(c.word).toStdString();
            EXPECT_EQ(found.contains(QString::fromUtf16(c.path)), c.found)
                << QString::fromUtf16(c.path).toStdString() << " / " << QString::fromUtf16(c.word).toStdString();
        }
    }
}

TEST(SearchFilterWordSkips, followTheListSearched)
{
    // The summaries belong to one list of records; a search over another
    // list, and then over the first again, finds what each list holds.
    const QList<FileItem> first{file({QStringLiteral("/h/a/budget.txt")}), file({QStringLiteral("/h/a/x.txt")})};
    // The match is the second record here and the first in the other list. Summaries carried over
    // by position from one list to the other would turn the match away.
    const QList<FileItem> second{file({QStringLiteral("/h/a/x.txt")}), file({QStringLiteral("/h/b/budget plan.txt")})};
    const QList<SearchFilter> filters{F::textFilter(QStringLiteral("budget"))};
    EXPECT_EQ(pathsOf(F::apply(filters, first, {}, {})), QStringList{QStringLiteral("/h/a/budget.txt")});
    EXPECT_EQ(pathsOf(F::apply(filters, second, {}, {})), QStringList{QStringLiteral("/h/b/budget plan.txt")});
    // Appending gives the copy storage of its own and leaves the first list as it was, so the last
    // search can still expect a single file from it.
    QList<FileItem> grown = first;
    grown.append(second.last());
    EXPECT_EQ(pathsOf(F::apply(filters, grown, {}, {})),
              (QStringList{QStringLiteral("/h/a/budget.txt"), QStringLiteral("/h/b/budget plan.txt")}));
    EXPECT_EQ(pathsOf(F::apply(filters, first, {}, {})), QStringList{QStringLiteral("/h/a/budget.txt")});
}

TEST(SearchFilterRescans, aListMadeFromAnEarlierOneFindsWhatReadingEachRecordFinds)
{
    // A rescan lists the records of the scan before in their order, those
    // that did not change as the same records; its keys are made from the
    // earlier ones for those. Whatever changed, each filter must find what
    // reading every record finds.
    QList<FileItem> before;
    // Folders change every 50 records: 0 to 49 lie in Documents/0, 50 to 99 in Downloads, 100 to
    // 149 in Documents/1. Tags and source names are sparse, so most records have neither.
    for (int i = 0; i < 6000; ++i) {
        // The files of a folder together, as a scan lists them.
        const QString folder =
            i / 50 % 2 ? QStringLiteral("Downloads") : QStringLiteral("Documents/%1").arg(i / 100 % 40);
        Record record{QStringLiteral("/h/%1/note %2.txt").arg(folder).arg(i), FileCategory::documents, i * 10,
                      utc(2024, 1 + i % 12, 1)};
        if (i % 500 == 0)
            record.tags = {QStringLiteral("Budget")};
        if (i % 7 == 0)
            record.sourceName = QStringLiteral("mail %1").arg(i % 3);
        before.append(file(record));
    }
    // The record that most changes touch is /h/Documents/10/note 1001.txt: 10,010 bytes, dated
    // June 2024, from "mail 2" and without a tag. It lies well inside the list, with unchanged
    // records on both sides.
    const qsizetype at = 1001;
    const QString kept = before[at].path();
    struct Change
    {
        const char *what;
        std::function<void(QList<FileItem> &)> apply;
    };
    const Change changes[] = {
        {"nothing", [](QList<FileItem> &) {}},
        {"a renamed file",
         [&](QList<FileItem> &items) { items[at] = file({QStringLiteral("/h/Downloads/budget plan.pdf")}); }},
        {"a changed size and date",
         [&](QList<FileItem> &items) {
             items[at] = file({kept, FileCategory::documents, 7'000'000, utc(2026, 6, 1)});
         }},
        {"the same path with another content",
         [&](QList<FileItem> &items) {
             // The path alone must not count as proof that a record is unchanged. Type, size,
             // date, tag and source name all differ here, and the tag and the source name have to
             // be found.
             items[at] = file({kept, FileCategory::images, 5, utc(2024, 3, 1), {}, {QStringLiteral("Budget")}, {},
                               QStringLiteral("Camera")});
         }},
        {"a removed and an added file",
         [&](QList<FileItem> &items) {
             // The list keeps its length, but the records from position 10 up to the removed one
             // move back by one place, while those behind it stay where they were. Earlier keys
             // therefore have to be matched to records, not to positions.
             items.removeAt(at);
             items.insert(10, file({QStringLiteral("/h/Pictures/budget.jpg"), FileCategory::images, 9'000'000,
                                    utc(2026, 6, 2), {}, {}, {}, QStringLiteral("mail 1")}));
         }},
        {"every size",
         [](QList<FileItem> &items) {
             // No record is the same as before, so nothing earlier can be reused. As file() is
             // given no source name here, "mail 1" has nothing left to find, and old keys would
             // show up as files too many.
             for (FileItem &item : items)
                 item = file({item.path(), item.category(), item.size() + 1, item.modified(), {}, item.tags()});
         }},
    };
    // Before a change the sizes end at 59,990 bytes and the dates lie in 2024, so the size and
    // date filters find only what a change brought in. The folder "7" is Documents/7, which holds
    // records 700 to 749 and 4,700 to 4,749.
    const QList<SearchFilter> filters{
        F::textFilter(QStringLiteral("budget")),
        F::textFilter(QStringLiteral("note 1001")),
        F::folderFilter(QStringLiteral("downloads")),
        F::folderFilter(QStringLiteral("7")),
        F::sourceFilter(QStringLiteral("mail 1")),
        F::sourceFilter(QStringLiteral("camera")),
        F::minSizeFilter(5'000'000),
        F::dateRangeFilter(utc(2026, 1, 1), std::nullopt, QStringLiteral("L")),
        F::categoryFilter(FileCategory::images),
        F::extensionsFilter({QStringLiteral("pdf"), QStringLiteral("jpg")}, QStringLiteral("X")),
    };
    for (const Change &change : changes) {
        // The earlier list keyed first, its folders too, as the searches
        // after the scan before.
        EXPECT_FALSE(F::apply({filters[0]}, before, {}, {}).isEmpty());
        EXPECT_FALSE(F::apply({filters[2]}, before, {}, {}).isEmpty());
        // Built from the range so that it is a list of its own holding the same records, as after
        // a rescan. A plain copy would share the storage of the earlier list until it is changed,
        // and the change named "nothing" never does that.
        QList<FileItem> after(before.cbegin(), before.cend());
        change.apply(after);
        for (const SearchFilter &filter : filters) {
            // Read from the records themselves after the change, so the expected list owes nothing
            // to keys made for either list.
            QStringList expected;
            for (const FileItem &item : std::as_const(after)) {
                if (filter.matches(item, {}, {}))
                    expected.append(item.path());
            }
            EXPECT_EQ(pathsOf(F::apply({filter}, after, {}, {})), expected)
                << change.what << " / " << filter.label().toStdString();
        }
    }
}

TEST(SearchFilterSeeds, aListKeyedUnderOneSeedIsSearchedAfterItChanges)
{
    // The keys place paths by the process's hash seed: a list keyed before
    // the seed changes still finds each record's text by its path.
    if (qEnvironmentVariableIsSet("QT_HASH_SEED"))
        GTEST_SKIP() << "QT_HASH_SEED is set";
    QList<FileItem> items;
    Texts texts;
    for (int i = 0; i < 6000; ++i) {
        const QString path = QStringLiteral("/h/Documents/note %1.txt").arg(i);
        items.append(file({path}));
        if (i % 100 == 0)
            texts.insert(path, QStringLiteral("minutes %1").arg(i));
    }
    const SearchFilter minutes = F::textFilter(QStringLiteral("minutes"));
    // Each hundredth of 6,000 files has a text, which makes 60. This search also has to come
    // before the seed changes, since it is the one that makes the keys under the old seed.
    EXPECT_EQ(F::apply({minutes}, items, texts, {}).size(), 60);
    // The list itself stays untouched from here on; only the seed and then the map change. Keys
    // kept for the list are thus still in place when the next search looks up paths.
    QHashSeed::resetRandomGlobalSeed();
    // A changed map is placed again, through the keys made under the old seed.
    texts.insert(QStringLiteral("/h/Documents/note 5999.txt"), QStringLiteral("minutes, late"));
    // The added text belongs to the last file, which had none, as 5,999 is no multiple of 100.
    // That makes 61, and input order puts it at the back. The ASSERT on the size guards the call
    // to back(), which needs a list that is not empty.
    const QStringList found = pathsOf(F::apply({minutes}, items, texts, {}));
    ASSERT_EQ(found.size(), 61);
    EXPECT_EQ(found.back(), QStringLiteral("/h/Documents/note 5999.txt"));
    // The seed belongs to the whole process, so tests that run later in it work under the seed
    // drawn here.
    QHashSeed::resetRandomGlobalSeed();
}

} // namespace
