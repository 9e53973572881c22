/*
 * Makes up a library in memory for timing searches and prepares its texts for the index. Records
 * come first, then texts and labels, which are keyed by the paths of records already made. A
 * single random sequence with a fixed seed feeds every draw, so adding, removing or moving a draw
 * changes everything generated after it. The query list belongs to this data: its quoted phrase,
 * its mail source and its cat label are all planted here. Folding the texts is a separate step
 * that draws nothing.
 */
#include "SearchCorpus.h"

#include "Vantrello/platform/ParallelSlices.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Kind
{
    const char *ext;
    FileCategory category;
};

// Rows are drawn with equal chance, so a category's share is its number of rows: three of the 18
// are images, about a sixth of the records.
const Kind kinds[] = {
    {"jpg", FileCategory::images},   {"png", FileCategory::images},    {"heic", FileCategory::images},
    {"mov", FileCategory::videos},   {"mp4", FileCategory::videos},    {"mp3", FileCategory::music},
    {"m4a", FileCategory::music},    {"pdf", FileCategory::documents}, {"docx", FileCategory::documents},
    {"txt", FileCategory::documents}, {"xlsx", FileCategory::documents}, {"zip", FileCategory::archives},
    {"dmg", FileCategory::archives}, {"app", FileCategory::apps},      {"swift", FileCategory::code},
    {"py", FileCategory::code},      {"json", FileCategory::code},     {"bin", FileCategory::other},
};

const char *const folders[] = {"Downloads", "Documents", "Desktop", "Pictures", "Movies", "Music", "Projects"};

// Writes a random number below vocabulary in base 34, lowest digit first, padded with "a" to three
// letters: 35 gives the digits 1 and 1, hence "bba". Some letters stand in the alphabet more than
// once, so different numbers can give the same word. The vocabulary must be at least 1.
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

} // namespace

SearchCorpus generateSearchCorpus(int recordCount, int textCount, const QDateTime &now)
{
    SearchCorpus library;
    std::mt19937 random(7);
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
        // The running number makes each name, and so each path, unique; texts and labels use the
        // path as their key.
        fields.name = word(random, 5000) + QLatin1Char('-') + QString::number(i) + QLatin1Char('.')
                      + QLatin1String(kind.ext);
        fields.path = QStringLiteral("/home/user/%1/%2/%3/%4")
                          .arg(QLatin1String(folder), word(random, 300), word(random, 40), fields.name);
        fields.ext = QLatin1String(kind.ext);
        fields.category = kind.category;
        // The median is e^13, about 440 kB, with a long tail of large files that is cut at 50 GB.
        fields.size = qint64(std::min(sizePick(random), 5e10));
        fields.modified = now.addSecs(-agePick(random));
        fields.created = fields.modified;
        // The draw of up to five years is divided by 20, so the added date falls at most about
        // three months after the modified one.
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
    // Counts stored texts rather than rounds, because drawing the same item again replaces its
    // text and adds none. Needs textCount to be no larger than recordCount, or the size is never
    // reached.
    while (library.texts.size() < textCount) {
        const FileItem &item = library.items[itemPick(random)];
        // Short texts aim for 200 to 1,487 characters, long ones for 2,000 to 19,820; the last
        // word may run slightly over.
        const int length = percent(random) < 80 ? 200 + percent(random) * 13 : 2000 + percent(random) * 180;
        QString text;
        text.reserve(length + 16);
        while (text.size() < length)
            text += word(random, 20000) + (percent(random) < 10 ? QStringLiteral(".\n") : QStringLiteral(" "));
        // The size is taken before the insert, so the first text made gets the phrase, then those
        // made at sizes 1000, 2000 and so on.
        if (library.texts.size() % 1000 == 0)
            text += QStringLiteral(" Quarterly Revenue Forecast ");
        library.texts.insert(item.path(), text);
    }
    // Labels go to the earliest images in record order until the limit is reached.
    for (const FileItem &item : std::as_const(library.items)) {
        if (item.category() == FileCategory::images && library.labels.size() < 10000)
            library.labels.insert(item.path(), {word(random, 400), word(random, 400) + QStringLiteral(" cat")});
    }
    return library;
}

const QStringList &searchQueryMix()
{
    static const QStringList queries{
        QStringLiteral("pdfs from last week over 5 MB"),
        QStringLiteral("images from 2024 over 2 mb"),
        QStringLiteral("large videos older than 1 year"),
        QStringLiteral("screenshots in downloads this month"),
        QStringLiteral("budget"),
        QStringLiteral("cats"),
        QStringLiteral("\"quarterly revenue forecast\""),
        QStringLiteral("invoices from gmail"),
    };
    return queries;
}

IndexedTexts indexedTexts(const QHash<QString, QString> &texts)
{
    std::vector<std::pair<QString, QString>> read;
    read.reserve(size_t(texts.size()));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        read.emplace_back(it.key(), it.value());
    // Sized in advance so that each slice writes only its own elements and needs no lock. The hash
    // is filled afterwards on the calling thread, which relies on all slices being done when
    // forEachSlice returns.
    std::vector<IndexedText> folded(read.size());
    forEachSlice(read.size(), 64, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            folded[i] = IndexedText(read[i].second);
    });
    IndexedTexts indexed;
    indexed.reserve(qsizetype(read.size()));
    for (size_t i = 0; i < read.size(); ++i)
        indexed.insert(read[i].first, folded[i]);
    return indexed;
}
