/*
 * Turns one decoded request and the descriptor that came with it into an answer: the descriptor is
 * wrapped and checked first, then the request's kind picks text extraction or the thumbnail.
 */
#include "Vantrello/reader/ReaderAnswers.h"

#include "Vantrello/library/FileThumbnail.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/search/TextExtractor.h"

#include <QFileInfo>

namespace {

// The request's record of the file (as the library listed it): an unknown
// category reads nothing.
ReadingAnswer textAnswer(const ReadingRequest &request, const QuietFile &file)
{
    // The category arrives as a plain number, so it must lie between images and other before it is
    // cast to the enum below.
    if (request.category < int(FileCategory::images) || request.category > int(FileCategory::other))
        return {};
    FileItem::Fields fields;
    fields.path = request.path;
    fields.name = QFileInfo(request.path).fileName();
    fields.ext = request.ext;
    fields.category = FileCategory(request.category);
    fields.size = request.size;
    TextExtractor::Result result = TextExtractor::extract(FileItem(std::move(fields)), file, request.accurate);
    return {std::move(result.text), std::move(result.labels), {}};
}

} // namespace

ReadingAnswer answerRequest(const ReadingRequest &request, int file)
{
    const QuietFile handed(HandedDescriptor{file});
    if (!handed.isOpen())
        return {};
    switch (request.kind) {
    case ReadingKind::text:
        return textAnswer(request, handed);
    case ReadingKind::thumbnail:
        return {{}, {}, contentThumbnail(request.path, handed, request.box)};
    }
    // Reached when the kind matches no case; the answer is then empty, as for a missing file.
    return {};
}
