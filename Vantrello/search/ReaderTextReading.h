#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/platform/ReaderProtocol.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QStringList>

#include <optional>

// Text reading through the reader processes: the program sends the file's
// record, a reader runs TextExtractor on it (vantrello-reader's
// ReaderAnswers) and sends the text back.

// The request for one file's text, read inside `roots` (absent: anywhere).
ReadingRequest textReadingRequest(const FileItem &item, bool accurate, const std::optional<QStringList> &roots);

// Reads every file in a reader of `pool`, inside `roots`. A file whose
// reader overran its time, crashed or answered nonsense gets an empty entry
// (empty labels for an image): it is recorded as unreadable and read again
// only when it changes. A file no reader could be had for, or whose read was
// stopped, is not read (absent). Whatever a reader sends is cut to
// TextExtractor::textLimit characters (and 12 labels) here.
TextReader readerProcessReader(ReaderPool &pool, std::optional<QStringList> roots);
