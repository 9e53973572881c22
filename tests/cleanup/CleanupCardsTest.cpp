/*
 * Checks which cleanup cards a set of file items earns, and how an application's identifier is
 * read. Items are built in memory from one neutral template that each case alters, then handed to
 * buildCleanupCards together with a fixed current time, so results depend on neither the clock nor
 * the user's files. The threshold cases need no disk; those for unpacked archives and application
 * bundles write real archives, folders and property lists into a TestDir, because those rules look
 * at what lies there. Most checks reduce the returned cards to ids or item names and compare whole
 * lists, so a surplus card or a wrong order fails as well.
 */
#include "Vantrello/cleanup/ApplicationIdentifier.h"
#include "Vantrello/cleanup/CleanupCards.h"

#include "support/ArchiveMaker.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixed and in UTC, and passed to every build, so an age of exactly N seconds stays exact and no
// daylight-saving change can shift it.
const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// Counts back from the fixed time above: secondsAgo(604'800) is 9 December 2026, 12:00 UTC.
QDateTime secondsAgo(qint64 seconds)
{
    return now.addSecs(-seconds);
}

// A recent, mid-sized document outside Downloads: on no card until changed.
FileItem item(const std::function<void(FileItem::Fields &)> &change, const QString &name = QStringLiteral("file"))
{
    FileItem::Fields f;
    f.path = QStringLiteral("/library/") + name;
    f.name = name;
    f.ext = QStringLiteral("txt");
    f.category = FileCategory::documents;
    f.size = 1000;
    f.created = secondsAgo(60);
    f.modified = secondsAgo(60);
    // Runs after the defaults so that a case can override any of them. Nothing is derived again
    // afterwards: a case that sets only the name to "Setup.DMG" keeps the path "/library/file",
    // and the extension stays "txt" unless the case sets it too.
    change(f);
    return FileItem(std::move(f));
}

// Keeps the order of the cards, so comparing with a list checks selection and card order at once;
// an empty list means that no card was built.
QStringList cardIds(const QList<CleanupCard> &cards)
{
    QStringList ids;
    for (const CleanupCard &card : cards)
        ids.append(card.id);
    return ids;
}

QStringList itemNames(const CleanupCard &card)
{
    QStringList names;
    for (const FileItem &i : card.items)
        names.append(i.name());
    return names;
}

// One row of the threshold table: a change to the neutral item and the full list of cards it must
// then be on, in card order. An empty list means the item belongs on none.
struct RuleCase
{
    const char *description;
    std::function<void(FileItem::Fields &)> change;
    QStringList expectedCards;
};

