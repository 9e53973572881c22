/*
 * Sorts images and documents into collections by the words in their names and recognised texts.
 * Names and texts are normalised to lower-case words between single spaces, KeywordMatcher turns
 * each into a set of the keywords found, and score adds up the points of one collection.
 * classifyItem puts code screenshots first, then picks the best-scoring collection that reaches
 * the threshold. classifySmartCollections runs this over slices of the list in parallel and
 * gathers the verdicts. The matcher is built once and only read afterwards, which lets the slices
 * share it.
 */
#include "Vantrello/library/SmartCollection.h"

#include "Vantrello/platform/Characters.h"
#include "Vantrello/platform/ParallelSlices.h"

#include <QStringView>

#include <array>
#include <bitset>
#include <vector>

namespace {

// Limits only the text searched for keywords; the check for code reads all of it.
constexpr int kBodyCharacters = 6000;
constexpr int kCodeTokensForCodeShot = 4;
// One strong keyword in the name is enough (3), as is a strong one with a weak one in the body (2
// + 1). A strong keyword in the body alone (2) or the receipt label alone (2) is not.
constexpr int kCandidateScore = 3;
constexpr int kStrongInName = 3;
constexpr int kStrongInBody = 2;
constexpr int kWeakInBody = 1;
constexpr int kReceiptLabelBonus = 2;

// The collections that are scored, in order of precedence.
constexpr std::array<SmartCollection, 4> kScoredCollections = {
    SmartCollection::receipts, SmartCollection::ids, SmartCollection::tickets, SmartCollection::finance};

enum class Weight : quint8 { strong, weak };

// A phrase must be written as normalizedForMatching would leave it, or it can never match:
// "father's name" becomes "father s name", and "e-ticket" becomes "e ticket".
struct Keyword
{
    SmartCollection collection;
    Weight weight;
    const char *phrase; // lower case, already normalised
};

// A keyword's position here is its bit in a KeywordSet. Phrases that contain one another all
// count: "tax invoice" in a name also sets "invoice", which makes 3 + 3 = 6 points for receipts.
constexpr Keyword kKeywords[] = {
    // receipts
    {SmartCollection::receipts, Weight::strong, "invoice"},
    {SmartCollection::receipts, Weight::strong, "tax invoice"},
    {SmartCollection::receipts, Weight::strong, "receipt"},
    {SmartCollection::receipts, Weight::strong, "payment receipt"},
    {SmartCollection::receipts, Weight::strong, "amount due"},
    {SmartCollection::receipts, Weight::strong, "grand total"},
    {SmartCollection::receipts, Weight::strong, "order summary"},
    {SmartCollection::receipts, Weight::strong, "invoice no"},
    {SmartCollection::receipts, Weight::strong, "invoice number"},
    {SmartCollection::receipts, Weight::strong, "bill no"},
    {SmartCollection::receipts, Weight::strong, "bill number"},
    {SmartCollection::receipts, Weight::strong, "cash memo"},
    {SmartCollection::receipts, Weight::weak, "total"},
    {SmartCollection::receipts, Weight::weak, "subtotal"},
    {SmartCollection::receipts, Weight::weak, "gst"},
    {SmartCollection::receipts, Weight::weak, "gstin"},
    {SmartCollection::receipts, Weight::weak, "cgst"},
    {SmartCollection::receipts, Weight::weak, "sgst"},
    {SmartCollection::receipts, Weight::weak, "amount paid"},
    {SmartCollection::receipts, Weight::weak, "order id"},
    {SmartCollection::receipts, Weight::weak, "qty"},
    {SmartCollection::receipts, Weight::weak, "hsn"},
    {SmartCollection::receipts, Weight::weak, "mrp"},
    // ids
    {SmartCollection::ids, Weight::strong, "passport"},
    {SmartCollection::ids, Weight::strong, "aadhaar"},
    {SmartCollection::ids, Weight::strong, "aadhar"},
    {SmartCollection::ids, Weight::strong, "pan card"},
    {SmartCollection::ids, Weight::strong, "permanent account number"},
    {SmartCollection::ids, Weight::strong, "driving licence"},
    {SmartCollection::ids, Weight::strong, "driving license"},
    {SmartCollection::ids, Weight::strong, "voter id"},
    {SmartCollection::ids, Weight::strong, "elector photo identity"},
    {SmartCollection::ids, Weight::strong, "identity card"},
    {SmartCollection::ids, Weight::strong, "birth certificate"},
    {SmartCollection::ids, Weight::strong, "residence permit"},
    {SmartCollection::ids, Weight::strong, "national identity"},
    {SmartCollection::ids, Weight::weak, "date of birth"},
    {SmartCollection::ids, Weight::weak, "dob"},
    {SmartCollection::ids, Weight::weak, "nationality"},
    {SmartCollection::ids, Weight::weak, "place of birth"},
    {SmartCollection::ids, Weight::weak, "date of issue"},
    {SmartCollection::ids, Weight::weak, "date of expiry"},
    {SmartCollection::ids, Weight::weak, "father s name"},
    // tickets
    {SmartCollection::tickets, Weight::strong, "boarding pass"},
    {SmartCollection::tickets, Weight::strong, "e ticket"},
    {SmartCollection::tickets, Weight::strong, "eticket"},
    {SmartCollection::tickets, Weight::strong, "pnr"},
    {SmartCollection::tickets, Weight::strong, "booking confirmation"},
    {SmartCollection::tickets, Weight::strong, "itinerary"},
    {SmartCollection::tickets, Weight::strong, "irctc"},
    {SmartCollection::tickets, Weight::strong, "booking id"},
    {SmartCollection::tickets, Weight::strong, "electronic reservation slip"},
    {SmartCollection::tickets, Weight::strong, "e ticket receipt"},
    {SmartCollection::tickets, Weight::weak, "flight"},
    {SmartCollection::tickets, Weight::weak, "departure"},
    {SmartCollection::tickets, Weight::weak, "arrival"},
    {SmartCollection::tickets, Weight::weak, "gate"},
    {SmartCollection::tickets, Weight::weak, "seat"},
    {SmartCollection::tickets, Weight::weak, "passenger"},
    {SmartCollection::tickets, Weight::weak, "platform"},
    {SmartCollection::tickets, Weight::weak, "coach"},
    {SmartCollection::tickets, Weight::weak, "berth"},
    {SmartCollection::tickets, Weight::weak, "terminal"},
    // finance
    {SmartCollection::finance, Weight::strong, "bank statement"},
    {SmartCollection::finance, Weight::strong, "account statement"},
    {SmartCollection::finance, Weight::strong, "statement of account"},
    {SmartCollection::finance, Weight::strong, "ifsc"},
    {SmartCollection::finance, Weight::strong, "salary slip"},
    {SmartCollection::finance, Weight::strong, "payslip"},
    {SmartCollection::finance, Weight::strong, "pay slip"},
    {SmartCollection::finance, Weight::strong, "form 16"},
    {SmartCollection::finance, Weight::strong, "income tax return"},
    {SmartCollection::finance, Weight::strong, "credit card statement"},
    {SmartCollection::finance, Weight::strong, "mutual fund"},
    {SmartCollection::finance, Weight::strong, "transaction history"},
    {SmartCollection::finance, Weight::strong, "demat"},
    {SmartCollection::finance, Weight::weak, "account number"},
    {SmartCollection::finance, Weight::weak, "account no"},
    {SmartCollection::finance, Weight::weak, "upi"},
    {SmartCollection::finance, Weight::weak, "balance"},
    {SmartCollection::finance, Weight::weak, "debit"},
    {SmartCollection::finance, Weight::weak, "credit"},
    {SmartCollection::finance, Weight::weak, "transaction id"},
    {SmartCollection::finance, Weight::weak, "interest"},
    {SmartCollection::finance, Weight::weak, "opening balance"},
    {SmartCollection::finance, Weight::weak, "closing balance"},
    {SmartCollection::finance, Weight::weak, "neft"},
    {SmartCollection::finance, Weight::weak, "imps"},
};
constexpr size_t kKeywordCount = std::size(kKeywords);
using KeywordSet = std::bitset<kKeywordCount>;

// Fragments of source code, matched case-sensitively in the raw text.
constexpr std::array<QLatin1StringView, 17> kCodeTokens = {
    QLatin1StringView("func "),   QLatin1StringView("def "),     QLatin1StringView("import "),
    QLatin1StringView("return "), QLatin1StringView("const "),   QLatin1StringView("let "),
    QLatin1StringView("var "),    QLatin1StringView("=>"),       QLatin1StringView("();"),
    QLatin1StringView("</"),      QLatin1StringView("public "),  QLatin1StringView("class "),
    QLatin1StringView("self."),   QLatin1StringView("print("),   QLatin1StringView("console."),
    QLatin1StringView("#include"), QLatin1StringView("fn "),
};

// Finds which keywords occur as whole-word phrases in a normalised text in
// one pass over its words: a phrase can only start at a word that is its
// first word, so every other word costs a length check and at most one hash
// lookup, however many phrases there are. Equivalent to testing
// contains(" " + phrase + " ") for each of them.
class KeywordMatcher
{
public:
    KeywordMatcher()
    {
        for (size_t id = 0; id < kKeywordCount; ++id) {
            // The spaces on both sides make the match end at word borders, so "gate" is not found
            // in "gateway".
            const QString phrase = QLatin1Char(' ') + QLatin1StringView(kKeywords[id].phrase) + QLatin1Char(' ');
            m_phrases[id] = phrase;
            // The view must point into the stored phrase, not the local one, because the hash
            // keeps it as a key. For " tax invoice " the second space is at 4, so the first word
            // is the 3 characters "tax".
            const QStringView first = QStringView(m_phrases[id]).sliced(1).first(phrase.indexOf(QLatin1Char(' '), 1) - 1);
            // Several phrases can share a first word, such as "invoice", "invoice no" and "invoice
            // number", so each word leads to a list.
            m_byFirstWord[first].append(int(id));
            m_longestFirstWord = std::max(m_longestFirstWord, first.size());
        }
    }

