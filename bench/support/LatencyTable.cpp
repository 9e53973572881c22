/*
 * Times a callback on a list of inputs and prints the spread of its latencies. The samples of an
 * input give its row and are also pooled for the closing line.
 */
#include "LatencyTable.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

// Takes the sample at index fraction × count, capped at the last: of 10 samples, 0.5 gives the
// sixth smallest, 0.95 and 1 the largest. Needs at least one sample.
double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

} // namespace

void printLatencyTable(QTextStream &out, const QStringList &inputs, int runs,
                       const std::function<qsizetype(const QString &)> &measure, const LatencyTableWords &words)
{
    QElapsedTimer timer;
    std::vector<double> all;
    // The field width stays in force for later output, so it returns to 0 before the line break,
    // which would be padded too.
    out << qSetFieldWidth(words.inputWidth) << Qt::left << words.input << qSetFieldWidth(10) << Qt::right
        << words.found << "p50 ms" << "p95 ms" << "max ms" << qSetFieldWidth(0) << "\n";
    for (const QString &input : inputs) {
        std::vector<double> samples;
        qsizetype found = 0;
        for (int run = 0; run < runs + 2; ++run) {
            timer.restart();
            found = measure(input);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (run >= 2) // the first two runs warm caches
                samples.push_back(ms);
        }
        // Pooled, since the percentiles of rows don't combine into an overall one.
        all.insert(all.end(), samples.begin(), samples.end());
        out << qSetFieldWidth(words.inputWidth) << Qt::left << input << qSetFieldWidth(10) << Qt::right << found
            << QString::number(percentile(samples, 0.5), 'f', 2) << QString::number(percentile(samples, 0.95), 'f', 2)
            << QString::number(percentile(samples, 1), 'f', 2) << qSetFieldWidth(0) << "\n";
    }
    out << "\nall " << words.inputs << ": p50 " << QString::number(percentile(all, 0.5), 'f', 2) << " ms, p95 "
        << QString::number(percentile(all, 0.95), 'f', 2) << " ms, max "
        << QString::number(percentile(all, 1), 'f', 2) << " ms (" << all.size() << " " << words.runs << ")\n";
}
