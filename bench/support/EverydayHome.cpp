/*
 * Makes up a set of documents in memory, a name and a text for each, without writing to disk. One
 * turn of the loop draws a name pattern, an age, a length and then the words from a single random
 * generator, so adding or moving a draw changes everything drawn after it. The item goes into the
 * list and its text is stored under the item's path, which ties the two together.
 */
#include "EverydayHome.h"

#include <QDateTime>

#include <random>

namespace {

// Words are drawn with equal chance, so "with", listed twice, comes up twice as often. "password"
// and "Wi-Fi" are not in the list: only the sentence added to about one text in a hundred holds
// them. Keep the entries plain ASCII, as they are read as Latin-1.
const char *const everydayWords[] = {
    "the", "and", "with", "will", "for", "your", "this", "that", "file", "first", "find", "final", "office", "with",
    "which", "while", "window", "winter", "wireless", "network", "settings", "account", "number", "total", "amount",
    "please", "payment", "invoice", "receipt", "order", "delivery", "address", "street", "city", "phone", "email",
    "meeting", "monday", "friday", "weekend", "family", "friends", "dinner", "lunch", "coffee", "shopping", "list",
    "milk", "bread", "apples", "doctor", "appointment", "insurance", "policy", "renewal", "contract", "lease",
    "apartment", "rent", "deposit", "bank", "statement", "balance", "transfer", "salary", "tax", "return", "refund",
    "flight", "booking", "hotel", "reservation", "ticket", "train", "station", "holiday", "summer", "photos",
    "birthday", "party", "school", "report", "project", "notes", "draft", "review", "budget", "plan", "schedule",
    "electricity", "water", "gas", "bill", "due", "date", "reference", "customer", "service", "support", "help",
    "thank", "you", "regards", "dear", "hello", "best", "wishes", "recipe", "minutes", "oven", "butter", "sugar",
    "flour", "eggs", "garden", "car", "repair", "warranty", "manual", "instructions", "device", "battery", "charger",
    "passport", "expires", "identity", "card", "library", "membership", "gym", "fitness", "profile", "login",
    "username", "code", "confirm", "verify", "security", "update", "version", "download", "install", "printer",
    "router", "guest", "speed", "signal", "fiber", "wifi", "fine", "field", "fifty", "figure", "fill", "filter",
    "wide", "wife", "wild", "win", "wish", "within", "without", "wise",
};

// The file's index replaces %1, so no two names, and so no two paths, are alike.
const char *const namePatterns[] = {
    "Scan %1.pdf", "Screenshot 2025-%1.png", "Invoice %1.pdf", "Notes %1.txt", "Letter %1.docx", "IMG_%1.jpg",
    "Statement %1.pdf", "Receipt %1.pdf", "Document %1.pdf", "Meeting notes %1.md",
};

} // namespace

SearchCorpus generateEverydayHome(int textCount)
{
    SearchCorpus home;
    std::mt19937 random(11);
    // Read once, so that all ages count back from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::uniform_int_distribution<int> wordPick(0, int(std::size(everydayWords)) - 1);
    std::uniform_int_distribution<int> namePick(0, int(std::size(namePatterns)) - 1);
    std::uniform_int_distribution<int> lengthPick(100, 4000);
    std::uniform_int_distribution<qint64> agePick(0, qint64(3) * 365 * 24 * 3600);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < textCount; ++i) {
        FileItem::Fields fields;
        fields.name = QString::fromLatin1(namePatterns[namePick(random)]).arg(i);
        fields.path = QStringLiteral("/home/me/Documents/") + fields.name;
        fields.ext = fields.name.section(QLatin1Char('.'), -1);
        // Set for the .png and .jpg names too.
        fields.category = FileCategory::documents;
        fields.size = 50'000;
        fields.modified = now.addSecs(-agePick(random));
        fields.created = fields.modified;
        const FileItem item(fields);
        home.items.append(item);

        QString text;
        const int words = lengthPick(random);
        for (int w = 0; w < words; ++w) {
            text += QLatin1String(everydayWords[wordPick(random)]);
            // About 8 words in 100 end a sentence and a line, which makes sentences of some 12
            // words.
            text += percent(random) < 8 ? QStringLiteral(".\n") : QStringLiteral(" ");
        }
        // A few hold what the example questions look for.
        if (percent(random) == 0)
            text += QStringLiteral(" The Wi-Fi password is on the router.");
        home.texts.insert(item.path(), text);
    }
    return home;
}
