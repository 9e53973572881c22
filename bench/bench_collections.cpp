// Smart-collection benchmark: classifies a generated library of records, a
// tenth of them with text read from them, and prints the time taken.
//
//   bench_collections [record count, default 200000] [text count, default 20000]
#include "Vantrello/library/SmartCollection.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Ordinary words with the keywords of every collection mixed in, so that
// texts score in all of them and phrases are found near and past the cut.
const char *const kWords[] = {
    "the", "of", "and", "report", "meeting", "notes", "project", "summary", "page", "date", "name", "address",
    "phone", "email", "reference", "customer", "service", "amount", "price", "item", "description", "number",
    "invoice", "receipt", "total", "subtotal", "gst", "qty", "passport", "nationality", "dob", "boarding",
    "pass", "flight", "seat", "gate", "pnr", "bank", "statement", "balance", "credit", "debit", "upi",
    "interest", "2024", "42", "café", "Überweisung", "पासपोर्ट", "func", "let", "return", "=>", "();",
};
// Each file name draws two of these independently, so a pair can repeat, as in "Scan Scan-17.pdf";
// only the record number keeps names apart.
const char *const kNameWords[] = {"IMG", "Scan", "Document", "Screenshot", "Invoice", "Report", "Ticket",
                                  "Statement", "Photo", "Notes", "Draft", "Final", "Passport", "Payslip"};

// Input of one classification. Both hashes are keyed by the item's path, and a record without text
// or labels simply has no entry.
struct Library
{
    QList<FileItem> items;
    IndexedTexts texts;
    QHash<QString, QStringList> labels;
};

// Builds the records first, remembering which may carry text, then gives texts to a random
// selection of those. Fewer than textCount texts result when documents and images run out.
Library generate(int recordCount, int textCount)
{
    // The constant seed makes repeated runs of one build classify the same library, so their times
    // compare. An added or reordered draw changes everything generated after it.
    std::mt19937 random(7);
    // Gives 0 to count - 1; count must be above zero, since it is the divisor.
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // Repeated entries act as weights: documents and images get two chances in nine each, the
    // other kinds one, so about 4/9 of the records can carry text.
    const FileCategory kinds[] = {FileCategory::documents, FileCategory::images, FileCategory::images,
                                  FileCategory::documents, FileCategory::music,  FileCategory::code,
                                  FileCategory::videos,    FileCategory::other,  FileCategory::archives};
    Library library;
    library.items.reserve(recordCount);
    std::vector<int> scorable;
    for (int i = 0; i < recordCount; ++i) {
        FileItem::Fields fields;
        fields.category = kinds[pick(std::size(kinds))];
        fields.name = QStringLiteral("%1 %2-%3.%4")
                          .arg(QString::fromUtf8(kNameWords[pick(std::size(kNameWords))]))
                          .arg(QString::fromUtf8(kNameWords[pick(std::size(kNameWords))]))
                          .arg(i)
                          .arg(fields.category == FileCategory::images ? "png" : "pdf");
        // Spreads the records over 500 folders, 400 in each at the default count. The path is
        // unique because the name contains i, which the hashes keyed by path rely on.
        fields.path = QStringLiteral("/home/bench/Documents/%1/%2").arg(i % 500).arg(fields.name);
        // 30,000,000 seconds is about 347 days, so the dates stay within 2024.
        fields.modified = base.addSecs(pick(30'000'000));
        fields.created = fields.modified;
        if (fields.category == FileCategory::documents || fields.category == FileCategory::images)
            scorable.push_back(i);
        // Moves the fields away, so the category has to be read before this.
        library.items.append(FileItem(std::move(fields)));
    }
    // Without the shuffle, the texts would all go to the lowest-numbered records.
    std::shuffle(scorable.begin(), scorable.end(), random);
    for (int n = 0; n < textCount && n < int(scorable.size()); ++n) {
        const FileItem &item = library.items[scorable[size_t(n)]];
        // Mostly short texts, some long enough to be cut.
        const int words = n % 10 == 0 ? 1500 + pick(2000) : 30 + pick(400);
        // Every tenth text gets 1500 to 3499 words, the others 30 to 429.
        QString text;
        for (int w = 0; w < words; ++w) {
            text += QString::fromUtf8(kWords[pick(std::size(kWords))]);
            text += w % 12 == 11 ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        library.texts.insert(item.path(), text);
        if (item.category() == FileCategory::images && n % 3 == 0)
            library.labels.insert(item.path(), {QStringLiteral("document"), QStringLiteral("receipt")});
    }
    return library;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int recordCount = args.size() > 1 ? args[1].toInt() : 200'000;
    const int textCount = args.size() > 2 ? args[2].toInt() : 20'000;

    const Library library = generate(recordCount, textCount);
    std::vector<double> seconds;
    SmartCollections result;
    // Generation stays outside the timed span; only the classification and the replacing of the
    // previous result count.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        result = classifySmartCollections(library.items, library.texts, library.labels);
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    // Sorting puts the median at index 1: 0.9, 0.7, 0.8 gives 0.8.
    std::sort(seconds.begin(), seconds.end());

    std::printf("classified %lld records (%lld texts) in %.3f s (median of 3; budget 1 s)\n",
                qint64(library.items.size()), qint64(library.texts.size()), seconds[1]);
    for (const auto &[collection, members] : result)
        std::printf("  %-10s %lld\n", qPrintable(smartCollectionString(collection)), qint64(members.size()));
    return 0;
}
