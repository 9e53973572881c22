/*
 * Checks sort rules as plain values: the built-in templates, the text a rule shows for itself,
 * which file records it matches and how it is written to and read from JSON. The rule() helper
 * fills a rule from its conditions, and two of the tests run through tables of cases. The last
 * test goes a level up, to a stored list of rules, where an entry that can't be read is set aside
 * instead of spoiling the others.
 */
#include "FileOpsFixture.h"

#include "Vantrello/fileops/SortRule.h"
#include "Vantrello/fileops/SortRuleList.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

SortRule rule(const QString &kind, const QString &extensions, const QString &source = {},
              const QString &nameContains = {})
{
    SortRule r;
    r.id = QUuid::createUuid();
    r.name = QStringLiteral("r");
    r.kind = kind;
    r.extensions = extensions;
    r.source = source;
    r.nameContains = nameContains;
    r.destination = QStringLiteral("~/Documents");
    return r;
}

TEST(SortRuleTest, TemplatesInOrderWithTheirSummaries)
{
    const QList<SortRule> &templates = SortRule::templates();
    const QStringList expected = {
        "Any file \u00B7 .appimage .deb .dmg .flatpakref .pkg .rpm", "Any file \u00B7 from gmail", "Any file \u00B7 .pdf", "Images", "Videos",
        "Music", "Any file \u00B7 .csv .numbers .xls .xlsx", "Any file \u00B7 named \u201Cinvoice\u201D",
    };
    const QStringList names = {"Installers", "Gmail attachments", "PDFs", "Screenshots & images",
                               "Videos", "Music", "Spreadsheets", "Invoices"};
    // Ends the test on another count, because the loop below indexes eight entries.
    ASSERT_EQ(templates.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(templates[i].summary(), expected[i]) << i;
        EXPECT_EQ(templates[i].name, names[i]);
        EXPECT_TRUE(templates[i].enabled);
        EXPECT_TRUE(templates[i].hasConditions());
    }
    EXPECT_EQ(templates[0].destination, "~/Downloads/Installers");
    EXPECT_EQ(SortRule::templates()[0].id, templates[0].id); // made once per run
}

TEST(SortRuleTest, ExtensionSetsAndSummaries)
{
    struct Case
    {
        SortRule rule;
        QSet<QString> extensions;
        bool hasConditions;
        QString summary;
    } cases[] = {
        {rule("", ".PDF,.Docx"), {"pdf", "docx"}, true, "Any file \u00B7 .docx .pdf"},
        {rule("", " , ..,. "), {}, false, "Any file"},
        {rule("", ""), {}, false, "Any file"},
        {rule("Images", ""), {}, false, "Any file"},
        {rule("", "pdf\ttxt"), {"pdf\ttxt"}, true, "Any file \u00B7 .pdf\ttxt"},
        {rule("", "", " "), {}, true, "Any file \u00B7 from  "},
        {rule("code", "py", "github", "Main"), {"py"}, true,
         "Code \u00B7 .py \u00B7 from github \u00B7 named \u201CMain\u201D"},
    };
    // Extensions are split at commas, stripped of dots, lowercased and sorted for the summary, so
    // ".PDF,.Docx" shows as ".docx .pdf", while " , ..,. " gives no condition. A tab inside an
    // entry stays part of it. The kind is matched exactly: "Images" is ignored where "code"
    // counts. A source of one space is still a condition.
    for (const Case &c : cases) {
        EXPECT_EQ(c.rule.extensionSet(), c.extensions) << c.rule.extensions.toStdString();
        EXPECT_EQ(c.rule.hasConditions(), c.hasConditions) << c.rule.extensions.toStdString();
        EXPECT_EQ(c.rule.summary(), c.summary);
    }
}

