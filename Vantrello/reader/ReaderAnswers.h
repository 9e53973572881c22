#pragma once

#include "Vantrello/platform/ReaderProtocol.h"

// What a reader answers to one request, for the file handed over with it
// (`file`, -1 when none came, which reads as nothing; taken over and
// closed): its text and labels (TextExtractor), or its thumbnail
// (contentThumbnail).
ReadingAnswer answerRequest(const ReadingRequest &request, int file);
