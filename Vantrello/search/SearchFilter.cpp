#include "Vantrello/search/SearchFilter.h"

#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/SearchMatching.h"

#include <QHashFunctions>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <vector>

SearchFilter SearchFilter::categoryFilter(FileCategory category)
{
    SearchFilter filter(Kind::category);
    filter.m_category = category;
    return filter;
}

SearchFilter SearchFilter::extensionsFilter(const QSet<QString> &extensions, const QString &label)
{
    SearchFilter filter(Kind::extensions);
    filter.m_extensions = extensions;
    filter.m_label = label;
    return filter;
}

SearchFilter SearchFilter::screenshotFilter()
{
    return SearchFilter(Kind::screenshot);
}

SearchFilter SearchFilter::dateRangeFilter(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to,
                                           const QString &label)
{
    SearchFilter filter(Kind::dateRange);
    filter.m_from = from;
    filter.m_to = to;
    filter.m_label = label;
    return filter;
}

SearchFilter SearchFilter::minSizeFilter(qint64 bytes)
{
    SearchFilter filter(Kind::minSize);
    filter.m_bytes = bytes;
    return filter;
}

SearchFilter SearchFilter::maxSizeFilter(qint64 bytes)
{
    SearchFilter filter(Kind::maxSize);
    filter.m_bytes = bytes;
    return filter;
}

SearchFilter SearchFilter::wordFilter(Kind kind, const QString &word)
{
    SearchFilter filter(kind);
    filter.m_word = word;
    return filter;
}

SearchFilter SearchFilter::sourceFilter(const QString &source)
{
    return wordFilter(Kind::source, source);
}

SearchFilter SearchFilter::folderFilter(const QString &folder)
{
    return wordFilter(Kind::folder, folder);
}

SearchFilter SearchFilter::textFilter(const QString &text)
{
    return wordFilter(Kind::text, text);
}

bool SearchFilter::isTypeFilter() const
{
    return m_kind == Kind::category || m_kind == Kind::extensions || m_kind == Kind::screenshot;
}

QString SearchFilter::label() const
{
    switch (m_kind) {
    case Kind::category: {
        static const char *const names[] = {"Images", "Videos", "Music", "Documents",
                                            "Archives", "Apps", "Code", "Other"};
        return QLatin1String(names[int(m_category)]);
    }
    case Kind::extensions:
    case Kind::dateRange:
        return m_label;
    case Kind::screenshot:
        return QStringLiteral("Screenshots");
    case Kind::minSize:
        return QStringLiteral("Over ") + formatByteCount(m_bytes);
    case Kind::maxSize:
        return QStringLiteral("Under ") + formatByteCount(m_bytes);
    case Kind::source:
        return QStringLiteral("From ") + m_word;
    case Kind::folder:
        return QStringLiteral("In ") + (m_word.isEmpty() ? QString() : m_word.left(1).toUpper() + m_word.mid(1));
    case Kind::text:
        return QStringLiteral("\u201C") + m_word + QStringLiteral("\u201D");
    }
    return {};
}

QString SearchFilter::symbol() const
{
    switch (m_kind) {
    case Kind::category: {
        static const char *const symbols[] = {"photo.on.rectangle.angled",
                                              "film",
                                              "music.note",
                                              "doc.text",
                                              "archivebox",
                                              "app.badge",
                                              "chevron.left.forwardslash.chevron.right",
                                              "questionmark.folder"};
        return QLatin1String(symbols[int(m_category)]);
    }
    case Kind::extensions:
        return QStringLiteral("doc");
    case Kind::screenshot:
        return QStringLiteral("camera.viewfinder");
    case Kind::dateRange:
        return QStringLiteral("calendar");
    case Kind::minSize:
    case Kind::maxSize:
        return QStringLiteral("scalemass");
    case Kind::source:
        return QStringLiteral("arrow.down.circle");
    case Kind::folder:
        return QStringLiteral("folder");
    case Kind::text:
        return QStringLiteral("text.magnifyingglass");
    }
    return {};
}

QList<SearchFilter> SearchFilter::parse(const QString &query, const QDateTime &now)
{
    return parse(query, now, SearchCalendar::current());
}

bool SearchFilter::matches(const FileItem &item, const IndexedTexts &texts,
                           const QHash<QString, QStringList> &labels) const
{
    return PreparedFilter(*this, texts, labels, nullptr, false).matches(item);
}

