#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/IndexedText.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A generated library for search benchmarks, held in memory (no files):
// records spread over the usual user folders with a mix of kinds, sizes,
// dates, download sources, tags and screenshots; indexed texts for some of
// them (mostly short, a fifth long, every thousandth holding the phrase
// "Quarterly Revenue Forecast") and labels for up to 10,000 images.
// The same arguments give the same library; dates are reckoned back from
// `now` (by default the moment of the call).
struct SearchCorpus
{
    QList<FileItem> items;
    QHash<QString, QString> texts;       // path -> text, as the files hold it
    QHash<QString, QStringList> labels;  // path -> labels
};

// The texts as the text index holds them once it has read them: each folded
// as it is read, on as many threads as the pool has (the reading workers).
IndexedTexts indexedTexts(const QHash<QString, QString> &texts);

SearchCorpus generateSearchCorpus(int recordCount, int textCount,
                                  const QDateTime &now = QDateTime::currentDateTimeUtc());

// The queries the search benchmarks time, one of each sort a user types:
// kind + date + size, kind + year + size, size word + kind + age, kind +
// folder + date, a name word, an image label, a phrase found only in texts
// (the corpus's "Quarterly Revenue Forecast"), and a word + download source.
const QStringList &searchQueryMix();