// Cases that need no disk: the item lies at a path where nothing exists.
const std::vector<RuleCase> &ruleCases()
{
    // 7, 30, 60 and 180 days in seconds, for example 180 * 86'400 = 15'552'000. They must stay
    // constexpr: the lambdas below capture by reference and live on in a static vector after this
    // function returns. Constants are used by value there, whereas an ordinary local would be a
    // dangling reference.
    constexpr qint64 week = 604'800, thirty = 2'592'000, sixty = 5'184'000, half = 15'552'000;
    // The limits are strict, so the cases come in pairs: exactly at the limit gives no card, one
    // second, millisecond or byte more does. For installers the later of the modified and added
    // dates counts, which is why either one being recent keeps the item off, while an access does
    // not. For forgotten downloads a recent access counts too.
    static const std::vector<RuleCase> cases = {
        {"plain recent file", [](auto &) {}, {}},
        {"installer modified exactly 7 days ago",
         [&](auto &f) { f.ext = "dmg"; f.modified = secondsAgo(week); }, {}},
        {"installer modified 7 days and 1 s ago",
         [&](auto &f) { f.ext = "dmg"; f.modified = secondsAgo(week + 1); }, {"installers"}},
        {"installer 1 ms past 7 days",
         [&](auto &f) { f.ext = "pkg"; f.modified = secondsAgo(week).addMSecs(-1); }, {"installers"}},
        {"installer modified long ago but added recently",
         [&](auto &f) { f.ext = "mpkg"; f.modified = secondsAgo(week * 10); f.added = secondsAgo(10); }, {}},
        {"installer added long ago but modified recently",
         [&](auto &f) { f.ext = "xip"; f.added = secondsAgo(week * 10); f.modified = secondsAgo(10); }, {}},
        {"recent access does not keep an installer off",
         [&](auto &f) { f.ext = "dmg"; f.modified = secondsAgo(week * 2); f.accessed = secondsAgo(1); },
         {"installers"}},
        {"installer extension comes lower-cased (Setup.DMG)",
         [&](auto &f) { f.name = "Setup.DMG"; f.ext = "dmg"; f.modified = secondsAgo(week * 2); },
         {"installers"}},
        {"installer in Downloads for a year is never forgotten",
         [&](auto &f) { f.ext = "dmg"; f.isInDownloads = true; f.modified = secondsAgo(sixty * 6); },
         {"installers"}},
        {"60 MB Debian package in Downloads for 90 days",
         [&](auto &f) {
             // 60 + 30 = 90 days in Downloads is past the 60-day limit, yet only the installers
             // card is expected: an installer is left out of the forgotten downloads however old
             // it is.
             f.name = "app_1.0_amd64.deb"; f.ext = "deb"; f.category = FileCategory::archives;
             f.size = 60'000'000; f.isInDownloads = true; f.modified = secondsAgo(sixty + thirty);
         }, {"installers"}},
        {"this platform's installers in Downloads are never forgotten",
         [&](auto &f) { f.ext = "appimage"; f.isInDownloads = true; f.modified = secondsAgo(sixty * 6); },
         {"installers"}},
        {"RPM package modified 7 days and 1 s ago",
         [&](auto &f) { f.ext = "rpm"; f.modified = secondsAgo(week + 1); }, {"installers"}},
        {"Flatpak reference", [&](auto &f) { f.ext = "flatpakref"; f.modified = secondsAgo(week * 2); }, {"installers"}},
        {"Flatpak bundle", [&](auto &f) { f.ext = "flatpak"; f.modified = secondsAgo(week * 2); }, {"installers"}},
        {"Snap", [&](auto &f) { f.ext = "snap"; f.modified = secondsAgo(week * 2); }, {"installers"}},
        {"self-extracting .run installer", [&](auto &f) { f.ext = "run"; f.modified = secondsAgo(week * 2); },
         {"installers"}},
        {"Debian package modified exactly 7 days ago",
         [&](auto &f) { f.ext = "deb"; f.modified = secondsAgo(week); }, {}},
        {"download untouched for exactly 60 days",
         [&](auto &f) { f.isInDownloads = true; f.modified = secondsAgo(sixty); }, {}},
        {"download untouched for 60 days and 1 s",
         [&](auto &f) { f.isInDownloads = true; f.modified = secondsAgo(sixty + 1); }, {"forgotten"}},
        {"old download opened recently",
         [&](auto &f) {
             // Modified and added both lie 180 days back, so the access 100 seconds ago is the one
             // date that keeps this item off the card.
             f.isInDownloads = true; f.modified = secondsAgo(sixty * 3); f.added = secondsAgo(sixty * 3);
             f.accessed = secondsAgo(100);
         }, {}},
        {"old download added recently",
         [&](auto &f) { f.isInDownloads = true; f.modified = secondsAgo(sixty * 3); f.added = secondsAgo(100); },
         {}},
        {"old file outside Downloads", [&](auto &f) { f.modified = secondsAgo(sixty * 3); }, {}},
        {"screenshot created exactly 30 days ago",
         [&](auto &f) { f.isScreenshot = true; f.created = secondsAgo(thirty); }, {}},
        {"screenshot created 30 days and 1 s ago",
         [&](auto &f) { f.isScreenshot = true; f.created = secondsAgo(thirty + 1); }, {"screenshots"}},
        {"old creation date without the screenshot mark", [&](auto &f) { f.created = secondsAgo(thirty * 5); }, {}},
        {"screenshot in Downloads untouched for 61 days",
         [&](auto &f) {
             // 61 days are past both the 30-day screenshot limit and the 60-day download limit. An
             // item may be on several cards, and the expected ids follow card order, not the order
             // of the marks set here.
             f.isScreenshot = true; f.isInDownloads = true;
             f.created = f.modified = secondsAgo(61 * 86'400);
         }, {"forgotten", "screenshots"}},
        {"video of exactly 500,000,000 bytes",
         [&](auto &f) { f.category = FileCategory::videos; f.size = 500'000'000; f.modified = secondsAgo(half * 2); },
         {}},
        {"video of 500,000,001 bytes",
         [&](auto &f) { f.category = FileCategory::videos; f.size = 500'000'001; f.modified = secondsAgo(half + 1); },
         {"videos"}},
        {"large video changed exactly 180 days ago",
         [&](auto &f) { f.category = FileCategory::videos; f.size = 600'000'000; f.modified = secondsAgo(half); },
         {}},
        {"large old file that is no video",
         [&](auto &f) { f.size = 600'000'000; f.modified = secondsAgo(half * 2); }, {}},
        {"app without a last-used date",
         [&](auto &f) { f.category = FileCategory::apps; f.ext = "app"; f.modified = secondsAgo(half * 3); }, {}},
        {"app last used exactly 180 days ago",
         [&](auto &f) { f.category = FileCategory::apps; f.ext = "app"; f.lastUsed = secondsAgo(half); }, {}},
        {"unreadable app last used 180 days and 1 s ago",
         [&](auto &f) { f.category = FileCategory::apps; f.ext = "app"; f.lastUsed = secondsAgo(half + 1); },
         {"apps"}},
        {"last-used date on a file that is no app",
         [&](auto &f) { f.lastUsed = secondsAgo(half * 2); }, {}},
        {"zero-byte app", [&](auto &f) { f.category = FileCategory::apps; f.size = 0; }, {}},
        {"zero-byte document", [&](auto &f) { f.size = 0; }, {"empty"}},
        {"zero-byte other file", [&](auto &f) { f.category = FileCategory::other; f.size = 0; }, {"empty"}},
        {"zip without a folder next to it", [&](auto &f) { f.ext = "zip"; }, {}},
        {"dates after now never qualify",
         [&](auto &f) {
             // The extension and the two marks would suit three cards, but with dates 400 days
             // ahead the age is negative and passes no limit.
             f.ext = "dmg"; f.isInDownloads = true; f.isScreenshot = true;
             f.created = f.modified = now.addDays(400);
         }, {}},
    };
    return cases;
}

// Each item is built and judged alone, so a card can only come from that case's change. EXPECT
// rather than ASSERT lets the remaining cases run after a failure, and the description tells which
// one failed.
TEST(CleanupCards, EachRuleSelectsByItsThresholds)
{
    for (const RuleCase &c : ruleCases()) {
        const QList<CleanupCard> cards = buildCleanupCards({item(c.change)}, now);
        EXPECT_EQ(cardIds(cards), c.expectedCards) << c.description;
    }
}

// A rule that selects nothing yields no card at all, rather than a card with an empty item list.
TEST(CleanupCards, NoItemsOrNoMatchGiveNoCards)
{
    EXPECT_TRUE(buildCleanupCards({}, now).isEmpty());
    EXPECT_TRUE(buildCleanupCards({item([](auto &) {}), item([](auto &) {})}, now).isEmpty());
}

// One item for every card, handed over in reverse card order.
TEST(CleanupCards, AllCardsInFixedOrderWithTheirTexts)
{
    // Only the extracted card needs the disk here: the folder "photos" holds a.jpg with the same
    // four bytes as the archive beside it, so path and size both match.
    TestDir dir;
    dir.createFile(QStringLiteral("photos/a.jpg"), "aaaa");
    const QString zip = dir.filePath(QStringLiteral("photos.zip"));
    ASSERT_TRUE(writeTestArchive(zip, ArchiveFormat::zip, {{"a.jpg", "aaaa"}}));
    // 365 days, beyond even the longest limit of 180 days, so one value serves every dated rule.
    const qint64 year = 365 * 86'400;

    // The input runs from the last card to the first, so the expected order cannot come from the
    // order of the items.
    QList<FileItem> items = {
        item([](auto &f) { f.size = 0; }, "empty.txt"),
        item([&](auto &f) { f.path = zip; f.ext = "zip"; f.category = FileCategory::archives; }, "photos.zip"),
        item([&](auto &f) { f.category = FileCategory::apps; f.ext = "app"; f.lastUsed = secondsAgo(year); },
             "Old.app"),
        item([&](auto &f) { f.category = FileCategory::videos; f.size = 700'000'000; f.modified = secondsAgo(year); },
             "film.mov"),
        item([&](auto &f) { f.isScreenshot = true; f.created = secondsAgo(year); }, "shot.png"),
        item([&](auto &f) { f.isInDownloads = true; f.modified = secondsAgo(year); }, "letter.pdf"),
        item([&](auto &f) { f.ext = "dmg"; f.modified = secondsAgo(year); }, "Tool.dmg"),
    };

    struct Expected
    {
        const char *id, *title, *detail, *symbol;
        // Written without an alpha byte. QColor built from a QRgb ignores alpha and is opaque, so
        // 0xFF9500 compares as a solid colour.
        QRgb color;
        const char *item;
    };
    // The row order is itself part of the test: row i is compared with card i. Texts and symbols
    // are compared literally, so a change of wording in the cards must be made here too.
    const Expected expected[] = {
        {"installers", "Old installers", "Disk images and packages you've probably already installed.",
         "shippingbox", 0xFF9500, "Tool.dmg"},
        {"forgotten", "Forgotten downloads", "In Downloads for over 60 days and not opened since.",
         "tray.and.arrow.down", 0x007AFF, "letter.pdf"},
        {"screenshots", "Old screenshots",
         "Screenshots older than 30 days. Their text stays searchable until you empty the Trash.",
         "camera.viewfinder", 0xFF2D55, "shot.png"},
        {"videos", "Large old videos", "Videos over 500 MB that haven't changed in 6 months.", "film.stack",
         0xAF52DE, "film.mov"},
        {"apps", "Unused apps", "Apps you haven't opened in 6 months.", "app.dashed", 0x30B0C7, "Old.app"},
        {"extracted", "Already-unzipped archives", "Zip files sitting next to the folder they were extracted into.",
         "doc.zipper", 0xA2845E, "photos.zip"},
        {"empty", "Empty files", "Zero-byte files left behind by failed downloads or apps.", "doc", 0x8E8E93,
         "empty.txt"},
    };

    const QList<CleanupCard> cards = buildCleanupCards(items, now);
    // Must be an ASSERT, since the loop reads cards.at(0) to cards.at(6) and would run past the
    // end of a shorter list.
    ASSERT_EQ(cards.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const CleanupCard &card = cards.at(i);
        EXPECT_EQ(card.id, expected[i].id);
        EXPECT_EQ(card.title, expected[i].title);
        EXPECT_EQ(card.detail, expected[i].detail);
        EXPECT_EQ(card.symbol, expected[i].symbol);
        EXPECT_EQ(card.color, QColor(expected[i].color)) << card.id.toStdString();
        // Comparing with a one-element list also shows that no item strayed onto a card meant for
        // another.
        EXPECT_EQ(itemNames(card), QStringList{expected[i].item}) << card.id.toStdString();
    }

    // Leaving out the middle cards keeps the rest in order.
    items.remove(2, 3);
    // Indexes 2 to 4 were the app, the video and the screenshot; the four items left must give
    // their four cards and no empty ones between them.
    EXPECT_EQ(cardIds(buildCleanupCards(items, now)),
              (QStringList{"installers", "forgotten", "extracted", "empty"}));
}

TEST(CleanupCards, ItemsLargestFirstEqualSizesInInputOrder)
{
    // Enough items that an unstable sort would show.
    QList<FileItem> items;
    // Names by descending size: slot 0 collects the items of 20 bytes, slot 1 those of 10 and slot
    // 2 those of 0, each in input order.
    QStringList expected[3];
    for (int i = 0; i < 60; ++i) {
        // Cycles 0, 1, 2 as i grows, so the sizes are interleaved in the input and each of the
        // three occurs 20 times. Item 5, for instance, gives 35 % 3 = 2, hence 20 bytes and slot
        // 0.
        const int sizeClass = (i * 7) % 3;
        const QString name = QString::number(i);
        items.append(item([&](FileItem::Fields &f) {
            f.isInDownloads = true;
            f.size = 10 * sizeClass;
            // 100 days are past the 60-day limit, which puts all 60 items on the forgotten card.
            f.modified = secondsAgo(100 * 86'400);
        }, name));
        expected[2 - sizeClass].append(name);
    }
    const QList<CleanupCard> cards = buildCleanupCards(items, now);
    // The 20 items of zero bytes are on the empty card as well, hence two cards. The order is
    // checked on the first, which holds all sizes.
    ASSERT_EQ(cardIds(cards), (QStringList{"forgotten", "empty"}));
    EXPECT_EQ(itemNames(cards.first()), expected[0] + expected[1] + expected[2]);
}

// The extension is passed separately because an item carries it lower-cased, as with "Scans.ZIP"
// and "zip". Size, dates and category keep the neutral values, so no rule but the one for unpacked
// archives can select the item.
FileItem archiveItem(const QString &path, const char *ext)
{
    const QString name = QFileInfo(path).fileName();
    return item([&](auto &f) { f.path = path; f.ext = ext; }, name);
}

TEST(CleanupCards, ExtractedNeedsAFolderNamedLikeTheArchive)
{
    TestDir dir;
    // Every folder holds the same a.txt that each archive below contains. The contents therefore
    // always match, and only the folder's name and the extension decide.
    for (const char *folder : {"photos", "backup.tar", "music", "Scans"})
        dir.createFile(QString::fromUtf8(folder) + QStringLiteral("/a.txt"), "data");
    dir.createFile(QStringLiteral("notes"), "a plain file");

    struct Case
    {
        const char *name;
        const char *ext;
        // The format really written, which need not fit the extension: "photos.dmg" is a readable
        // zip beside a matching folder, so only its extension can keep it off the card.
        ArchiveFormat format;
        bool extracted;
    };
    // The folder name is the archive's name without its last extension: "backup.tar.gz" looks for
    // "backup.tar", which exists, while "music.tar.gz" looks for "music.tar", which does not.
    // "music.tgz" looks for "music" and finds it.
    const Case cases[] = {
        {"photos.zip", "zip", ArchiveFormat::zip, true},
        {"photos.7z", "7z", ArchiveFormat::sevenZip, true},
        {"photos.tar", "tar", ArchiveFormat::tar, true},
        {"backup.tar.gz", "gz", ArchiveFormat::tarGz, true}, // the last extension only
        {"music.tar.gz", "gz", ArchiveFormat::tarGz, false}, // needs "music.tar"
        {"music.tgz", "tgz", ArchiveFormat::tarGz, true},
        {"Scans.ZIP", "zip", ArchiveFormat::zip, true},      // upper-case name, lower-case ext
        {"notes.zip", "zip", ArchiveFormat::zip, false},     // a file, not a folder
        {"missing.zip", "zip", ArchiveFormat::zip, false},
        {"photos.bz2", "bz2", ArchiveFormat::tar, false},    // not an extension the rule knows
        {"photos.dmg", "dmg", ArchiveFormat::zip, false},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeTestArchive(path, c.format, {{"a.txt", "data"}})) << c.name;
        const QList<CleanupCard> cards = buildCleanupCards({archiveItem(path, c.ext)}, now);
        EXPECT_EQ(cardIds(cards), c.extracted ? QStringList{"extracted"} : QStringList{}) << c.name;
    }

    // The disk is asked anew at every build.
    const FileItem zip = archiveItem(dir.filePath("photos.zip"), "zip");
    // photos.zip earned the card in the loop above. With only its folder gone, the same archive
    // must lose it, so an earlier answer must not be reused.
    ASSERT_TRUE(QDir(dir.filePath("photos")).removeRecursively());
    EXPECT_TRUE(buildCleanupCards({zip}, now).isEmpty());
}

// Trashing an "unzipped" archive must lose nothing: its folder must hold
// every file it lists, by path and size.
TEST(CleanupCards, ExtractedOnlyWhenTheFolderHoldsEveryFileOfTheArchive)
{
    // Besides two files this lists a folder and a symbolic link. The "every file" case passes
    // without the link on disk, so only regular files are required of the folder.
    const QList<ArchiveEntry> flat = {{"a.jpg", "aaaa"}, {"sub/", {}, ArchiveEntry::Kind::folder},
                                      {"sub/b.txt", "bb"}, {"sub/link", {}, ArchiveEntry::Kind::symlink, "b.txt"}};
    const QList<ArchiveEntry> topFolder = {{"photos/a.jpg", "aaaa"}, {"photos/sub/b.txt", "bb"}};
    using Files = QList<std::pair<const char *, QByteArray>>;
    const Files whole = {{"a.jpg", "aaaa"}, {"sub/b.txt", "bb"}};
    struct Case
    {
        const char *name;
        QList<ArchiveEntry> entries;
        Files folder; // what the folder beside it holds
        bool extracted;
    };
    // Extra files in the folder do no harm, but a missing, moved or differently sized one does:
    // "aaa" has 3 bytes where the archive lists 4. An archive that lists only folders passes even
    // beside an empty folder, as no file is missing.
    const QList<Case> cases = {
        {"empty folder", flat, {}, false},
        {"a file missing", flat, {{"a.jpg", "aaaa"}}, false},
        {"a size differing", flat, {{"a.jpg", "aaa"}, {"sub/b.txt", "bb"}}, false},
        {"a file at another place", flat, {{"a.jpg", "aaaa"}, {"b.txt", "bb"}}, false},
        {"every file", flat, whole, true},
        {"every file and more", flat, {{"a.jpg", "aaaa"}, {"sub/b.txt", "bb"}, {"c.txt", "new"}}, true},
        // An archive of one folder unpacks as that folder, or inside it.
        {"one top folder, unpacked as the folder", topFolder, whole, true},
        {"one top folder, unpacked inside it", topFolder, {{"photos/a.jpg", "aaaa"}, {"photos/sub/b.txt", "bb"}},
         true},
        {"one top folder, a file missing", topFolder, {{"a.jpg", "aaaa"}}, false},
        {"a folder only of folders", {{"sub/", {}, ArchiveEntry::Kind::folder}}, {}, true},
    };
    for (const Case &c : cases) {
        // A new directory for each case, so that files of an earlier case cannot complete the
        // folder of a later one.
        TestDir dir;
        // Created explicitly because a case may list no files; without it "empty folder" would
        // test a missing folder instead.
        dir.createDir(QStringLiteral("photos"));
        for (const auto &[name, bytes] : c.folder)
            dir.createFile(QStringLiteral("photos/") + QString::fromUtf8(name), bytes);
        const QString path = dir.filePath(QStringLiteral("photos.zip"));
        ASSERT_TRUE(writeTestArchive(path, ArchiveFormat::zip, c.entries)) << c.name;
        EXPECT_EQ(cardIds(buildCleanupCards({archiveItem(path, "zip")}, now)),
                  c.extracted ? QStringList{"extracted"} : QStringList{})
            << c.name;
    }

    // An archive that cannot be listed is never taken for unpacked, whatever
    // lies beside it; one rewritten in place since it was listed is listed
    // again.
    TestDir dir;
    for (const auto &[name, bytes] : whole)
        dir.createFile(QStringLiteral("photos/") + QString::fromUtf8(name), bytes);
    const QString path = dir.filePath(QStringLiteral("photos.zip"));
    ASSERT_TRUE(writeTestArchive(path, ArchiveFormat::zip, flat));
    const FileItem zip = archiveItem(path, "zip");
    // Has the archive listed once while it is intact, so that the checks after the rewrite would
    // notice a stale listing. It also holds the single-item check to the same rule as the full
    // build.
    EXPECT_TRUE(meetsCardRule(QStringLiteral("extracted"), zip, now));
    {
        // The inner scope closes the file, and so flushes its buffered bytes, before the archive
        // is looked at again. WriteOnly truncates the existing file, keeping its path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Begins like a zip but has no valid structure behind it, so a check of the first bytes
        // alone would be fooled.
        file.write("PK\x03\x04 not really a zip");
    }
    EXPECT_TRUE(buildCleanupCards({zip}, now).isEmpty());
    EXPECT_FALSE(meetsCardRule(QStringLiteral("extracted"), zip, now));
}

// File and folder are both empty on disk, and the item's size says so too. The two rules do not
// exclude each other, and the cards come in their fixed order.
TEST(CleanupCards, ZeroByteArchiveNextToItsFolderIsOnTwoCards)
{
    TestDir dir;
    dir.createDir(QStringLiteral("site"));
    const QString path = dir.createFile(QStringLiteral("site.zip"));
    const FileItem zip = item([&](auto &f) { f.path = path; f.ext = "zip"; f.size = 0; }, "site.zip");
    EXPECT_EQ(cardIds(buildCleanupCards({zip}, now)), (QStringList{"extracted", "empty"}));
}

// Wraps key and value elements in a complete XML property list. The body is inserted as it is, so
// callers must pass well-formed, already escaped markup.
QByteArray propertyList(const QByteArray &dictBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>"
        + dictBody + "</dict></plist>\n";
}

TEST(ApplicationIdentifier, ReadsTheTopLevelIdentifierOrGivesEmpty)
{
    TestDir dir;
    struct Case
    {
        const char *app;
        QByteArray plist; // empty: no Info.plist
        const char *identifier;
    };
    // In "Nested.app" the inner identifier comes first in the text, so a plain search for the key
    // would wrongly give "x.inner". A value of another type, a missing key, a file cut off within
    // a tag and a non-XML one all give an empty identifier rather than an error.
    const Case cases[] = {
        {"Safari.app", propertyList("<key>CFBundleName</key><string>Safari</string>"
                                    "<key>CFBundleIdentifier</key><string>com.apple.Safari</string>"),
         "com.apple.Safari"},
        {"Nested.app", propertyList("<key>Inner</key><dict><key>CFBundleIdentifier</key><string>x.inner</string>"
                                    "</dict><key>CFBundleIdentifier</key><string>x.outer</string>"),
         "x.outer"},
        {"NotAString.app", propertyList("<key>CFBundleIdentifier</key><integer>3</integer>"), ""},
        {"Missing.app", propertyList("<key>CFBundleName</key><string>Missing</string>"), ""},
        {"Broken.app", "<plist><dict><key>CFBundleIdentifier</key><str", ""},
        {"Binary.app", QByteArray("bplist00\xd1\x01\x02", 11), ""},
        {"NoPlist.app", {}, ""},
    };
    for (const Case &c : cases) {
        const QString app = dir.createDir(QString::fromUtf8(c.app));
        // An empty plist means the bundle stays a bare directory, which tests the absence of the
        // file rather than an empty file.
        if (!c.plist.isEmpty())
            dir.createFile(QString::fromUtf8(c.app) + "/Contents/Info.plist", c.plist);
        // QString treats null and empty as equal, so the "" rows accept either.
        EXPECT_EQ(applicationIdentifier(app), QString::fromUtf8(c.identifier)) << c.app;
    }
    // For a desktop entry the identifier is the file name without ".desktop"; the content written
    // here names none.
    EXPECT_EQ(applicationIdentifier(dir.createFile("org.gnome.Maps.desktop", "[Desktop Entry]\n")),
              QStringLiteral("org.gnome.Maps"));
    // An application file that is neither a bundle nor a desktop entry has no identifier.
    EXPECT_EQ(applicationIdentifier(dir.createFile("Tool.AppImage", "ELF")), QString());
}

TEST(CleanupCards, SystemAppsStayOffTheAppsCard)
{
    TestDir dir;
    // Makes a bundle on disk with the given identifier and an item last used 200 days ago, past
    // the 180-day limit. Every item here would thus be on the apps card, and only the identifier
    // can keep one off.
    const auto app = [&](const QString &name, const QByteArray &identifier) {
        const QString path = dir.createDir(name);
        dir.createFile(name + "/Contents/Info.plist",
                       propertyList("<key>CFBundleIdentifier</key><string>" + identifier + "</string>"));
        return item([&](auto &f) {
            f.path = path;
            f.ext = "app";
            f.category = FileCategory::apps;
            f.lastUsed = secondsAgo(200 * 86'400);
        }, name);
    };
    const QList<FileItem> items = {
        app("Safari.app", "com.apple.Safari"),
        app("Soft.app", "com.applesoft.x"),    // the prefix includes the dot
        app("Upper.app", "COM.APPLE.Upper"),   // the test is case-sensitive
        app("Editor.app", "org.example.editor"),
        item([&](auto &f) {
            // Has no property list: its identifier comes from the file name, so this shows that
            // the prefix test covers desktop entries as well as bundles.
            f.path = dir.createFile("com.apple.Launcher.desktop", "[Desktop Entry]\n");
            f.ext = "desktop";
            f.category = FileCategory::apps;
            f.lastUsed = secondsAgo(200 * 86'400);
        }, "com.apple.Launcher.desktop"),
    };
    const QList<CleanupCard> cards = buildCleanupCards(items, now);
    ASSERT_EQ(cardIds(cards), QStringList{"apps"});
    // The two items whose identifier starts with exactly "com.apple." are gone. The others all
    // have the template's 1000 bytes, so they stay in input order.
    EXPECT_EQ(itemNames(cards.first()), (QStringList{"Soft.app", "Upper.app", "Editor.app"}));
}

} // namespace