QList<FileItem> SearchFilter::apply(const QList<SearchFilter> &filters, const QList<FileItem> &items,
                                    const IndexedTexts &texts, const QHash<QString, QStringList> &labels)
{
    if (filters.isEmpty())
        return {};
    const bool anyText = std::any_of(filters.cbegin(), filters.cend(),
                                     [](const SearchFilter &filter) { return filter.kind() == Kind::text; });

    // Over a whole library the filters are decided on the records' keys,
    // kept side by side for the list with its folders, source names,
    // extensions and tags and reused from search to search, and a record is
    // read only where they cannot decide (a name that a word's signature
    // lets through, origins besides the source name, a path that its folder
    // cannot stand for). A short list is read directly: making its keys
    // would cost more than it saves.
    constexpr qsizetype keyedFrom = 4096;
    // (The walk below marks positions in their two highest bits.)
    constexpr qsizetype keyedBelow = qsizetype(1) << 30;
    const std::shared_ptr<const RecordSignatures> signatures =
        (anyText || items.size() >= keyedFrom) && items.size() < keyedBelow ? RecordSignatures::of(items) : nullptr;
    // Over a whole library a text filter reaches most files with texts:
    // testing every text once up front is cheaper than a look-up per file.
    const bool indexAhead = anyText && items.size() > texts.size() + labels.size();
    // Every condition must hold, so their order changes nothing but the cost:
    // those that the keys decide go first (a folder by the answer for its
    // folder), a word next (its signature turns most records away), those
    // that read the record last.
    const auto costOf = [](const SearchFilter &filter) {
        switch (filter.kind()) {
        case Kind::text:
            return 1;
        case Kind::source:
            return 2;
        default:
            return 0;
        }
    };
    QList<SearchFilter> ordered = filters;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const SearchFilter &a, const SearchFilter &b) { return costOf(a) < costOf(b); });
    std::vector<PreparedFilter> typeFilters;
    std::vector<PreparedFilter> conditions;
    typeFilters.reserve(size_t(filters.size()));
    conditions.reserve(size_t(filters.size()));
    for (const SearchFilter &filter : std::as_const(ordered))
        (filter.isTypeFilter() ? typeFilters : conditions).emplace_back(filter, texts, labels, signatures, indexAhead);

    const bool readsNames = anyText;
    const bool readsPaths = std::any_of(filters.cbegin(), filters.cend(),
                                        [](const SearchFilter &filter) { return filter.kind() == Kind::folder; });
    const RecordSignature *signature = signatures ? signatures->signatures().data() : nullptr;
    using Verdict = PreparedFilter::Verdict;
    // The records of [begin, end) that pass, in their order.
    const auto keep = [&](qsizetype begin, qsizetype end) {
        QList<FileItem> kept;
        if (!signature) {
            for (qsizetype i = begin; i < end; ++i) {
                const FileItem &item = items[i];
                if (!typeFilters.empty()
                    && std::none_of(typeFilters.cbegin(), typeFilters.cend(),
                                    [&item](const PreparedFilter &filter) { return filter.matches(item); }))
                    continue;
                if (std::all_of(conditions.cbegin(), conditions.cend(),
                                [&item](const PreparedFilter &filter) { return filter.matches(item); }))
                    kept.append(item);
            }
            return kept;
        }
        // First the keys alone, over the one array: the records they let
        // through, each marked when a filter must still read it. A new
        // block of memory costs a page fault per page written: the list of
        // candidates is taken at its largest at once (only the pages written
        // count) and is read again in place by the walk below.
        constexpr std::uint32_t readType = 1u << 31;
        constexpr std::uint32_t readConditions = 1u << 30; // positions stay below
        std::vector<std::uint32_t> candidates;
        candidates.reserve(size_t(end - begin));
        bool anyRead = false;
        for (qsizetype i = begin; i < end; ++i) {
            const size_t position = size_t(i);
            const RecordSignature &keys = signature[position];
            // A type filter that holds by its keys suffices; one that needs
            // the record is read only when none holds.
            std::uint32_t reads = 0;
            if (!typeFilters.empty()) {
                bool holds = false;
                for (const PreparedFilter &filter : typeFilters) {
                    const Verdict verdict = filter.decide(keys, position);
                    holds = verdict == Verdict::holds;
                    if (holds)
                        break;
                    if (verdict == Verdict::readRecord)
                        reads = readType;
                }
                if (!holds && reads == 0)
                    continue;
            }
            bool fails = false;
            for (const PreparedFilter &filter : conditions) {
                const Verdict verdict = filter.decide(keys, position);
                fails = verdict == Verdict::fails;
                if (fails)
                    break;
                if (verdict == Verdict::readRecord)
                    reads |= readConditions;
            }
            if (!fails) {
                candidates.push_back(std::uint32_t(position) | reads);
                anyRead = anyRead || reads != 0;
            }
        }
        // Then the records that a filter must read: each lies elsewhere on
        // the heap, so asking for some ahead keeps the walk from waiting on
        // each in turn. Those that pass are written over the candidates.
        constexpr size_t ahead = 8;
        constexpr std::uint32_t positionBits = readConditions - 1;
        size_t passed = candidates.size();
        if (anyRead) {
            std::vector<size_t> toRead; // the candidates to read, by index
            for (size_t k = 0; k < candidates.size(); ++k) {
                if (candidates[k] & ~positionBits)
                    toRead.push_back(k);
            }
            passed = 0;
            for (size_t r = 0, k = 0; k < candidates.size(); ++k) {
                const std::uint32_t candidate = candidates[k];
                const size_t position = candidate & positionBits;
                if ((candidate & ~positionBits) == 0) {
                    candidates[passed++] = std::uint32_t(position);
                    continue;
                }
                if (r + 2 * ahead < toRead.size())
                    prefetchRecord(items[candidates[toRead[r + 2 * ahead]] & positionBits]);
                if (r + ahead < toRead.size())
                    prefetchStrings(items[candidates[toRead[r + ahead]] & positionBits], readsNames, readsPaths);
                ++r;
                const RecordSignature &keys = signature[position];
                const FileItem &item = items[qsizetype(position)];
                if ((candidate & readType)
                    && std::none_of(typeFilters.cbegin(), typeFilters.cend(), [&](const PreparedFilter &filter) {
                           return filter.decide(keys, position) == Verdict::readRecord && filter.matches(item);
                       }))
                    continue;
                if ((candidate & readConditions)
                    && !std::all_of(conditions.cbegin(), conditions.cend(), [&](const PreparedFilter &filter) {
                           return filter.decide(keys, position) != Verdict::readRecord
                                  || filter.matches(item, keys, position);
                       }))
                    continue;
                candidates[passed++] = std::uint32_t(position);
            }
        }
        // The list is made at its size: a list shown for long keeps no spare
        // room, and growing it would copy every record kept so far. Keeping
        // a record writes to it: it is asked for some ahead, to be written.
        constexpr size_t keptAhead = 16;
        kept.reserve(qsizetype(passed));
        for (size_t k = 0; k < passed; ++k) {
            if (k + keptAhead < passed)
                prefetchForKeeping(items[candidates[k + keptAhead]]);
            kept.append(items[candidates[k]]);
        }
        return kept;
    };

    // A whole library is walked in slices on the thread pool, joined in
    // order: the prepared filters are only read from here on. A caller on a
    // pool thread takes part in the work, so nothing waits on a full pool.
    constexpr qsizetype sliceSize = 16384;
    const int threads = backgroundPool().maxThreadCount();
    if (threads < 2 || items.size() < 4 * sliceSize)
        return keep(0, items.size());
    // Two slices a thread, so that a slow one is made up for by the others.
    const size_t slices = std::min(size_t(threads) * 2, size_t(items.size() / sliceSize));
    const size_t size = sliceCount(size_t(items.size()), slices);
    std::vector<QList<FileItem>> parts(sliceCount(size_t(items.size()), size));
    forEachSlice(size_t(items.size()), size, [&](size_t slice, size_t begin, size_t end) {
        parts[slice] = keep(qsizetype(begin), qsizetype(end));
    });
    QList<FileItem> kept;
    qsizetype total = 0;
    for (const QList<FileItem> &part : parts)
        total += part.size();
    kept.reserve(total);
    for (const QList<FileItem> &part : parts)
        kept.append(part);
    return kept;
}

