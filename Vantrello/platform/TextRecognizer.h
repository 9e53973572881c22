#pragma once

#include <QImage>
#include <QStringList>

#include <optional>

// Text recognition through tesseract 5 with its English model.
//
// Each calling thread gets its own engine, made on its first call and kept
// until the thread ends (tesseract engines must not be shared between
// threads, and making one costs far more than one recognition), so any number
// of threads may recognise at once. Blocking: call it off the main thread.
//
// The two levels differ in the resolution the engine is given: accurate
// reading enlarges small text to the size the model reads best; fast reading
// gives the image at most at its own size, reduced when it is large.

enum class RecognitionLevel { fast, accurate };

// The recognised lines in reading order, each without its line break; blank
// lines are left out. Absent when recognition could not run (no language data
// installed, an empty image).
std::optional<QStringList> recognizeTextLines(const QImage &image, RecognitionLevel level);
