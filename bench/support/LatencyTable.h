#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// The words of a latency table: its first column's heading and width, the
// heading of what each run found, and how the closing line names the inputs
// and the runs ("all questions: … (280 questions)").
struct LatencyTableWords
{
    QString input;
    int inputWidth = 40;
    QString found;
    QString inputs;
    QString runs;
};

// Runs `measure` on each input `runs` + 2 times (the first two warm caches)
// and prints a row per input with what the last run found and the p50, p95
// and slowest of the timed runs, then the same over every timed run.
void printLatencyTable(QTextStream &out, const QStringList &inputs, int runs,
                       const std::function<qsizetype(const QString &)> &measure, const LatencyTableWords &words);