bool operator==(const SearchFilter &a, const SearchFilter &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case SearchFilter::Kind::category:
        return a.m_category == b.m_category;
    case SearchFilter::Kind::extensions:
        return a.m_extensions == b.m_extensions && a.m_label == b.m_label;
    case SearchFilter::Kind::screenshot:
        return true;
    case SearchFilter::Kind::dateRange:
        return a.m_from == b.m_from && a.m_to == b.m_to && a.m_label == b.m_label;
    case SearchFilter::Kind::minSize:
    case SearchFilter::Kind::maxSize:
        return a.m_bytes == b.m_bytes;
    case SearchFilter::Kind::source:
    case SearchFilter::Kind::folder:
    case SearchFilter::Kind::text:
        return a.m_word == b.m_word;
    }
    return false;
}

size_t qHash(const SearchFilter &filter, size_t seed)
{
    // Equal filters hash alike: only what equality compares goes in, and the
    // extension set is hashed independently of its order.
    size_t hash = qHashMulti(seed, int(filter.kind()));
    switch (filter.kind()) {
    case SearchFilter::Kind::category:
        return qHashMulti(hash, int(filter.category()));
    case SearchFilter::Kind::extensions:
        return qHashMulti(hash, qHashRangeCommutative(filter.extensions().cbegin(), filter.extensions().cend()),
                          filter.label());
    case SearchFilter::Kind::screenshot:
        return hash;
    case SearchFilter::Kind::dateRange:
        return qHashMulti(hash, filter.from() ? filter.from()->toMSecsSinceEpoch() : -1,
                          filter.to() ? filter.to()->toMSecsSinceEpoch() : -1, filter.label());
    case SearchFilter::Kind::minSize:
    case SearchFilter::Kind::maxSize:
        return qHashMulti(hash, filter.byteCount());
    case SearchFilter::Kind::source:
    case SearchFilter::Kind::folder:
    case SearchFilter::Kind::text:
        return qHashMulti(hash, filter.word());
    }
    return hash;
}
