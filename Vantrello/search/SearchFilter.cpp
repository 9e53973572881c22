#include "Vantrello/search/SearchFilter.h"

#include "Vantrello/platform/Format.h"
#include "Vantrello/search/FilterWalk.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/SearchMatching.h"

#include <QHashFunctions>

#include <algorithm>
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

namespace {

// Every condition must hold, so their order changes nothing but the cost:
// those that the keys decide go first (a folder by the answer for its
// folder), a word next (its signature turns most records away), those that
// read the record last.
QList<SearchFilter> cheapestFirst(const QList<SearchFilter> &filters)
{
    const auto costOf = [](const SearchFilter &filter) {
        switch (filter.kind()) {
        case SearchFilter::Kind::text:
            return 1;
        case SearchFilter::Kind::source:
            return 2;
        default:
            return 0;
        }
    };
    QList<SearchFilter> ordered = filters;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const SearchFilter &a, const SearchFilter &b) { return costOf(a) < costOf(b); });
    return ordered;
}

bool anyOfKind(const QList<SearchFilter> &filters, SearchFilter::Kind kind)
{
    return std::any_of(filters.cbegin(), filters.cend(),
                       [kind](const SearchFilter &filter) { return filter.kind() == kind; });
}

// Whether the filters are decided on the records' keys: over a whole
// library, kept side by side for the list with its folders, source names,
// extensions and tags and reused from search to search, a record is then
// read only where they cannot decide (a name that a word's signature lets
// through, origins besides the source name, a path that its folder cannot
// stand for). A short list is read directly: making its keys would cost
// more than it saves.
bool decidesOnKeys(qsizetype itemCount, bool anyText)
{
    constexpr qsizetype keyedFrom = 4096;
    // (The walk marks positions in their two highest bits.)
    constexpr qsizetype keyedBelow = qsizetype(1) << 30;
    return (anyText || itemCount >= keyedFrom) && itemCount < keyedBelow;
}

} // namespace

QList<FileItem> SearchFilter::apply(const QList<SearchFilter> &filters, const QList<FileItem> &items,
                                    const IndexedTexts &texts, const QHash<QString, QStringList> &labels)
{
    if (filters.isEmpty())
        return {};
    const bool anyText = anyOfKind(filters, Kind::text);
    const std::shared_ptr<const RecordSignatures> signatures =
        decidesOnKeys(items.size(), anyText) ? RecordSignatures::of(items) : nullptr;
    // Over a whole library a text filter reaches most files with texts:
    // testing every text once up front is cheaper than a look-up per file.
    const bool indexAhead = anyText && items.size() > texts.size() + labels.size();

    std::vector<PreparedFilter> typeFilters;
    std::vector<PreparedFilter> conditions;
    typeFilters.reserve(size_t(filters.size()));
    conditions.reserve(size_t(filters.size()));
    const QList<SearchFilter> ordered = cheapestFirst(filters);
    for (const SearchFilter &filter : ordered)
        (filter.isTypeFilter() ? typeFilters : conditions).emplace_back(filter, texts, labels, signatures, indexAhead);

    // The prepared filters are only read from here on.
    const FilterWalk walk(items, typeFilters, conditions, signatures.get(), anyText, anyOfKind(filters, Kind::folder));
    return walk.keepAll();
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
