// Latency of a search (parse + apply) over a generated library of 200,000
// records with 20,000 indexed texts and 10,000 labelled images, held in
// memory (no files). Prints p50 and p95 per query and over all queries, and
// the first search after the texts arrive (which folds every text once).
//
// Usage: bench_search [records] [texts] [runs per query] [only queries containing this]

#include "Vantrello/search/SearchFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <random>

namespace {

struct Library
{
    QList<FileItem> items;
    QHash<QString, QString> texts;
    QHash<QString, QStringList> labels;
};

struct Kind
{
    const char *ext;
    FileCategory category;
};

const Kind kinds[] = {
    {"jpg", FileCategory::images},   {"png", FileCategory::images},    {"heic", FileCategory::images},
    {"mov", FileCategory::videos},   {"mp4", FileCategory::videos},    {"mp3", FileCategory::music},
    {"m4a", FileCategory::music},    {"pdf", FileCategory::documents}, {"docx", FileCategory::documents},
    {"txt", FileCategory::documents}, {"xlsx", FileCategory::documents}, {"zip", FileCategory::archives},
    {"dmg", FileCategory::archives}, {"app", FileCategory::apps},      {"swift", FileCategory::code},
    {"py", FileCategory::code},      {"json", FileCategory::code},     {"bin", FileCategory::other},
};

const char *const folders[] = {"Downloads", "Documents", "Desktop", "Pictures", "Movies", "Music", "Projects"};

QString word(std::mt19937 &random, int vocabulary)
{
    // Pseudo words with a few accented letters, as text read from scans has.
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyzeeaaioéü";
    std::uniform_int_distribution<int> pick(0, vocabulary - 1);
    int n = pick(random);
    QString result;
    do {
        result.append(QChar(letters[n % 34]));
        n /= 34;
    } while (n > 0 || result.size() < 3);
    return result;
}

Library generate(int recordCount, int textCount)
{
    Library library;
    std::mt19937 random(7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::uniform_int_distribution<int> kindPick(0, int(std::size(kinds)) - 1);
    std::uniform_int_distribution<int> folderPick(0, int(std::size(folders)) - 1);
    std::uniform_int_distribution<qint64> agePick(0, qint64(5) * 365 * 24 * 3600);
    std::lognormal_distribution<double> sizePick(13.0, 2.5);
    std::uniform_int_distribution<int> percent(0, 99);
    library.items.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        const Kind &kind = kinds[kindPick(random)];
        const char *folder = folders[folderPick(random)];
        FileItem::Fields fields;
        fields.name = word(random, 5000) + QLatin1Char('-') + QString::number(i) + QLatin1Char('.')
                      + QLatin1String(kind.ext);
        fields.path = QStringLiteral("/home/user/%1/%2/%3/%4")
                          .arg(QLatin1String(folder), word(random, 300), word(random, 40), fields.name);
        fields.ext = QLatin1String(kind.ext);
        fields.category = kind.category;
        fields.size = qint64(std::min(sizePick(random), 5e10));
        fields.modified = now.addSecs(-agePick(random));
        fields.created = fields.modified;
        if (percent(random) < 40)
            fields.added = fields.modified.addSecs(agePick(random) / 20);
        if (percent(random) < 5)
            fields.tags = {QStringLiteral("Work"), word(random, 50)};
        if (qstrcmp(folder, "Downloads") == 0) {
            fields.whereFrom = {QStringLiteral("https://mail.google.com/attachment/") + QString::number(i)};
            fields.sourceName = QStringLiteral("Gmail");
            fields.isInDownloads = true;
        }
        fields.isScreenshot = kind.category == FileCategory::images && percent(random) < 15;
        library.items.append(FileItem(fields));
    }

    // Texts: mostly short (screenshots, receipts), a fifth long (PDF pages).
    std::uniform_int_distribution<int> itemPick(0, recordCount - 1);
    while (library.texts.size() < textCount) {
        const FileItem &item = library.items[itemPick(random)];
        const int length = percent(random) < 80 ? 200 + percent(random) * 13 : 2000 + percent(random) * 180;
        QString text;
        text.reserve(length + 16);
        while (text.size() < length)
            text += word(random, 20000) + (percent(random) < 10 ? QStringLiteral(".\n") : QStringLiteral(" "));
        if (library.texts.size() % 1000 == 0)
            text += QStringLiteral(" Quarterly Revenue Forecast ");
        library.texts.insert(item.path(), text);
    }
    for (const FileItem &item : std::as_const(library.items)) {
        if (item.category() == FileCategory::images && library.labels.size() < 10000)
            library.labels.insert(item.path(), {word(random, 400), word(random, 400) + QStringLiteral(" cat")});
    }
    return library;
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 200'000;
    const int textCount = args.size() > 2 ? args[2].toInt() : 20'000;
    const int runs = args.size() > 3 ? args[3].toInt() : 40;
    const QString only = args.size() > 4 ? args[4] : QString();
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    const Library library = generate(records, textCount);
    qint64 textChars = 0;
    for (const QString &text : library.texts)
        textChars += text.size();
    out << "library: " << library.items.size() << " records, " << library.texts.size() << " texts ("
        << textChars / 1'000'000.0 << " M characters), " << library.labels.size() << " labelled images; generated in "
        << timer.elapsed() << " ms\n";

    const auto search = [&library](const QString &query) {
        const QList<SearchFilter> filters = SearchFilter::parse(query, QDateTime::currentDateTimeUtc());
        return SearchFilter::apply(filters, library.items, library.texts, library.labels).size();
    };
    timer.restart();
    const qsizetype coldHits = search(QStringLiteral("\"quarterly revenue forecast\""));
    out << "first text search (folds every text): " << timer.nsecsElapsed() / 1e6 << " ms, " << coldHits
        << " found\n\n";

    const QStringList queries{
        QStringLiteral("pdfs from last week over 5 MB"),
        QStringLiteral("images from 2024 over 2 mb"),
        QStringLiteral("large videos older than 1 year"),
        QStringLiteral("screenshots in downloads this month"),
        QStringLiteral("budget"),
        QStringLiteral("cats"),
        QStringLiteral("\"quarterly revenue forecast\""),
        QStringLiteral("invoices from gmail"),
    };
    std::vector<double> all;
    out << qSetFieldWidth(40) << Qt::left << "query" << qSetFieldWidth(10) << Qt::right << "found" << "p50 ms"
        << "p95 ms" << qSetFieldWidth(0) << "\n";
    for (const QString &query : queries) {
        if (!query.contains(only))
            continue;
        std::vector<double> samples;
        qsizetype found = 0;
        for (int run = 0; run < runs + 2; ++run) {
            timer.restart();
            found = search(query);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (run >= 2) // the first two runs warm caches
                samples.push_back(ms);
        }
        all.insert(all.end(), samples.begin(), samples.end());
        out << qSetFieldWidth(40) << Qt::left << query << qSetFieldWidth(10) << Qt::right << found
            << QString::number(percentile(samples, 0.5), 'f', 2) << QString::number(percentile(samples, 0.95), 'f', 2)
            << qSetFieldWidth(0) << "\n";
    }
    out << "\nall queries: p50 " << QString::number(percentile(all, 0.5), 'f', 2) << " ms, p95 "
        << QString::number(percentile(all, 0.95), 'f', 2) << " ms (" << all.size() << " searches)\n";
    return 0;
}
