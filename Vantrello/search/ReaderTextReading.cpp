#include "Vantrello/search/ReaderTextReading.h"

#include "Vantrello/platform/Characters.h"
#include "Vantrello/search/TextExtractor.h"

namespace {

// The most labels kept for an image (TextExtractor::Result::labels).
constexpr qsizetype kMaxLabels = 12;

} // namespace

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
        // What a reader sends is cut here to what the cache promises,
        // whatever the reader (possibly taken over by its file) did.
        const QString &text = outcome.answer.text;
        TextCacheEntry entry{item.modified(), text.left(Characters::end(text, TextExtractor::textLimit)), std::nullopt};
        if (item.category() == FileCategory::images)
            entry.labels = outcome.answer.labels.mid(0, kMaxLabels);
        return entry;
    };
}
