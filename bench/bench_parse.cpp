// Time to parse long queries (a pasted page): everyday words with the
// phrases the parser's rules take, repeated to 8 KB, 32 KB, 128 KB and 1 MB,
// and a text of words the rules do not take. Run on one core:
//   taskset -c 0 bench/bench_parse
//
// Usage: bench_parse [runs per size]

#include "Vantrello/search/SearchFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

QString repeated(const QString &piece, qsizetype length)
{
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = app.arguments().size() > 1 ? app.arguments()[1].toInt() : 3;
    QTextStream out(stdout);
    const QList<std::pair<QString, QString>> kinds{
        {QStringLiteral("rules"),
         QStringLiteral("pdfs from last week over 5 mb in my downloads folder \"annual report\" big photos 2023 ")},
        {QStringLiteral("words"), QStringLiteral("the quick brown fox jumps over the lazy dog, and then some ")},
    };
    out << "kind    size       filters   median ms   worst ms\n";
    for (const auto &[kind, piece] : kinds) {
        for (const qsizetype size : {8'000, 32'000, 128'000, 1'000'000}) {
            const QString query = repeated(piece, size);
            std::vector<double> times;
            qsizetype filters = 0;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                filters = SearchFilter::parse(query, QDateTime::currentDateTimeUtc()).size();
                times.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::sort(times.begin(), times.end());
            out << qSetFieldWidth(8) << Qt::left << kind << qSetFieldWidth(11) << size << qSetFieldWidth(10)
                << filters << qSetFieldWidth(12) << times[times.size() / 2] << qSetFieldWidth(0) << times.back()
                << "\n";
        }
    }
    return 0;
}