    // Expects text from normalizedForMatching: the leading space is skipped by starting at 1, and
    // the closing one is needed for a phrase at the very end to match. In " tax invoice 12 " the
    // word "tax" leads to "tax invoice", "invoice" to its own phrase, and "12" to nothing.
    KeywordSet find(const QString &normalized) const
    {
        KeywordSet found;
        const QStringView text(normalized);
        qsizetype start = 1; // words follow the leading space
        while (start < text.size()) {
            qsizetype end = text.indexOf(QLatin1Char(' '), start);
            if (end < 0)
                end = text.size();
            const qsizetype length = end - start;
            // The length is 0 for a text without words, which is just two spaces.
            if (length > 0 && length <= m_longestFirstWord) {
                const auto ids = m_byFirstWord.constFind(text.sliced(start, length));
                if (ids != m_byFirstWord.cend()) {
                    // Steps back one character to take in the space before the word, since the
                    // stored phrases begin with one.
                    const QStringView from = text.sliced(start - 1);
                    for (int id : *ids) {
                        if (!found.test(size_t(id)) && from.startsWith(m_phrases[size_t(id)]))
                            found.set(size_t(id));
                    }
                }
            }
            start = end + 1;
        }
        return found;
    }

private:
    std::array<QString, kKeywordCount> m_phrases;
    // The keys stay valid only while the strings in m_phrases are left unchanged.
    QHash<QStringView, QList<int>> m_byFirstWord; // views into m_phrases
    qsizetype m_longestFirstWord = 0;
};

const KeywordMatcher &keywordMatcher()
{
    // Built on first use; the language makes this initialisation safe when several slices get here
    // at once.
    static const KeywordMatcher matcher;
    return matcher;
}

// Each keyword counts once per set, however often it occurs. A body with "boarding pass", "gate"
// and "seat" gives tickets 2 + 1 + 1 = 4 points; a strong keyword in both name and body gives 3 +
// 2 = 5.
int score(SmartCollection collection, const KeywordSet &inName, const KeywordSet &inBody)
{
    int total = 0;
    for (size_t id = 0; id < kKeywordCount; ++id) {
        if (kKeywords[id].collection != collection)
            continue;
        if (kKeywords[id].weight == Weight::strong) {
            total += inName.test(id) ? kStrongInName : 0;
            total += inBody.test(id) ? kStrongInBody : 0;
        } else {
            // Weak keywords in the name are ignored: a file named "seat.pdf" gets nothing for it.
            total += inBody.test(id) ? kWeakInBody : 0;
        }
    }
    return total;
}

// Combining marks count as part of a word. Otherwise the vowel signs of Indic scripts and
// separately stored accents would split words.
bool isAlphanumeric(char32_t ucs4)
{
    switch (QChar::category(ucs4)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isAscii(QStringView string)
{
    for (QChar c : string) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isCodeScreenshot(const QString &text)
{
    int found = 0;
    for (const QLatin1StringView &token : kCodeTokens) {
        // Counts different tokens, not occurrences, and stops at the fourth. "const a = () =>
        // f();" holds only three ("const ", "=>" and "();"), so alone it is not code.
        if (text.contains(token) && ++found >= kCodeTokensForCodeShot)
            return true;
    }
    return false;
}

// The result is a view into name, which must outlive it. Only the last part goes: "bill.tar.gz"
// becomes "bill.tar".
QStringView withoutExtension(const QString &name)
{
    // As a path's extension is removed: the part after the last dot, unless
    // the dot starts the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? QStringView(name).first(dot) : QStringView(name);
}

} // namespace

const QList<SmartCollection> &allSmartCollections()
{
    // Wider than kScoredCollections: codeShots is decided without scoring.
    // smartCollectionFromString searches this list, so a collection left out of it could not be
    // read back.
    static const QList<SmartCollection> all = {SmartCollection::receipts, SmartCollection::ids,
                                               SmartCollection::tickets, SmartCollection::finance,
                                               SmartCollection::codeShots};
    return all;
}

QString smartCollectionString(SmartCollection collection)
{
    switch (collection) {
    case SmartCollection::receipts:
        return QStringLiteral("receipts");
    case SmartCollection::ids:
        return QStringLiteral("ids");
    case SmartCollection::tickets:
        return QStringLiteral("tickets");
    case SmartCollection::finance:
        return QStringLiteral("finance");
    case SmartCollection::codeShots:
        return QStringLiteral("codeShots");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// The inverse of smartCollectionString, found by comparing with each name. The match is exact, so
// "codeshots" gives no collection.
std::optional<SmartCollection> smartCollectionFromString(const QString &string)
{
    for (SmartCollection collection : allSmartCollections()) {
        if (smartCollectionString(collection) == string)
            return collection;
    }
    return std::nullopt;
}

// Each run of characters that are not letters, marks or numbers becomes one space, and the result
// begins and ends with a space. "Tax-Invoice #12." becomes " tax invoice 12 ": the space and "#"
// merge into one separator, and the final full stop supplies the closing space.
QString normalizedForMatching(QStringView string)
{
    // Most names and texts are plain ASCII, which needs neither the Unicode
    // tables nor a separate lower-casing pass.
    const bool ascii = isAscii(string);
    const QString lower = ascii ? QString() : string.toString().toLower();
    const QStringView source = ascii ? string : QStringView(lower);

    // Every source unit writes at most one unit, so two more for the outer spaces are enough and
    // the loop needs no bounds checks. The size is taken after lower-casing, which can change the
    // length.
    QString result(source.size() + 2, Qt::Uninitialized);
    QChar *out = result.data();
    qsizetype length = 0;
    out[length++] = QLatin1Char(' ');
    const auto separate = [&] {
        // Looking at the previous unit is valid from the start because the leading space is
        // already written.
        if (out[length - 1] != QLatin1Char(' '))
            out[length++] = QLatin1Char(' ');
    };
    const QChar *chars = source.data();
    const qsizetype size = source.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit < 0x80) {
            // Lower-cased already unless the whole string is ASCII.
            if (unit >= u'A' && unit <= u'Z')
                out[length++] = QChar(char16_t(unit + (u'a' - u'A')));
            else if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9'))
                out[length++] = chars[i];
            else
                separate();
            continue;
        }
        char32_t ucs4 = unit;
        qsizetype units = 1;
        // A character outside the basic plane takes two units and must be judged as one. A
        // surrogate without its partner is no letter or number and so separates.
        if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
            units = 2;
        }
        if (isAlphanumeric(ucs4)) {
            for (qsizetype k = 0; k < units; ++k)
                out[length++] = chars[i + k];
        } else {
            separate();
        }
        // Skips the second half of a pair; the loop itself steps over the first.
        i += units - 1;
    }
    // No words at all: the empty join between the two spaces.
    if (length == 1)
        out[length++] = QLatin1Char(' ');
    else
        separate();
    result.truncate(length);
    return result;
}

// Both strings must already be normalised. Unlike classifyItem, this neither adds the receipt
// label's bonus nor limits the body's length.
int smartCollectionScore(SmartCollection collection, const QString &normalizedName, const QString &normalizedBody)
{
    const KeywordMatcher &matcher = keywordMatcher();
    return score(collection, matcher.find(normalizedName), matcher.find(normalizedBody));
}

namespace {

// The collection of one item, or none.
std::optional<SmartCollection> classifyItem(const FileItem &item, const IndexedTexts &texts,
                                            const QHash<QString, QStringList> &labels)
{
    static const QStringList noLabels;
    static const QString receiptLabel = QStringLiteral("receipt");

    const bool isImage = item.category() == FileCategory::images;
    if (!isImage && item.category() != FileCategory::documents)
        return std::nullopt;
    const auto textEntry = texts.constFind(item.path());
    const QString text = textEntry != texts.cend() ? textEntry->text() : QString();
    const auto labelEntry = labels.constFind(item.path());
    const QStringList &itemLabels = labelEntry != labels.cend() ? *labelEntry : noLabels;
    // An image needs a text or a label to be judged at all, so a bare "receipt.png" gets no
    // collection. A document without text goes on and can qualify by its name alone:
    // "passport.pdf" scores 3.
    if (isImage && text.isEmpty() && itemLabels.isEmpty())
        return std::nullopt;
    // Comes before the scoring, so a picture of code that mentions invoices is still a code
    // screenshot.
    if (isImage && isCodeScreenshot(text))
        return SmartCollection::codeShots;

    const KeywordMatcher &matcher = keywordMatcher();
    // The extension is dropped so that it does not become a word of the name.
    const KeywordSet inName = matcher.find(normalizedForMatching(withoutExtension(item.name())));
    const QStringView body = QStringView(text).left(Characters::end(text, kBodyCharacters));
    const KeywordSet inBody = body.isEmpty() ? KeywordSet() : matcher.find(normalizedForMatching(body));
    const bool receiptLabelled = itemLabels.contains(receiptLabel);
    std::optional<SmartCollection> best;
    // One below the threshold, so the strict comparison below accepts exactly 3 points or more.
    int bestScore = kCandidateScore - 1;
    for (SmartCollection collection : kScoredCollections) {
        int points = score(collection, inName, inBody);
        // Makes a weak hint count: an image labelled as a receipt whose text has only "total"
        // reaches 1 + 2 = 3.
        if (collection == SmartCollection::receipts && receiptLabelled)
            points += kReceiptLabelBonus;
        // Strictly greater: on equal scores the earlier collection stays.
        if (points > bestScore) {
            // An item named "passport invoice" has 3 points for both receipts and ids and stays
            // with receipts, which is scored first.
            best = collection;
            bestScore = points;
        }
    }
    return best;
}

// Items per piece of work: enough that handing a piece to a thread costs
// nothing against classifying it.
constexpr size_t kItemsPerPiece = 8192;

} // namespace

SmartCollections classifySmartCollections(const QList<FileItem> &items, const IndexedTexts &texts,
                                          const QHash<QString, QStringList> &labels)
{
    // Items are classified independently, so slices of the list run in
    // parallel and the verdicts are joined in list order, which keeps the
    // outcome the same as one pass.
    std::vector<std::optional<SmartCollection>> verdicts(size_t(items.size()));
    // The vector has its full size beforehand and each slice writes only its own elements, so no
    // lock is needed. The loop below relies on all slices having finished when this call returns.
    forEachSlice(verdicts.size(), kItemsPerPiece, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            verdicts[i] = classifyItem(items[qsizetype(i)], texts, labels);
    });

    SmartCollections result;
    for (size_t i = 0; i < verdicts.size(); ++i) {
        // A collection gets an entry with its first member, so one without members is absent from
        // the result.
        if (verdicts[i])
            result[*verdicts[i]].append(items[qsizetype(i)]);
    }
    // Members were appended in list order; this puts each collection in order of recency.
    for (auto &[collection, members] : result)
        sortByRecency(members);
    return result;
}
