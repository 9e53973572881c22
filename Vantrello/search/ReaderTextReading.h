#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/platform/ReaderProtocol.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QStringList>

#include <optional>

// Text reading through the reader processes: the program sends the file's
// record, a reader runs TextExtractor on it and sends the text back.

// The request for one file's text, read inside `roots` (absent: anywhere).
ReadingRequest textReadingRequest(const FileItem &item, bool accurate, const std::optional<QStringList> &roots);

// What a reader answers to a text request: readCacheEntry's text and labels
// for the file the request describes (an unknown category reads nothing).
// Runs inside the reader.
ReadingAnswer answerTextRequest(const ReadingRequest &request);

// Reads every file in a reader of `pool`, inside `roots`. A file whose
// reader overran its time, crashed or answered nonsense gets an empty entry
// (empty labels for an image): it is recorded as unreadable and read again
// only when it changes. A file no reader could be had for, or whose read was
// stopped, is not read (absent).
TextReader readerProcessReader(ReaderPool &pool, std::optional<QStringList> roots);
