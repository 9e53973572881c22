#include "Vantrello/library/NeverOpened.h"
#include "Vantrello/library/SmartCollection.h"
#include "Vantrello/library/TagColor.h"

#include "support/OnePoolThread.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

FileItem makeItem(const QString &path, FileCategory category, const QDateTime &modified = kNow.addDays(-1),
                  std::optional<QDateTime> added = std::nullopt)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = path.section(QLatin1Char('/'), -1);
    fields.ext = fields.name.section(QLatin1Char('.'), -1).toLower();
    fields.category = category;
    fields.created = modified;
    fields.modified = modified;
    fields.added = added;
    return FileItem(std::move(fields));
}

// Where one item lands: the collection, or none.
std::optional<SmartCollection> collectionOf(const SmartCollections &result, const QString &path)
{
    for (const auto &[collection, members] : result) {
        for (const FileItem &item : members) {
            if (item.path() == path)
                return collection;
        }
    }
    return std::nullopt;
}

TEST(NormalizedForMatching, Cases)
{
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        {QStringLiteral("Tax-Invoice_No.42"), QStringLiteral(" tax invoice no 42 ")},
        {QStringLiteral("Father's  Name"), QStringLiteral(" father s name ")},
        {QString(), QStringLiteral("  ")},
        {QStringLiteral("--- !!"), QStringLiteral("  ")},
        {QStringLiteral("  Grand\tTOTAL\n"), QStringLiteral(" grand total ")},
        // Letters, marks and digits of any script are kept.
        {QStringLiteral("Café Ümit ٣ पासपोर्ट"), QStringLiteral(" café ümit ٣ पासपोर्ट ")},
        // Symbols and emoji (outside the basic plane) separate words.
        {QStringLiteral("pay😀slip€x"), QStringLiteral(" pay slip x ")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizedForMatching(c.input), c.expected) << qPrintable(c.input);
}

TEST(SmartCollectionScore, CountsEachPhraseOnceAndWholeWordsOnly)
{
    const auto score = [](SmartCollection collection, const char *name, const char *body) {
        return smartCollectionScore(collection, normalizedForMatching(QString::fromUtf8(name)),
                                    normalizedForMatching(QString::fromUtf8(body)));
    };
    EXPECT_EQ(score(SmartCollection::receipts, "Invoice 2024", ""), 3);
    // A strong phrase can count in the name and in the body.
    EXPECT_EQ(score(SmartCollection::receipts, "invoice", "invoice"), 5);
    EXPECT_EQ(score(SmartCollection::receipts, "x", "receipt receipt receipt"), 2);
    // "tax invoice" and "invoice" both match; "total" and "grand total" too.
    EXPECT_EQ(score(SmartCollection::receipts, "x", "Tax invoice, grand total"), 2 + 2 + 2 + 1);
    EXPECT_EQ(score(SmartCollection::finance, "x", "Pay-Slip"), 2);
    EXPECT_EQ(score(SmartCollection::finance, "x", "payslips"), 0);
    EXPECT_EQ(score(SmartCollection::ids, "x", "Father's name"), 1);
    EXPECT_EQ(score(SmartCollection::codeShots, "invoice receipt", "passport"), 0);
}

TEST(SmartCollection, StoredStrings)
{
    QStringList strings;
    for (SmartCollection collection : allSmartCollections()) {
        strings.append(smartCollectionString(collection));
        EXPECT_EQ(smartCollectionFromString(strings.last()), collection);
    }
    EXPECT_EQ(strings, QStringList({"receipts", "ids", "tickets", "finance", "codeShots"}));
    EXPECT_EQ(smartCollectionFromString(QStringLiteral("Receipts")), std::nullopt);
    EXPECT_EQ(smartCollectionFromString(QString()), std::nullopt);
}

struct ClassifyCase
{
    const char *what;
    const char *fileName;
    FileCategory category;
    const char *text; // nullptr: no text read
    QStringList labels;
    std::optional<SmartCollection> expected;
};

