/*
 * Checks how file names are judged, cleaned and suggested, mostly with tables of inputs and
 * expected results and without touching the disk. suggestName sends text and labels to a
 * NamingModel, here a lambda, and cleans the reply; when that gives no usable name it falls back
 * on one taken from the text or labels.
 */
#include "FileOpsFixture.h"

#include "Vantrello/fileops/FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNamesTest, GenericNames)
{
    // Position matters: "Image of the week" counts as generic but "My image" does not. Digits of
    // other scripts count as digits, as the Arabic-Indic case shows, and ".png" has no stem to
    // judge.
    const std::pair<const char *, bool> cases[] = {
        {"IMG_1234.JPG", true}, {"Screenshot 2025-01-01 at 10.00.00.png", true},
        {"WhatsApp Image 2024-03-02.jpeg", true}, {"DSC0042.jpg", true}, {"2024-05-01 12.30.45.png", true},
        {"0042", true}, {".png", false}, {"Image of the week.png", true}, {"\u0664\u0662.txt", true},
        {"Invoice Acme.pdf", false}, {"Holiday 2024.jpg", false}, {"My image.png", false},
    };
    for (const auto &[name, generic] : cases)
        EXPECT_EQ(needsBetterName(record(QStringLiteral("/x/") + QString::fromUtf8(name), FileCategory::other)),
                  generic)
            << name;
}

TEST(FileNamesTest, UsableLines)
{
    // Several cases sit on a border: 70 characters pass and 71 fail, abc1 passes while ab12 fails.
    // Lowercase "http" rules a line out but "HTTP" does not. Letters written with separate
    // combining accents are still accepted.
    const std::pair<QString, bool> cases[] = {
        {"Tax", false}, {QString(71, u'a'), false}, {QString(70, u'a'), true}, {"ab12", false}, {"abc1", true},
        {"1234 5678 abcd", false}, {"see http docs", false}, {"www.example", false},
        {"HTTP Guide", true}, {"Ünïcödé", true}, {"e\u0301e\u0301e\u0301e\u0301", true},
    };
    for (const auto &[line, usable] : cases)
        EXPECT_EQ(isUsableName(line), usable) << line.toStdString();
}

TEST(FileNamesTest, Cleaning)
{
    // Names are limited to 60 characters. That limit falls inside "away", so the cut goes back to
    // the space before it and leaves 56; the 70 x's have no space and are cut at exactly 60.
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog and runs far away ok"); // 64
    // Three characters are the least accepted, counted after cleaning: "a/b" survives as "a b",
    // while "x:" shrinks to "x" and gives nothing. A leading dash goes, but dashes further in
    // stay.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"Bill: March/April", QStringLiteral("Bill March April")},
        {"  ..Report__  ", QStringLiteral("Report")},
        {"ab", std::nullopt},
        {"x:", std::nullopt},
        {" . ", std::nullopt},
        {"a/b", QStringLiteral("a b")},
        {"line\none\u2028two", QStringLiteral("line one two")},
        {"-rf --no-preserve-root", QStringLiteral("rf --no-preserve-root")},
        {sentence, QStringLiteral("The quick brown fox jumps over the lazy dog and runs far")},
        {QString(70, u'x'), QString(60, u'x')},
        {"\u2022 Item \u00B7", QStringLiteral("Item")},
        {QStringLiteral("Acme") + QChar(0) + QStringLiteral("Invoice"), QStringLiteral("Acme Invoice")},
        {QString(QChar(0)) + QStringLiteral("ab") + QChar(0), std::nullopt},
    };
    for (const auto &[text, cleaned] : cases)
        EXPECT_EQ(cleanFileName(text), cleaned) << text.toStdString();
}

TEST(FileNamesTest, FallbackNames)
{
    // Text read from a file may hold NULs; a suggested name never does.
    const QString withNul = QStringLiteral("Acme") + QChar(0) + QStringLiteral("Corporation Invoice\n");
    EXPECT_EQ(fallbackName(withNul, {}), QStringLiteral("Acme Corporation Invoice"));
    EXPECT_EQ(fallbackName("INVOICE\nAcme Corporation Invoice 2024 Q3\n", {}),
              QStringLiteral("Acme Corporation Invoice 2024 Q3"));
    // Neither line of the text is usable, so the labels serve instead, and only the first two of
    // them.
    EXPECT_EQ(fallbackName("x\n12\n", {"dog", "grass", "outdoor"}), QStringLiteral("dog grass"));
    // A label may be shorter than a cleaned name: "ox" passes although cleanFileName refuses "ab".
    EXPECT_EQ(fallbackName("", {"ox"}), QStringLiteral("ox"));
    EXPECT_EQ(fallbackName("", {}), std::nullopt);
    // Equal scores: the earlier line wins.
    EXPECT_EQ(fallbackName("alpha beta\r\ngamma delta", {}), QStringLiteral("alpha beta"));

    // A thirteenth usable line is never chosen, however it scores.
    QString text;
    // These twelve lines use up the number that is considered, so the better line added after them
    // is the thirteenth.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("line%1\n").arg(i);
    text += QStringLiteral("A Much Better Line With Words");
    EXPECT_EQ(fallbackName(text, {}), QStringLiteral("line0"));
}

