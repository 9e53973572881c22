#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QString>

// A generated corpus for measuring text recognition: English text (words,
// numbers, prices, dates) rendered into PNG and JPEG images of several sizes,
// fonts and point sizes, and PDFs with a text layer and without one (a page
// holding only an image of the text). Each sample knows the text rendered
// into it. Needs a QGuiApplication (fonts). The same seed gives the same
// corpus.

struct OcrSample
{
    FileItem item;      // the written file as the library would list it
    QString truth;      // the rendered text, lines joined with "\n"
    QString description; // kind, font and size, for the report
    int pixelSize = 0;  // rendered font size in pixels (0 for text-layer PDFs)
};

// Writes the corpus into `folder` (created when missing): `copies` rounds of
// every kind, font and size.
QList<OcrSample> writeOcrCorpus(const QString &folder, int copies, unsigned seed = 1);