TEST(ClassifySmartCollections, Cases)
{
    using C = SmartCollection;
    const ClassifyCase cases[] = {
        {"name alone, no text yet", "Invoice 2024.pdf", FileCategory::documents, nullptr, {}, C::receipts},
        {"tickets 3 from the name beat receipts 2 from the body", "Boarding Pass.pdf", FileCategory::documents,
         "receipt", {}, C::tickets},
        {"a repeated phrase counts once", "Boarding Pass.pdf", FileCategory::documents, "receipt and receipt",
         {}, C::tickets},
        {"tie of 3 and 3 goes to the earlier collection", "invoice ifsc.pdf", FileCategory::documents,
         nullptr, {}, C::receipts},
        {"ids 3 lose to finance 4", "passport.pdf", FileCategory::documents, "ifsc upi balance", {},
         C::finance},
        {"below 3 goes nowhere", "notes.txt", FileCategory::documents, "total subtotal", {}, std::nullopt},
        {"exactly 3 from weak words", "notes.txt", FileCategory::documents, "total subtotal qty", {},
         C::receipts},
        {"normalised phrase", "scan.pdf", FileCategory::documents, "PAY-SLIP for May, credit", {}, C::finance},
        {"whole words only", "scan.pdf", FileCategory::documents, "payslips payslips", {}, std::nullopt},
        {"the extension is not part of the name", "statement.invoice", FileCategory::documents, nullptr, {},
         std::nullopt},
        {"code screenshot: four fragments", "Screenshot 1.png", FileCategory::images,
         "func main() { let x = 1; return y => z }", {}, C::codeShots},
        {"code before keywords", "invoice.png", FileCategory::images,
         "func main() { let x = 1; return y => z } invoice", {}, C::codeShots},
        {"three fragments are scored as any image", "Screenshot 2.png", FileCategory::images,
         "func main() let x return y invoice total", {}, C::receipts},
        {"fragments are case-sensitive", "Screenshot 3.png", FileCategory::images,
         "FUNC a LET b RETURN c =>", {}, std::nullopt},
        {"fragments count only in images", "main.pdf", FileCategory::documents,
         "func main() { let x = 1; return y => z }", {}, std::nullopt},
        {"receipt label alone scores 2", "IMG_1.jpg", FileCategory::images, nullptr, {"receipt"},
         std::nullopt},
        {"receipt label and one weak word", "IMG_2.jpg", FileCategory::images, "Total 12.00", {"receipt"},
         C::receipts},
        {"the label must match exactly", "IMG_3.jpg", FileCategory::images, "total", {"Receipt", "receipts"},
         std::nullopt},
        {"image without text or labels is skipped, name or not", "invoice.png", FileCategory::images, nullptr,
         {}, std::nullopt},
        {"an empty label list counts as no labels", "passport.png", FileCategory::images, "", {},
         std::nullopt},
        {"image with only labels is scored on its name", "passport.png", FileCategory::images, nullptr,
         {"document"}, C::ids},
        {"music is never scored", "Invoice 2024.mp3", FileCategory::music, "invoice receipt", {},
         std::nullopt},
        {"code files are never scored", "invoice.swift", FileCategory::code, "invoice receipt", {},
         std::nullopt},
    };

    QList<FileItem> items;
    IndexedTexts texts;
    QHash<QString, QStringList> labels;
    for (const ClassifyCase &c : cases) {
        const QString path = QStringLiteral("/files/%1/%2").arg(items.size()).arg(QString::fromUtf8(c.fileName));
        items.append(makeItem(path, c.category));
        if (c.text)
            texts.insert(path, QString::fromUtf8(c.text));
        if (!c.labels.isEmpty() || (c.text && !*c.text))
            labels.insert(path, c.labels);
    }
    const SmartCollections result = classifySmartCollections(items, texts, labels);
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(collectionOf(result, items[i].path()), cases[i].expected) << cases[i].what;
    for (const auto &[collection, members] : result)
        EXPECT_FALSE(members.isEmpty()) << "a collection without members has no entry";
}

TEST(ClassifySmartCollections, BodyIsTheFirst6000Characters)
{
    const QString filler(5980, QLatin1Char('x'));
    const QString tail = QStringLiteral(" ") + QString(100, QLatin1Char('y'));
    // An accented letter of two code units is one character.
    const QString accents = QStringLiteral("e\u0301").repeated(5980);
    const QList<FileItem> items = {
        makeItem(QStringLiteral("/a/inside.pdf"), FileCategory::documents),
        makeItem(QStringLiteral("/a/across.pdf"), FileCategory::documents),
        makeItem(QStringLiteral("/a/accents.pdf"), FileCategory::documents),
    };
    const IndexedTexts texts = {
        // "invoice" (2) and "total" (1) end before character 6,000.
        {items[0].path(), filler + QStringLiteral(" invoice total") + tail},
        // "invoice" runs past character 6,000; only "total" counts.
        {items[1].path(), filler + QStringLiteral("xxxxxxxxxx total invoice") + tail},
        // 5,993 characters in all, though twice as many code units.
        {items[2].path(), accents + QStringLiteral(" passport dob")},
    };
    const SmartCollections result = classifySmartCollections(items, texts, {});
    EXPECT_EQ(collectionOf(result, items[0].path()), SmartCollection::receipts);
    EXPECT_EQ(collectionOf(result, items[1].path()), std::nullopt);
    EXPECT_EQ(collectionOf(result, items[2].path()), SmartCollection::ids);
}

TEST(ClassifySmartCollections, MembersAreNewestFirstByRecency)
{
    const QList<FileItem> items = {
        makeItem(QStringLiteral("/d/invoice a.pdf"), FileCategory::documents, kNow.addDays(-30)),
        makeItem(QStringLiteral("/d/invoice b.pdf"), FileCategory::documents, kNow.addDays(-20), kNow.addDays(-1)),
        makeItem(QStringLiteral("/d/invoice c.pdf"), FileCategory::documents, kNow.addDays(-5)),
        makeItem(QStringLiteral("/d/invoice d.pdf"), FileCategory::documents, kNow.addDays(-5), kNow.addDays(-90)),
    };
    const SmartCollections result = classifySmartCollections(items, {}, {});
    ASSERT_EQ(result.size(), 1u);
    QStringList order;
    for (const FileItem &item : result.at(SmartCollection::receipts))
        order.append(item.name());
    EXPECT_EQ(order, QStringList({"invoice b.pdf", "invoice c.pdf", "invoice d.pdf", "invoice a.pdf"}));
}