TEST(FileNamesTest, SuggestionsThroughTheModelAndWithout)
{
    // Pins the length of the instruction, so a change to its wording has to be matched here.
    EXPECT_EQ(namingInstruction().size(), 314);
    EXPECT_EQ(namingPrompt("abc", {"1", "2", "3", "4", "5", "6", "7"}),
              QStringLiteral("Text found in the file (may be partial or noisy):\nabc\n\nThings seen in the image: "
                             "1, 2, 3, 4, 5, 6"));
    // The heading and its newline take 50 characters, the text is cut from 2000 to 1500, and the
    // label heading with its two newlines and trailing space takes 28 even when there are no
    // labels.
    EXPECT_EQ(namingPrompt(QString(2000, u'a'), {}).size(), 50 + 1500 + 28);

    QString seenPrompt;
    // The reply has leading spaces and a second line to show that only its first line is used,
    // trimmed.
    const NamingModel model = [&](const QString &instructions, const QString &prompt,
                                  const StopRequest &) -> std::optional<QString> {
        EXPECT_EQ(instructions, namingInstruction());
        seenPrompt = prompt;
        return QStringLiteral("  Airtel Bill October 2026\nsecond line");
    };
    EXPECT_EQ(suggestName("bill text", {}, model), QStringLiteral("Airtel Bill October 2026"));
    EXPECT_TRUE(seenPrompt.contains("bill text"));

    const NamingModel failing = [](const QString &, const QString &, const StopRequest &) {
        return std::optional<QString>();
    };
    const NamingModel unusable = [](const QString &, const QString &, const StopRequest &) {
        return std::optional<QString>("?");
    };
    // With neither text nor labels the model must not be asked at all. The result alone could not
    // show this, as the spy's "x" is too short to be a name anyway.
    bool asked = false;
    const NamingModel spy = [&](const QString &, const QString &, const StopRequest &) {
        asked = true;
        return std::optional<QString>("x");
    };
    EXPECT_EQ(suggestName("Quarterly Report Draft", {}, failing), QStringLiteral("Quarterly Report Draft"));
    EXPECT_EQ(suggestName("Quarterly Report Draft", {}, unusable), QStringLiteral("Quarterly Report Draft"));
    // An empty model stands for having none, and must lead to the same fallback as a failing one.
    EXPECT_EQ(suggestName("Quarterly Report Draft", {}, {}), QStringLiteral("Quarterly Report Draft"));
    EXPECT_EQ(suggestName("", {}, spy), std::nullopt);
    EXPECT_FALSE(asked);
}

TEST(FileNamesTest, RepliesLongerThanAskedKeepTheirFirstSixWords)
{
    // Words are counted before the ends are trimmed. In the Acme case the dash is the sixth word,
    // so five remain once it goes; in the last case "ab" and five dots make six, leaving only
    // "ab".
    const struct
    {
        const char *reply;
        std::optional<QString> name;
    } cases[] = {
        {"Flight Booking from Delhi to Goa", QStringLiteral("Flight Booking from Delhi to Goa")},
        {"Flight Booking from Delhi to Goa on Friday Morning", QStringLiteral("Flight Booking from Delhi to Goa")},
        // Runs of spaces and forbidden characters count once, as cleaned.
        {"Airtel   Bill:October/2026\tPaid in Full Thanks", QStringLiteral("Airtel Bill October 2026 Paid in")},
        // A dash left at the cut goes.
        {"Acme Invoice March 2026 Paid - Second Copy", QStringLiteral("Acme Invoice March 2026 Paid")},
        // A dot inside a word does not split it.
        {"Quarterly Report v2.final draft for the board", QStringLiteral("Quarterly Report v2.final draft for the")},
        // What is left after the cut is too short: the text's own name.
        {"ab . . . . . and more words", QStringLiteral("Quarterly Report Draft")},
    };
    for (const auto &[reply, name] : cases) {
        const NamingModel model = [reply](const QString &, const QString &, const StopRequest &) {
            return std::optional<QString>(QString::fromUtf8(reply));
        };
        // The text is the same for each reply, so "Quarterly Report Draft" as a result means that
        // the reply was rejected.
        EXPECT_EQ(suggestName("Quarterly Report Draft", {}, model), name) << reply;
    }
}

} // namespace
