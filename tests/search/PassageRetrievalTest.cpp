/*
 * Checks how a question is turned into search words, how files are scored and ranked by those
 * words, and how an excerpt is cut around a match. Most tests run a table of cases through
 * retrievePassages, handing it file items, a map from path to text and a map from path to labels,
 * so the paths in all three have to agree. The word splitter, the stop list, the ordering and the
 * excerpt cutter are also called directly. The last test builds a large pseudo-random library and
 * compares the ranking with a plain reference that reads everything.
 */
#include "Vantrello/search/PassageRetrieval.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime base = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Days are counted from base and may be negative: -30 is a file last changed 30 days earlier.
// Without addedDay the added date is left as Fields sets it up, and such a file ranks by its
// modified date.
FileItem file(const QString &name, int modifiedDay = 0, std::optional<int> addedDay = std::nullopt)
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/home/me/Documents/") + name;
    fields.name = name;
    fields.ext = name.section(QLatin1Char('.'), -1).toLower();
    fields.modified = base.addDays(modifiedDay);
    fields.created = fields.modified;
    if (addedDay)
        fields.added = base.addDays(*addedDay);
    return FileItem(fields);
}

// Has to build the same path as file(), because texts and labels are looked up by item.path().
// With another prefix, a text stored under pathOf() would belong to no file and its points would
// be missing.
QString pathOf(const QString &name)
{
    return QStringLiteral("/home/me/Documents/") + name;
}

QStringList namesOf(const QList<RetrievedPassage> &passages)
{
    QStringList names;
    for (const RetrievedPassage &passage : passages)
        names.append(passage.item.name());
    return names;
}

// A text of `length` characters "x" with `word` at character `at`.
QString textWith(int length, int at, const QString &word)
{
    QString text(length, QLatin1Char('x'));
    text.replace(at, word.size(), word);
    return text;
}