TEST(SortRuleTest, Matching)
{
    const FileItem pkg = record("/d/setup.pkg", FileCategory::archives);
    const FileItem zip = record("/d/a.zip", FileCategory::archives);
    const FileItem report = record("/d/Report.PDF", FileCategory::documents);
    const FileItem gmail = record("/d/x.txt", FileCategory::documents, {}, QStringLiteral("Gmail"));
    const FileItem viaUrl = record("/d/y.txt", FileCategory::documents, {"https://MAIL.GMAIL.com/x"});
    // A named source doesn't hide the URLs: "Slack" is no match for "Gmail", but the gmail.com URL
    // is.
    const FileItem otherSource = record("/d/z.txt", FileCategory::documents, {"https://gmail.com/"},
                                        QStringLiteral("Slack"));
    const FileItem plain = record("/d/w.txt", FileCategory::documents);
    struct Case
    {
        SortRule rule;
        FileItem item;
        bool matches;
    } cases[] = {
        {SortRule::templates()[0], pkg, true},
        {SortRule::templates()[0], zip, false},
        {rule("", "pdf"), report, true},
        {rule("", "", "", "pdf"), report, true},
        {rule("", "", "Gmail"), gmail, true},
        {rule("", "", "Gmail"), viaUrl, true},
        {rule("", "", "Gmail"), otherSource, true},
        {rule("", "", "Gmail"), plain, false},
        {rule("Images", ""), report, false},
        {rule("", ""), report, false},
        {rule("documents", "txt", "", "REPORT"), report, false},
        {rule("documents", "pdf", "", "REPORT"), report, true},
    };
    // The conditions of a rule have to hold together: Report.PDF fits the kind and, ignoring case,
    // the name "REPORT", yet fails when the extension is txt. The name condition sees the
    // extension too, so "pdf" finds it. A rule without conditions doesn't match, rather than
    // taking every file.
    for (const Case &c : cases)
        EXPECT_EQ(c.rule.matches(c.item), c.matches) << c.rule.summary().toStdString() << " / "
                                                     << c.item.name().toStdString();
}

TEST(SortRuleTest, JsonRoundTripAndStrictReading)
{
    const SortRule original = rule("images", "png, jpg", "slack", "shot");
    const QJsonObject json = original.toJson();
    // These are the keys tried one by one in the loop below, so a new stored field changes both
    // places.
    EXPECT_EQ(json.keys().size(), 8);
    EXPECT_EQ(json.value("id").toString(), original.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(SortRule::fromJson(json), original);

    for (const char *key : {"id", "name", "enabled", "kind", "extensions", "source", "nameContains", "destination"}) {
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_FALSE(SortRule::fromJson(missing)) << key;
        QJsonObject wrongType = json;
        // A number is wrong for the text fields and for the boolean enabled alike.
        wrongType.insert(key, 3);
        EXPECT_FALSE(SortRule::fromJson(wrongType)) << key;
    }
    // An unknown key is ignored, whereas a missing one rejects the rule.
    QJsonObject extra = json;
    extra.insert("colour", "red");
    EXPECT_EQ(SortRule::fromJson(extra), original);
}

TEST(SortRuleTest, AMalformedRuleCostsOnlyItself)
{
    const SortRule good = rule("", "pdf");
    QJsonObject bad = good.toJson();
    bad.remove("nameContains");
    const QJsonArray stored{good.toJson(), bad, 42};
    // The list is stored as JSON text inside a string value, so the array is turned into text
    // first.
    const DecodedRules decoded = decodeSortRules(
        QJsonValue(QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))));
    ASSERT_EQ(decoded.rules.size(), 1);
    EXPECT_EQ(decoded.rules.first(), good);
    // bad lacks a key and 42 is no object; both are kept unchanged and in their order.
    EXPECT_EQ(decoded.unreadable, (QJsonArray{bad, 42}));

    // Text that is no JSON array at all is kept whole.
    const DecodedRules corrupt = decodeSortRules(QJsonValue(QStringLiteral("[{\"id\":")));
    EXPECT_TRUE(corrupt.rules.isEmpty());
    EXPECT_EQ(corrupt.unreadable, QJsonArray{QStringLiteral("[{\"id\":")});
    EXPECT_TRUE(decodeSortRules(std::nullopt).unreadable.isEmpty());

    // Setting aside twice keeps one copy of each.
    const QString aside = mergeUnreadable(std::nullopt, decoded.unreadable);
    // The first result is passed in as what is already set aside; merging the same two entries
    // again leaves 2, not 4.
    EXPECT_EQ(unreadableCount(mergeUnreadable(QJsonValue(aside), decoded.unreadable)), 2);
}

} // namespace
