// Latency of passage retrieval for one question over a generated library of
// 200,000 records with 20,000 indexed texts and 10,000 labelled images, held
// in memory (no files). Prints p50, p95 and the slowest run per question and
// over all questions (the goal: p95 under 30 ms on one core), and the first
// and second question after the texts were read (each folded as it is read,
// on the pool's threads) and the search keys made ahead (as the program does
// after a scan and after texts were read), both timed apart. Run on one core:
//   taskset -c 0 bench/bench_ask
//
// With "everyday" as the first argument, the library is instead a home of
// 5,000 texts of everyday words (or as many as the second argument says),
// asked the Ask page's example questions.
//
// With "dump" as the first argument, it times nothing and writes to the file
// named next every passage (path, score, excerpt) that each question of both
// libraries retrieves at a few limits: a change meant only to make retrieval
// faster must leave that file as it was.
//
// Usage: bench_ask [records] [texts] [runs per question]
//        bench_ask everyday [texts] [runs per question]
//        bench_ask dump FILE

#include "EverydayHome.h"
#include "LatencyTable.h"
#include "SearchCorpus.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/search/PassageRetrieval.h"
#include "Vantrello/search/SearchKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {

const QStringList &questions()
{
    static const QStringList list{
        QStringLiteral("What was the quarterly revenue forecast?"),
        QStringLiteral("When does my passport expire?"),
        QStringLiteral("Find the screenshot with the cat"),
        QStringLiteral("Which file has my budget for 2024?"),
        QStringLiteral("What did the café bill say about the tip?"),
        // Pseudo words of the corpus: many names, texts and labels hold them.
        QStringLiteral("where is abc or bad?"),
        QStringLiteral("tell me about ebay invoices from last year"),
    };
    return list;
}

const QStringList &exampleQuestions()
{
    static const QStringList list{
        QStringLiteral("What was the total on my last electricity bill?"),
        QStringLiteral("Which file has my flight booking?"),
        QStringLiteral("When does my passport expire?"),
        QStringLiteral("Find the screenshot with the Wi-Fi password"),
    };
    return list;
}

// Writes what each of `asked` retrieves from `library` at several limits.
void dumpPassages(QTextStream &out, const SearchCorpus &library, const QStringList &asked)
{
    const IndexedTexts texts = indexedTexts(library.texts);
    for (const QString &question : asked) {
        for (const int limit : {1, 5, 40, 400}) {
            const QList<RetrievedPassage> passages =
                retrievePassages(question, library.items, texts, library.labels, limit);
            out << "== " << question << " (limit " << limit << "): " << passages.size() << "\n";
            for (const RetrievedPassage &passage : passages)
                out << passage.score << " " << passage.id() << "\n" << passage.snippet << "\n";
        }
    }
}

int dump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return 1;
    }
    QTextStream out(&file);
    dumpPassages(out, generateSearchCorpus(200'000, 20'000), questions());
    dumpPassages(out, generateEverydayHome(5'000), exampleQuestions());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args[1] == QLatin1String("dump"))
        return dump(args[2]);
    const bool everyday = args.size() > 1 && args[1] == QLatin1String("everyday");
    const int records = args.size() > 1 ? args[1].toInt() : 200'000;
    const int textCount = args.size() > 2 ? args[2].toInt() : everyday ? 5'000 : 20'000;
    const int runs = args.size() > 3 ? args[3].toInt() : 40;
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    const SearchCorpus library = everyday ? generateEverydayHome(textCount) : generateSearchCorpus(records, textCount);
    out << "library: " << library.items.size() << " records, " << library.texts.size() << " texts, "
        << library.labels.size() << " labelled images; generated in " << timer.elapsed() << " ms\n";

    timer.restart();
    const IndexedTexts texts = indexedTexts(library.texts);
    out << "texts read (folded on " << backgroundPool().maxThreadCount() << " threads) in "
        << timer.elapsed() << " ms\n";
    const auto ask = [&](const QString &question) {
        return retrievePassages(question, library.items, texts, library.labels, 5).size();
    };
    const QStringList &asked = everyday ? exampleQuestions() : questions();
    // What the program makes ahead after a scan and after texts were read.
    timer.restart();
    prepareSearchKeys(library.items, texts, library.labels);
    out << "search keys made ahead: " << timer.nsecsElapsed() / 1e6 << " ms\n";
    for (const char *which : {"first", "second"}) {
        timer.restart();
        ask(asked.first());
        out << which << " question after reading: " << timer.nsecsElapsed() / 1e6 << " ms (goal < 100 ms)\n";
    }
    out << "\n";

    printLatencyTable(out, asked, runs, ask,
                      {QStringLiteral("question"), 48, QStringLiteral("passages"), QStringLiteral("questions"),
                       QStringLiteral("questions")});
    return 0;
}
