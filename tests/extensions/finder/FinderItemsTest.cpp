/*
 * Checks the menu entries offered to file managers, the links they open and the KDE service menu
 * written from them. A selection or a targeted folder goes through finderPaths to a list of paths,
 * and finderLink turns an entry and that list into a vantrello: URL, or into nothing when there
 * are no paths. Paths are byte strings up to the point where they are percent-encoded, so names
 * that are not UTF-8 come through unchanged. The service menu is checked both as text, against the
 * same entries, and by the desktop-file-validate program.
 */
#include "FinderItems.h"
#include "ServiceMenu.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList titles(const QList<FinderEntry> &entries)
{
    QStringList list;
    for (const FinderEntry &entry : entries)
        list.append(entry.title);
    return list;
}

TEST(FinderItems, EachMenuKindGetsItsEntriesInOrder)
{
    const QStringList all = {"Show in Vantrello", "Copy Text with Vantrello", "Add to Vantrello Shelf"};
    // The full list is for selected items; a folder's own menu has only the entry that shows it.
    const QList<std::pair<FinderMenuKind, QStringList>> cases = {
        {FinderMenuKind::selectedItems, all},
        {FinderMenuKind::container, {"Show in Vantrello"}},
    };
    for (const auto &[kind, expected] : cases)
        EXPECT_EQ(titles(finderMenu(kind)), expected) << static_cast<int>(kind);

    const QList<FinderEntry> entries = finderMenu(FinderMenuKind::selectedItems);
    EXPECT_EQ(entries[0].symbol, QStringLiteral("square.stack.3d.down.right"));
    EXPECT_EQ(entries[1].symbol, QStringLiteral("text.viewfinder"));
    EXPECT_EQ(entries[2].symbol, QStringLiteral("tray.full"));
    for (const FinderEntry &entry : entries) {
        // An id has to lead back to the entry it came from, because the service menu passes only
        // the id to its helper. Unknown and empty ids, tried below, find nothing.
        EXPECT_EQ(finderEntry(entry.id), entry);
        EXPECT_FALSE(entry.iconName.isEmpty());
    }
    EXPECT_FALSE(finderEntry(QStringLiteral("delete")));
    EXPECT_FALSE(finderEntry(QString()));
}

// One row of the link table; the name is printed when the row fails.
struct LinkCase
{
    const char *name;
    QString entry;
    QList<QByteArray> selected;
    // Absent when the file manager reports no folder; it counts only when nothing is selected.
    std::optional<QByteArray> targeted;
    std::optional<QByteArray> link; // absent: nothing is opened
};

TEST(FinderItems, EachEntryOpensTheLinkForItsPaths)
{
    // The names are chosen for their encoding: a space becomes %20, and the "&" must become %26
    // because a bare one would start the next query item.
    const QList<QByteArray> three = {"/home/me/a b.pdf", "/home/me/c&d.txt", "/home/me/e"};
    const QList<LinkCase> cases = {
        {"show one file", "show", {"/tmp/report.pdf"}, std::nullopt, "vantrello://reveal?path=/tmp/report.pdf"},
        {"show of three reveals the first", "show", three, std::nullopt, "vantrello://reveal?path=/home/me/a%20b.pdf"},
        {"copy text of three, in order", "copytext", three, std::nullopt,
         "vantrello://copytext?path=/home/me/a%20b.pdf&path=/home/me/c%26d.txt&path=/home/me/e"},
        {"shelf of three, in order", "shelf", three, std::nullopt,
         "vantrello://shelf?path=/home/me/a%20b.pdf&path=/home/me/c%26d.txt&path=/home/me/e"},
        {"selection wins over the target", "shelf", {"/x"}, QByteArray("/folder"), "vantrello://shelf?path=/x"},
        {"no selection: the targeted folder", "show", {}, QByteArray("/home/me/Some Folder"),
         "vantrello://reveal?path=/home/me/Some%20Folder"},
        {"no selection, no target: nothing", "show", {}, std::nullopt, std::nullopt},
        {"nothing for copy text either", "copytext", {}, std::nullopt, std::nullopt},
        {"bytes that are not UTF-8", "copytext", {"/d/caf\xe9", "/d/\xff\xfe"}, std::nullopt,
         "vantrello://copytext?path=/d/caf%E9&path=/d/%FF%FE"},
        {"newline in a name", "shelf", {"/d/a\nb"}, std::nullopt, "vantrello://shelf?path=/d/a%0Ab"},
    };
    for (const LinkCase &c : cases) {
        const std::optional<FinderEntry> entry = finderEntry(c.entry);
        ASSERT_TRUE(entry) << c.name;
        const std::optional<QUrl> link = finderLink(*entry, finderPaths(c.selected, c.targeted));
        // Both sides must agree on whether there is a link before the two are compared, as the
        // comparison reads both values. A mismatch ends the test, so later rows are not tried.
        ASSERT_EQ(link.has_value(), c.link.has_value()) << c.name;
        if (link) {
            // The encoded bytes are compared, since a decoded form would hide whether "%26" or "&"
            // was written.
            EXPECT_EQ(link->toEncoded(), *c.link) << c.name;
        }
    }
}

