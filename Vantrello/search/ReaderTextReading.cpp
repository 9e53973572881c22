#include "Vantrello/search/ReaderTextReading.h"

#include "Vantrello/search/TextExtractor.h"

#include <QFileInfo>

ReadingRequest textReadingRequest(const FileItem &item, bool accurate, const std::optional<QStringList> &roots)
{
    ReadingRequest request;
    request.kind = ReadingKind::text;
    request.path = item.path();
    request.category = int(item.category());
    request.ext = item.ext();
    request.size = item.size();
    request.accurate = accurate;
    request.scope = roots;
    return request;
}

ReadingAnswer answerTextRequest(const ReadingRequest &request)
{
    if (request.category < int(FileCategory::images) || request.category > int(FileCategory::other))
        return {};
    FileItem::Fields fields;
    fields.path = request.path;
    fields.name = QFileInfo(request.path).fileName();
    fields.ext = request.ext;
    fields.category = FileCategory(request.category);
    fields.size = request.size;
    const ReadScope scope = request.scope ? ReadScope(*request.scope) : ReadScope();
    TextExtractor::Result result = TextExtractor::extract(FileItem(std::move(fields)), request.accurate, scope);
    return {std::move(result.text), std::move(result.labels), {}};
}

TextReader readerProcessReader(ReaderPool &pool, std::optional<QStringList> roots)
{
    return [&pool, roots = std::move(roots)](const FileItem &item, bool accurate,
                                             const CancellationToken &cancelled) -> std::optional<TextCacheEntry> {
        ReaderPool::Outcome outcome = pool.read(textReadingRequest(item, accurate, roots), cancelled);
        // Only what the file did to its reader is kept: a reader that could
        // not be started or was ended for the others' memory says nothing
        // about the file, which is read again next time.
        if (outcome.status != ReaderPool::Status::answered && outcome.status != ReaderPool::Status::failed)
            return std::nullopt;
        TextCacheEntry entry{item.modified(), std::move(outcome.answer.text), std::nullopt};
        if (item.category() == FileCategory::images)
            entry.labels = std::move(outcome.answer.labels);
        return entry;
    };
}