// The store classifies on a pool thread; on a one-core machine the pool has
// that one thread, and the classification must not wait for another.
TEST(ClassifySmartCollections, FinishesInsideAPoolTaskOfAOneThreadPool)
{
    QList<FileItem> items;
    for (int i = 0; i < 20'000; ++i)
        items.append(makeItem(QStringLiteral("/d/invoice %1.pdf").arg(i), FileCategory::documents));
    SmartCollections result;
    EXPECT_TRUE(finishesOnOnePoolThread([&] { result = classifySmartCollections(items, {}, {}); }, 60s));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result.at(SmartCollection::receipts).size(), items.size());
}

TEST(TagColor, NamedColoursAndTheRest)
{
    EXPECT_EQ(tagColor(QStringLiteral("Red")), tagColor(QStringLiteral("red")));
    EXPECT_EQ(tagColor(QStringLiteral("GREY")), tagColor(QStringLiteral("gray")));
    EXPECT_EQ(tagColor(QStringLiteral("Work")), secondaryColor());
    EXPECT_EQ(tagColor(QStringLiteral("red ")), secondaryColor());
    QList<QRgb> distinct;
    for (const char *name : {"red", "orange", "yellow", "green", "blue", "purple", "gray"}) {
        const QRgb rgb = tagColor(QString::fromLatin1(name)).rgba();
        EXPECT_FALSE(distinct.contains(rgb)) << name;
        EXPECT_NE(tagColor(QString::fromLatin1(name)), secondaryColor()) << name;
        distinct.append(rgb);
    }
}

class NeverOpenedTest : public ::testing::Test
{
protected:
    FileItem download(const QString &name, const QDateTime &added, FileCategory category = FileCategory::documents)
    {
        FileItem::Fields fields;
        fields.path = m_home.path() + QStringLiteral("/Downloads/") + name;
        fields.name = name;
        fields.category = category;
        fields.created = added.addDays(-100);
        fields.modified = added;
        fields.added = added;
        fields.isInDownloads = true;
        return FileItem(std::move(fields));
    }

    FileItem elsewhere(const QString &relative, const QDateTime &created)
    {
        FileItem::Fields fields;
        fields.path = m_home.path() + QLatin1Char('/') + relative;
        fields.name = relative.section(QLatin1Char('/'), -1);
        fields.category = FileCategory::documents;
        fields.created = created;
        fields.modified = created;
        return FileItem(std::move(fields));
    }

    void markUsed(const QStringList &paths)
    {
        QByteArray bookmarks;
        for (const QString &path : paths) {
            bookmarks += "<bookmark href=\"" + QUrl::fromLocalFile(path).toEncoded()
                         + "\" added=\"2024-05-01T00:00:00Z\" modified=\"2024-05-01T00:00:00Z\" "
                           "visited=\"2024-05-02T00:00:00Z\"/>\n";
        }
        QDir().mkpath(m_home.path() + QStringLiteral("/.local/share"));
        QFile file(m_home.path() + QStringLiteral("/.local/share/recently-used.xbel"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n" + bookmarks
                   + "</xbel>\n");
    }

    TempHome m_home;
};

TEST_F(NeverOpenedTest, CandidatesKeptAndOrdered)
{
    const QList<FileItem> items = {
        download(QStringLiteral("exactly two days.pdf"), kNow.addSecs(-172'800)),
        download(QStringLiteral("one second more.pdf"), kNow.addSecs(-172'801)),
        download(QStringLiteral("opened.pdf"), kNow.addDays(-10)),
        download(QStringLiteral("App.AppImage"), kNow.addDays(-30), FileCategory::apps),
        download(QStringLiteral("oldest.zip"), kNow.addDays(-40)),
        elsewhere(QStringLiteral("Desktop/note.txt"), kNow.addDays(-5)),
        elsewhere(QStringLiteral("Desktop/fresh.txt"), kNow.addDays(-1)),
        elsewhere(QStringLiteral("Desktopish/other.txt"), kNow.addDays(-50)),
        elsewhere(QStringLiteral("Documents/old.txt"), kNow.addDays(-50)),
    };
    markUsed({items[2].path()});

    QStringList names;
    for (const FileItem &item : neverOpenedItems(items, kNow))
        names.append(item.name());
    EXPECT_EQ(names, QStringList({"oldest.zip", "note.txt", "one second more.pdf"}));
}

TEST_F(NeverOpenedTest, WithoutAnyRecentlyUsedListEveryCandidateStays)
{
    const QList<FileItem> items = {download(QStringLiteral("a.pdf"), kNow.addDays(-3)),
                                   download(QStringLiteral("b.pdf"), kNow.addDays(-3))};
    EXPECT_EQ(neverOpenedItems(items, kNow), items);
}

} // namespace