TEST(FinderItems, ThousandsOfFilesMakeOneLink)
{
    QList<QByteArray> paths;
    // The number of paths is not capped: all 20000 have to be in the shelf link, while the show
    // link made from the same list still names just the first.
    for (int i = 0; i < 20000; ++i)
        paths.append("/home/me/Pictures/IMG_" + QByteArray::number(i) + ".jpg");
    const std::optional<QUrl> link = finderLink(*finderEntry(QStringLiteral("shelf")), paths);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->toEncoded().count("path="), 20000);
    const std::optional<QUrl> reveal = finderLink(*finderEntry(QStringLiteral("show")), paths);
    EXPECT_EQ(reveal->toEncoded(), QByteArray("vantrello://reveal?path=/home/me/Pictures/IMG_0.jpg"));
}

TEST(ServiceMenu, OffersTheSelectedItemsEntriesThroughTheHelper)
{
    const QString text = QString::fromUtf8(serviceMenu(QStringLiteral("/opt/my apps/vantrello-finder-open")));
    EXPECT_TRUE(text.startsWith(QLatin1String("[Desktop Entry]\n")));
    // The number prefixes keep the menu's order under sorting: without them "copytext" and "shelf"
    // would come before "show".
    EXPECT_TRUE(text.contains(QLatin1String("\nActions=01-show;02-copytext;03-shelf;\n")));
    EXPECT_TRUE(text.contains(QLatin1String("\nX-KDE-Protocols=file\n")));
    const QStringList expected = {
        "[Desktop Action 01-show]\nName=Show in Vantrello\nIcon=go-jump\n"
        "Exec=\"/opt/my apps/vantrello-finder-open\" show %F\n",
        "[Desktop Action 02-copytext]\nName=Copy Text with Vantrello\nIcon=edit-copy\n"
        "Exec=\"/opt/my apps/vantrello-finder-open\" copytext %F\n",
        "[Desktop Action 03-shelf]\nName=Add to Vantrello Shelf\nIcon=mail-folder-inbox\n"
        "Exec=\"/opt/my apps/vantrello-finder-open\" shelf %F\n",
    };
    // Each search begins one character past the start of the action found before, so the groups
    // must stand in this order. A group that is missing gives -1, fails the check and sends the
    // next search back to the start of the text.
    qsizetype from = 0;
    for (const QString &action : expected) {
        const qsizetype at = text.indexOf(action, from);
        EXPECT_GE(at, from) << action.toStdString();
        from = at + 1;
    }

    // KDE's file manager lists the actions sorted by id: the titles in the
    // menu's own order.
    QMap<QString, QString> titleById;
    // Captures the id from a group's header and the title from the Name line, which has to follow
    // directly.
    const QRegularExpression group(QStringLiteral("\\[Desktop Action ([^\\]]+)\\]\nName=([^\n]+)\n"));
    for (auto match = group.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        titleById.insert(found.captured(1), found.captured(2));
    }
    QStringList menuTitles;
    for (const FinderEntry &entry : finderMenu(FinderMenuKind::selectedItems))
        menuTitles.append(entry.title);
    // QMap keeps its keys sorted, so values() gives the titles in the order of their ids, as the
    // file manager would show them.
    EXPECT_EQ(titleById.values(), menuTitles);
    EXPECT_EQ(menuTitles,
              (QStringList{"Show in Vantrello", "Copy Text with Vantrello", "Add to Vantrello Shelf"}));
}