// The words come back in lower case, each once, in the order they first appear. In "2024's" the
// apostrophe cuts off an "s", which is then dropped for being one character long; "total" goes
// because it is on the stop list.
TEST(QueryWords, KeepLongerWordsOutsideTheStopList)
{
    struct Case
    {
        const char *question;
        QStringList words;
    };
    const Case cases[] = {
        {"When does my passport expire?", {"passport", "expire"}},
        {"what is the total of a bill", {"bill"}},
        {"what is it? I a b", {}},
        {"", {}},
        {"Passport PASSPORT passport", {"passport"}},
        // Any character that is no letter, mark or digit cuts words.
        {"wi-fi password, 2024's", {"wi", "fi", "password", "2024"}},
        {"Größe café naïve", {"größe", "café", "naïve"}},
        // One character of any script is too short; two are enough.
        {"é ü 東京", {"東京"}},
        {"tax_2023 #42", {"tax", "2023", "42"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(queryWords(QString::fromUtf8(c.question)), c.words) << c.question;
}

TEST(QueryWords, ComposedAndDecomposedAccentsAreOneWord)
{
    EXPECT_EQ(queryWords(QString::fromUtf8("café cafe\u0301")), QStringList{QString::fromUtf8("café")});
}

TEST(StopWords, AreTheSixtyLowerCaseWords)
{
    const QSet<QString> &words = OnDeviceAI::stopWords();
    EXPECT_EQ(words.size(), 60);
    for (const char *word : {"what", "whom", "total", "documents", "i", "a", "find"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(word))) << word;
    EXPECT_FALSE(words.contains(QStringLiteral("passport")));
}

// Each question word adds 3 points if the name holds it, 2 if the text does and 1 if a label does,
// however often it occurs there, and a file is kept from 2 points on. "flight booking" in both
// name and text gives 2 * (3 + 2) = 10; "cat cat" is one word and gives at most 3 + 2 + 1 = 6. A
// single label match gives 1, so the file is left out.
TEST(Retrieval, ScoresNameTextAndLabelsPerWord)
{
    struct Case
    {
        const char *label;
        QString name;
        QString text;
        QStringList labels;
        const char *question;
        int score; // 0: not kept
    };
    // Names and texts are compared without regard to case, labels are not: the label "Passport"
    // does not match "passport". A match has to consist of whole characters, so "cafe" is not
    // found in "café", while "sum" is found between the accents of "Résumé". Of the labels "cat"
    // and "cat dog", "cat" takes its point once and "dog" takes one, which makes 2 and not 3.
    const Case cases[] = {
        {"name only", "passport.pdf", "", {}, "passport", 3},
        {"text only", "scan.pdf", "my passport number", {}, "passport", 2},
        {"name and text", "passport.pdf", "Passport number", {}, "PASSPORT passport", 5},
        {"part of a longer word in the text", "scan.pdf", "passports", {}, "passport", 2},
        {"part of a longer word in the name", "mypassports.pdf", "", {}, "passport", 3},
        {"one label is not enough", "IMG_1.jpg", "", {"passport photo"}, "passport", 0},
        {"two label words are", "IMG_1.jpg", "", {"passport photo"}, "passport photo", 2},
        {"labels compare case-sensitively", "IMG_1.jpg", "", {"Passport", "Photo"}, "passport photo", 0},
        {"only the first label that holds a word counts", "IMG_1.jpg", "", {"cat", "cat dog"}, "cat dog", 2},
        {"every word at most six", "cat.jpg", "cat cat cat", {"cat", "cat"}, "cat cat", 6},
        {"two words in name and text", "flight-booking.pdf", "flight booking ref", {}, "flight booking", 10},
        {"nothing", "notes.txt", "shopping list", {"cat"}, "passport", 0},
        {"accented text, accent in the word", "menu.txt", "Le CAFÉ du coin", {}, "café", 2},
        {"decomposed accent in the text", "menu.txt", QString::fromUtf8("le cafe\u0301"), {}, "café", 2},
        {"an ASCII word does not end inside an accented letter", "menu.txt",
         QString::fromUtf8("le cafe\u0301"), {}, "cafe", 0},
        {"non-Latin word", "letter.txt", QString::fromUtf8("ПАСПОРТ гражданина"), {}, "паспорт", 2},
        {"a word does not span two labels", "IMG_1.jpg", "", {"pass", "port"}, "passport", 0},
        {"accented labels", "IMG_1.jpg", "", {QString::fromUtf8("Café"), QString::fromUtf8("café crème")},
         "café crème", 2},
        {"decomposed accents in a label", "IMG_1.jpg", "", {QString::fromUtf8("café crème")},
         "café crème", 2},
        {"an ASCII word in an accented label", "IMG_1.jpg", "", {QString::fromUtf8("brûlée tart")},
         "tart brûlée", 2},
        {"an ASCII word does not end inside an accented letter of a label", "IMG_1.jpg", "",
         {QString::fromUtf8("café au lait")}, "cafe lait", 0},
        {"accented name, accented word", QString::fromUtf8("CAFÉ menu.pdf"), "", {}, "café", 3},
        {"decomposed accent in the name", QString::fromUtf8("café.pdf"), "", {}, "café", 3},
        {"an ASCII word does not end inside an accented letter of the name", QString::fromUtf8("café.pdf"),
         "", {}, "cafe", 0},
        {"an ASCII word between accents in the name", QString::fromUtf8("Résumé.pdf"), "", {}, "sum", 3},
        {"a Kelvin sign in the name lower-cases to k", QString::fromUtf8("Kelvin.txt"), "", {}, "kelvin", 3},
        {"a tab in the name", "notes\tpassport.txt", "", {}, "passport", 3},
        {"non-Latin name", QString::fromUtf8("Паспорт.pdf"), "", {}, "паспорт", 3},
        {"non-Latin word, Latin name", "passport.pdf", "", {}, "паспорт", 0},
    };
    for (const Case &c : cases) {
        const FileItem item = file(c.name);
        IndexedTexts texts;
        if (!c.text.isEmpty())
            texts.insert(item.path(), c.text);
        QHash<QString, QStringList> labels;
        if (!c.labels.isEmpty())
            labels.insert(item.path(), c.labels);
        const QList<RetrievedPassage> passages =
            retrievePassages(QString::fromUtf8(c.question), {item}, texts, labels, 5);
        // Score 0 stands for a file that is left out, which includes one that earned a single
        // point.
        if (c.score == 0) {
            EXPECT_TRUE(passages.isEmpty()) << c.label;
        } else {
            ASSERT_EQ(passages.size(), 1) << c.label;
            EXPECT_EQ(passages[0].score, c.score) << c.label;
            EXPECT_EQ(passages[0].id(), item.path()) << c.label;
        }
    }
}

TEST(Retrieval, FindsAccentedWordsHoweverTheTextWritesThem)
{
    const QString accent = QString::fromUtf8("e\u0301");
    struct Case
    {
        const char *label;
        QString text;
        int at; // the character where the excerpt's match starts; -1: not found
    };
    const Case cases[] = {
        {"composed, upper case", QStringLiteral("Le CAFÉ du coin"), 3},
        {"decomposed", QStringLiteral("le caf") + accent, 3},
        {"decomposed capitals", QStringLiteral("le CAF") + QString::fromUtf8("E\u0301"), 3},
        {"inside a longer word", QStringLiteral("cafés"), 0},
        {"without the accent", QStringLiteral("cafe cafe"), -1},
        {"an accent too many", QStringLiteral("caf") + accent + QString::fromUtf8("\u0301"), -1},
        {"with a Kelvin sign in the text", QString::fromUtf8("\u212A café"), 2},
        {"with a dotted capital I in the text", QString::fromUtf8("\u0130 café"), 2},
        {"the second of two runs", QStringLiteral("cafeteria, café"), 11},
    };
    for (const Case &c : cases) {
        const FileItem item = file(QStringLiteral("menu.txt"));
        const QList<RetrievedPassage> passages =
            retrievePassages(QString::fromUtf8("café"), {item}, {{item.path(), c.text}}, {}, 5);
        if (c.at < 0) {
            EXPECT_TRUE(passages.isEmpty()) << c.label;
            continue;
        }
        ASSERT_EQ(passages.size(), 1) << c.label;
        EXPECT_EQ(passages[0].score, 2) << c.label;
        // Each of these texts is far shorter than the window, so the excerpt is the whole text, in
        // its original case and accents and without marks.
        EXPECT_EQ(passages[0].snippet, c.text) << c.label;
    }

    // Far into a text of decomposed letters: the excerpt is cut by characters.
    QString text;
    // Each letter is one character of two code units, so the two ways of counting drift apart: the
    // match is at character 1,001 but at code unit 2,001. Only 13 characters remain from the match
    // on, so the excerpt runs to the end and has no closing mark.
    for (int i = 0; i < 1000; ++i)
        text += accent;
    text += QStringLiteral(" CAFE") + QString::fromUtf8("\u0301") + QStringLiteral(" and more");
    const FileItem item = file(QStringLiteral("long.txt"));
    const QList<RetrievedPassage> passages =
        retrievePassages(QString::fromUtf8("café bill"), {item}, {{item.path(), text}}, {}, 5);
    ASSERT_EQ(passages.size(), 1);
    // The match starts at character 1,001, so the window starts at 651.
    EXPECT_EQ(passages[0].snippet, QChar(0x2026) + text.mid(651 * 2));
}

TEST(Retrieval, FindsAccentedWordsByTheLettersAroundTheAccent)
{
    // Words whose accent stands before, between or after their ASCII
    // letters, against texts that hold those letters with other neighbours
    // first; each found at its first place as whole characters.
    struct Case
    {
        const char *word;
        QString text;
        int at; // the character where the match starts; -1: not found
    };
    // In the row with "caf cafe" in front, neither of those words has the accent, so the match is
    // at 4 + 5 = 9. In the last row the first e carries two accents and is a different character,
    // so the match is the capital word at 4 + 1 = 5.
    const Case cases[] = {
        {"éclair", QStringLiteral("eclair, \u00C9CLAIRS"), 8},
        {"éclair", QStringLiteral("xclair e\u0301clair"), 7},
        {"éclair", QStringLiteral("clair eclair"), -1},
        {"naïve", QStringLiteral("naive nai\u0308ve"), 6},
        {"naïve", QStringLiteral("NAI\u0308VE"), 0},
        {"naïve", QStringLiteral("na\u00EFf naive"), -1},
        {"café", QStringLiteral("caf cafe cafe\u0301"), 9},
        {"café", QStringLiteral("un caf"), -1},
        {"café", QStringLiteral("cafe\u0301\u0301 CAF\u00C9"), 5},
    };
    for (const Case &c : cases) {
        // The opening pushes the match more than 350 characters in, so the excerpt starts in
        // mid-text and its first character tells where the match was found. In a short text every
        // match would give the same excerpt.
        const QString text = QString(1000, QLatin1Char('x')) + QLatin1Char(' ') + c.text;
        const FileItem item = file(QStringLiteral("menu.txt"));
        const QList<RetrievedPassage> passages =
            retrievePassages(QString::fromUtf8(c.word), {item}, {{item.path(), text}}, {}, 5);
        if (c.at < 0) {
            EXPECT_TRUE(passages.isEmpty()) << c.word << " in " << c.text.toStdString();
            continue;
        }
        ASSERT_EQ(passages.size(), 1) << c.word << " in " << c.text.toStdString();
        // The match lies 1,001 + at characters in, past the ASCII opening.
        EXPECT_EQ(passages[0].snippet, QChar(0x2026) + text.mid(1001 + c.at - 350))
            << c.word << " in " << c.text.toStdString();
    }
}

// A question made of stop words leaves nothing to search for, so the result is empty even though
// the file's name contains the question itself. A limit of zero or less gives an empty result too,
// although the name would score.
TEST(Retrieval, GivesNothingForStopWordsOrAnEmptyLibrary)
{
    const FileItem item = file(QStringLiteral("what is the.pdf"));
    EXPECT_TRUE(retrievePassages(QStringLiteral("what is the"), {item}, {}, {}, 5).isEmpty());
    EXPECT_TRUE(retrievePassages(QStringLiteral("passport"), {}, {}, {}, 5).isEmpty());
    EXPECT_TRUE(retrievePassages(QStringLiteral("passport"), {file(QStringLiteral("passport"))}, {}, {}, 0).isEmpty());
    EXPECT_TRUE(retrievePassages(QStringLiteral("passport"), {file(QStringLiteral("passport"))}, {}, {}, -3).isEmpty());
}

// The oldest file comes first because its name and text score 3 + 2 = 5; the others score 3 by
// name and rank from newest to oldest. "added later receipt.pdf" counts as day -2, its added date,
// and so falls between day -1 and the twins at day -5. The twins tie on both and stay in library
// order.
TEST(Retrieval, OrdersByScoreThenRecencyThenLibraryOrder)
{
    const QList<FileItem> items{
        file(QStringLiteral("old receipt.pdf"), -30),
        file(QStringLiteral("receipt twin a.pdf"), -5),
        file(QStringLiteral("new receipt.pdf"), -1),
        file(QStringLiteral("added later receipt.pdf"), -40, -2), // added after its change: ranks by added
        file(QStringLiteral("receipt twin b.pdf"), -5),
        file(QStringLiteral("receipt.txt"), -60),
    };
    IndexedTexts texts{{pathOf(QStringLiteral("receipt.txt")), QStringLiteral("the receipt")}};
    const QList<RetrievedPassage> passages = retrievePassages(QStringLiteral("receipt"), items, texts, {}, 10);
    EXPECT_EQ(namesOf(passages),
              (QStringList{"receipt.txt", "new receipt.pdf", "added later receipt.pdf", "receipt twin a.pdf",
                           "receipt twin b.pdf", "old receipt.pdf"}));
    // Two equal passages must compare false both ways. A sort needs that from its comparison, and
    // a stable sort then keeps library order for the twins.
    EXPECT_FALSE(passageOrder(passages[3], passages[4]));
    EXPECT_FALSE(passageOrder(passages[4], passages[3]));
    EXPECT_TRUE(passageOrder(passages[0], passages[1]));
}

TEST(Retrieval, ReturnsTheBestUpToTheLimit)
{
    QList<FileItem> items;
    IndexedTexts texts;
    // File i is dated day i. Files 0, 4 and 8 also match in their text and score 5 against 3 for
    // the rest, so they come first, newest first; the two places left go to the newest of the
    // others, 11 and 10.
    for (int i = 0; i < 12; ++i) {
        items.append(file(QStringLiteral("bill %1.pdf").arg(i), i));
        if (i % 4 == 0)
            texts.insert(items.last().path(), QStringLiteral("electricity bill"));
    }
    const QList<RetrievedPassage> passages = retrievePassages(QStringLiteral("bill"), items, texts, {}, 5);
    EXPECT_EQ(namesOf(passages), (QStringList{"bill 8.pdf", "bill 4.pdf", "bill 0.pdf", "bill 11.pdf", "bill 10.pdf"}));
}

TEST(Retrieval, CutsTheExcerptAroundTheEarliestMatchOfAnyWord)
{
    const FileItem item = file(QStringLiteral("scan.pdf"));
    QString text = textWith(5000, 2000, QStringLiteral("expire"));
    // Eight characters replace eight, so "expire" stays at 2000. The question names "expire"
    // first, but "passport" stands earlier in the text and sets the window: it starts at 1000 -
    // 350 = 650 and is 700 characters long.
    text.replace(1000, 8, QStringLiteral("passport"));
    const QList<RetrievedPassage> passages =
        retrievePassages(QStringLiteral("expire passport"), {item}, {{item.path(), text}}, {}, 5);
    ASSERT_EQ(passages.size(), 1);
    EXPECT_EQ(passages[0].snippet, QChar(0x2026) + text.mid(650, 700) + QChar(0x2026));
}

// Each file gets one point for "beach" and one for "dog", just enough to be kept; one label may
// hold both words. Without a match in the text there is no place to centre on, so the excerpt is
// the first 700 characters, unmarked though the text goes on to 900.
TEST(Retrieval, LabelOnlyPassagesShowTheTextsOpening)
{
    const FileItem withText = file(QStringLiteral("IMG_1.jpg"));
    const FileItem withoutText = file(QStringLiteral("IMG_2.jpg"));
    const QString text = textWith(900, 0, QStringLiteral("abc"));
    const QList<RetrievedPassage> passages =
        retrievePassages(QStringLiteral("beach dog"), {withText, withoutText}, {{withText.path(), text}},
                         {{withText.path(), {"beach", "dog"}}, {withoutText.path(), {"dog on beach"}}}, 5);
    ASSERT_EQ(passages.size(), 2);
    EXPECT_EQ(passages[0].snippet, text.left(700));
    EXPECT_EQ(passages[1].snippet, QString());
}

TEST(Snippet, WindowsAndMarks)
{
    const QString text = textWith(5000, 0, QString());
    struct Case
    {
        const char *label;
        std::optional<qsizetype> match;
        QString expected;
    };
    const QChar mark(0x2026);
    // The window starts at the match less the radius, or at 0 if that is negative, and takes up to
    // twice the radius. It is not moved back at the end of the text: a match at 4900 gives 4550 to
    // 5000, only 450 characters. A mark stands on each side where text was cut, except when there
    // is no match.
    const Case cases[] = {
        {"no match: the opening without marks", std::nullopt, text.left(700)},
        {"match near the start", 100, text.left(700) + mark},
        {"match at the radius", 350, text.left(700) + mark},
        {"match in the middle", 1000, mark + text.mid(650, 700) + mark},
        {"match near the end", 4900, mark + text.mid(4550)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(snippet(text, text.toLower(), c.match, 350), c.expected) << c.label;
    EXPECT_EQ(snippet(QString(), QString(), 0, 350), QString());
    EXPECT_EQ(snippet(QStringLiteral("short text"), QStringLiteral("short text"), 6, 350),
              QStringLiteral("short text"));
}

TEST(Snippet, CountsCharactersNotCodeUnits)
{
    // Each "é" written decomposed is one character of two code units; a line
    // break made of CR LF is one character too.
    const QString unit = QString::fromUtf8("e\u0301");
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += unit;
    const QString expected = QChar(0x2026) + [&] {
        QString middle;
        for (int i = 0; i < 20; ++i)
            middle += unit;
        return middle;
    }() + QChar(0x2026);
    // p = 500 characters (1000 code units) into the text, radius 10.
    EXPECT_EQ(snippet(text, text, 1000, 10), expected);
    // No match and radius 2 allow four characters: a, b, the line break and c. Counted in code
    // units, the excerpt would end after the line feed.
    const QString lines = QStringLiteral("ab\r\ncd\r\nef");
    EXPECT_EQ(snippet(lines, lines, std::nullopt, 2), QStringLiteral("ab\r\nc"));
}

TEST(Retrieval, KeepsLineBreaksInTheExcerpt)
{
    const FileItem item = file(QStringLiteral("note.txt"));
    const QList<RetrievedPassage> passages = retrievePassages(
        QStringLiteral("gate"), {item}, {{item.path(), QStringLiteral("Flight BA123\nGate 42\n")}}, {}, 5);
    ASSERT_EQ(passages.size(), 1);
    EXPECT_EQ(passages[0].snippet, QStringLiteral("Flight BA123\nGate 42\n"));
}

} // namespace

namespace {

// Retrieval as plainly as it is described: every text lower-cased and
// searched in full, every label looked at, a stable sort of all kept files.
QList<RetrievedPassage> plainRetrieval(const QString &question, const QList<FileItem> &items,
                                       const IndexedTexts &texts,
                                       const QHash<QString, QStringList> &labels, int limit)
{
    // queryWords, snippet and passageOrder are the real functions, so the comparison bears on
    // matching, scoring and selection; those three have their own tests above.
    const QStringList words = queryWords(question);
    QList<RetrievedPassage> kept;
    if (words.isEmpty())
        return kept;
    for (const FileItem &item : items) {
        const QString text = texts.value(item.path()).text();
        const QString lowered = text.toLower();
        const QString name = item.name().toLower();
        int score = 0;
        std::optional<qsizetype> matchAt;
        for (const QString &word : words) {
            score += name.contains(word) ? 3 : 0;
            // indexOf() compares code units and would find "cafe" inside a decomposed "café",
            // which retrievePassages rejects. The data for the comparison has to avoid such pairs,
            // or the two would differ.
            if (const qsizetype at = lowered.indexOf(word); at >= 0) {
                score += 2;
                matchAt = std::min(at, matchAt.value_or(at));
            }
            const QStringList itemLabels = labels.value(item.path());
            score += std::any_of(itemLabels.cbegin(), itemLabels.cend(),
                                 [&](const QString &label) { return label.contains(word); })
                         ? 1
                         : 0;
        }
        if (score >= 2)
            kept.append({item, snippet(text, lowered, matchAt, 350), score});
    }
    // Has to be stable: passageOrder does not separate files equal in score and recency, and these
    // must stay in library order.
    std::stable_sort(kept.begin(), kept.end(), passageOrder);
    // A limit above the number kept returns them all. It must not be negative here, since mid()
    // would then return the whole list.
    return kept.mid(0, limit);
}

} // namespace

// Words in most texts ("wi" in "with", "fi" in "file"), rare words, names
// and labels, many equal scores: retrieval reads only what the ranking needs,
// and finds exactly what reading everything finds.
TEST(Retrieval, FindsWhatReadingEveryTextFinds)
{
    const QStringList vocabulary{"with", "file", "will", "first", "the", "bill", "total", "electricity", "flight",
                                 "booking", "passport", "expires", "office", "window", "router", "guest", "wifi",
                                 "password", "screenshot", "fine", "amount", "meeting", "notes", "due"};
    const QStringList names{"Scan %1.pdf", "Screenshot %1.png", "Invoice %1.pdf", "Notes %1.txt",
                            "Flight booking %1.pdf", "IMG_%1.jpg", "Café %1.pdf", "Résumé\t%1.txt",
                            "Kelvin %1.txt", "Счёт %1.pdf"};
    QList<FileItem> items;
    IndexedTexts texts;
    QHash<QString, QStringList> labels;
    // The fixed seed makes a failing run repeatable. Each draw moves the shared state on, so an
    // added or removed next() call changes the rest of the library.
    quint32 state = 12345;
    const auto next = [&state](quint32 bound) {
        state = state * 1664525u + 1013904223u;
        // The lowest eight bits are dropped because the low bits of a generator that wraps at a
        // power of two repeat after short cycles.
        return (state >> 8) % bound;
    };
    for (int i = 0; i < 600; ++i) {
        const QString name = names[qsizetype(next(quint32(names.size())))].arg(i);
        // Few recency steps, so that many files tie on score and recency.
        items.append(file(name, int(next(5)), next(3) == 0 ? std::optional<int>(int(next(5))) : std::nullopt));
        if (next(4) != 0) {
            QString text;
            const int length = 5 + int(next(i % 50 == 0 ? 3000 : 200));
            for (int w = 0; w < length; ++w)
                text += vocabulary[qsizetype(next(quint32(vocabulary.size())))] + (next(9) == 0 ? "\n" : " ");
            texts.insert(pathOf(name), text);
        }
        // Every IMG file has "outdoor" in its second label, so for "img outdoor" they all score 3
        // + 1 = 4, and recency and library order alone decide.
        if (name.startsWith("IMG"))
            labels.insert(pathOf(name), {vocabulary[qsizetype(next(quint32(vocabulary.size())))],
                                         next(3) == 0 ? "café outdoor" : "outdoor"});
    }
    // The same file twice in the library shares one text.
    items.append(items[7]);

    for (const char *question :
         {"Find the screenshot with the Wi-Fi password", "What was the total on my last electricity bill?",
          "Which file has my flight booking?", "When does my passport expire?", "wi fi", "with file will",
          "zebra crossing", "img outdoor", "notes due", "guest router password office window",
          "café résumé kelvin счёт", "sum scan"}) {
        // 1000 exceeds the 601 items, so it compares the complete ranking; the smaller limits test
        // where the cut falls among equal scores.
        for (int limit : {1, 5, 40, 1000}) {
            SCOPED_TRACE(std::string(question) + " limit " + std::to_string(limit));
            const QList<RetrievedPassage> got = retrievePassages(question, items, texts, labels, limit);
            const QList<RetrievedPassage> expected = plainRetrieval(question, items, texts, labels, limit);
            ASSERT_EQ(got.size(), expected.size());
            for (qsizetype i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].id(), expected[i].id()) << i;
                EXPECT_EQ(got[i].score, expected[i].score) << i;
                EXPECT_EQ(got[i].snippet, expected[i].snippet) << i;
            }
        }
    }
}