// desktop-file-validate finds nothing to fault but what KDE's service menus
// define themselves: the Service type with MimeType and Actions, and all/all.
TEST(ServiceMenu, PassesTheDesktopEntryValidator)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A machine without the validator fails the test here rather than skipping it.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-utils is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile entry(folder.filePath(QStringLiteral("vantrello.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(serviceMenu(QStringLiteral("/opt/my apps/vantrello-finder-open")));
    // Closing writes out what is still buffered, so the validator reads the whole entry.
    entry.close();
    QProcess run;
    // Messages are read from both output channels, whichever one the validator writes them to.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(validator, {entry.fileName()});
    ASSERT_TRUE(run.waitForFinished(30'000));
    const QStringList kdeKeys = {
        QStringLiteral("value \"all/all;\" for key \"MimeType\""),
        QStringLiteral("key \"MimeType\" is present in group \"Desktop Entry\", but the type is \"Service\""),
        QStringLiteral("key \"Actions\" is present in group \"Desktop Entry\", but the type is \"Service\""),
    };
    for (const QString &line : QString::fromUtf8(run.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const bool kde = std::any_of(kdeKeys.cbegin(), kdeKeys.cend(),
                                     [&line](const QString &key) { return line.contains(key); });
        // Every line printed must contain one of the three expected complaints. No output at all
        // passes as well.
        EXPECT_TRUE(kde) << qPrintable(line);
    }
}

// The items a file manager is given have a name per menu and entry.
TEST(FinderItems, ItemNamesAreDistinctAcrossMenus)
{
    QSet<QString> names;
    int items = 0;
    for (const FinderMenuKind kind : {FinderMenuKind::selectedItems, FinderMenuKind::container}) {
        for (const FinderEntry &entry : finderMenu(kind)) {
            names.insert(finderItemName(kind, entry));
            ++items;
        }
    }
    // A repeated name would leave the set smaller than the count. "Show in Vantrello" is in both
    // menus, so the three entries and the one give four names only if the menu's kind is part of
    // the name.
    EXPECT_EQ(names.size(), items);
    EXPECT_EQ(finderItemName(FinderMenuKind::container, finderMenu(FinderMenuKind::container)[0]),
              QStringLiteral("VantrelloFinder::background::show"));
}

TEST(ServiceMenu, QuotesTheHelperPathOnlyWhereItMust)
{
    // A path without spaces stands bare on the Exec line, unlike "/opt/my apps/..." above, which
    // is put in quotes.
    const QString plain = QString::fromUtf8(serviceMenu(QStringLiteral("/opt/vantrello/vantrello-finder-open")));
    EXPECT_TRUE(plain.contains(QLatin1String("Exec=/opt/vantrello/vantrello-finder-open show %F\n")));
    // A "%" in the path is doubled on the Exec line, so it is no field code.
    const QString text = QString::fromUtf8(serviceMenu(QStringLiteral("/odd%Fdir/helper")));
    // "%F" is the code that the file manager replaces with the selected files. Doubled to "%%F",
    // the part of the folder's name stays text, and only the last "%F" is replaced.
    EXPECT_TRUE(text.contains(QLatin1String("Exec=/odd%%Fdir/helper show %F\n")));
}

} // namespace
