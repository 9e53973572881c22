// Feeds arbitrary queries to the query parser and the matcher: every input is
// read as a query (UTF-8, and for odd lengths also as raw UTF-16, which
// reaches lone surrogates), parsed in one of several calendars at a moment
// derived from the input, and the filters are applied to a small library in
// which one file carries the input itself as name, folder, tag, source, text
// and label. Besides crashes it checks two invariants: a filter equals itself
// with a stable hash, and apply() keeps exactly the files that matches()
// accepts under the type-and-conditions rule; and the parser's rules find
// what their plain (quadratic) reading finds.

#include "Vantrello/search/SearchFilter.h"
#include "support/PlainQueryRules.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QDateTime utc(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 30), QTimeZone::utc());
}

FileItem record(const QString &path, const QString &name, FileCategory category, qint64 size,
                const QDateTime &modified, const QStringList &tags = {}, const QStringList &whereFrom = {},
                const std::optional<QString> &sourceName = {}, bool isScreenshot = false)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // Records intern their extension for the whole run: only a few distinct
    // ones here, or every input would add one for good.
    const QString ext = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    fields.ext = QStringList{"pdf", "png", "txt", "mp3", ""}.contains(ext) ? ext : QStringLiteral("bin");
    fields.category = category;
    fields.size = size;
    fields.created = modified;
    fields.modified = modified;
    fields.added = modified.addDays(3);
    fields.tags = tags;
    fields.whereFrom = whereFrom;
    fields.sourceName = sourceName;
    fields.isScreenshot = isScreenshot;
    return FileItem(fields);
}

const QList<FileItem> &library()
{
    static const QList<FileItem> items{
        record("/home/u/Downloads/Invoice-2024.pdf", "Invoice-2024.pdf", FileCategory::documents, 5'000'000,
               utc(2024, 3, 1), {"Finance"}, {"https://mail.google.com/x"}, QString("Gmail")),
        record("/home/u/Pictures/Screenshot 1.png", "Screenshot 1.png", FileCategory::images, 900'000,
               utc(2025, 5, 9), {}, {}, {}, true),
        record("/home/u/Desktop/Caf\u00E9/m\u0301enu.txt", "m\u0301enu.txt", FileCategory::documents, 0,
               utc(1999, 12, 31)),
        record("/home/u/Music/song.mp3", "song.mp3", FileCategory::music, 100'000'000, utc(2023, 1, 1)),
        record("/", "", FileCategory::other, -1, QDateTime()),
    };
    return items;
}

const SearchCalendar &calendar(size_t choice)
{
    static const SearchCalendar calendars[] = {
        SearchCalendar(QTimeZone::utc(), Qt::Monday),
        SearchCalendar(QTimeZone("Europe/Berlin"), Qt::Monday),
        SearchCalendar(QTimeZone("America/Sao_Paulo"), Qt::Sunday),
        SearchCalendar(QTimeZone("Australia/Lord_Howe"), Qt::Saturday),
        SearchCalendar(QTimeZone("Pacific/Kiritimati"), Qt::Friday),
    };
    return calendars[choice % std::size(calendars)];
}

bool passes(const QList<SearchFilter> &filters, const FileItem &item, const IndexedTexts &texts,
            const QHash<QString, QStringList> &labels)
{
    bool anyType = false;
    bool typeMatched = false;
    for (const SearchFilter &filter : filters) {
        if (filter.isTypeFilter()) {
            anyType = true;
            typeMatched = typeMatched || filter.matches(item, texts, labels);
        } else if (!filter.matches(item, texts, labels)) {
            return false;
        }
    }
    return !anyType || typeMatched;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void run(const QString &query, const QDateTime &now, const SearchCalendar &calendar)
{
    // The parser's rules agree with their plain reading.
    const QueryRules::Matches fast = QueryRules::match(query);
    const QueryRules::Matches plain = plainQueryMatch(query);
    check(fast.rest == plain.rest);
    for (size_t rule = 0; rule < fast.groups.size(); ++rule)
        check(fast.groups[rule] == plain.groups[rule]);

    QList<SearchFilter> filters = SearchFilter::parse(query, now, calendar);
    for (const SearchFilter &filter : filters) {
        check(filter == filter && qHash(filter) == qHash(SearchFilter(filter)));
        check(!filter.label().isNull() || filter.kind() == SearchFilter::Kind::extensions);
        check(!filter.symbol().isEmpty());
    }

    QList<FileItem> items = library();
    const QString path = "/home/u/" + query + "/" + query;
    items.append(record(path, query, FileCategory::code, qint64(query.size()) * 1000, now, {query}, {query}, query));
    IndexedTexts texts{{path, query}, {library()[0].path(), QString::fromUtf8("TOTAL \u00C9T\u00C9 Stra\u00DFe")}};
    QHash<QString, QStringList> labels{{path, {query, "cat food"}}, {library()[1].path(), {"tabby cat"}}};

    filters.append(SearchFilter::textFilter(query.toLower()));
    filters.append(SearchFilter::sourceFilter(query));
    for (const QList<SearchFilter> &set :
         {filters, QList<SearchFilter>{SearchFilter::textFilter(query.toLower())},
          QList<SearchFilter>{SearchFilter::folderFilter(query.toLower())}}) {
        // Short and long lists take the two ways of reading texts and labels.
        for (const QList<FileItem> &list : {items, items + library() + library() + library()}) {
            const QList<FileItem> kept = SearchFilter::apply(set, list, texts, labels);
            qsizetype next = 0;
            for (const FileItem &item : list) {
                if (!set.isEmpty() && passes(set, item, texts, labels)) {
                    check(next < kept.size() && kept[next].path() == item.path());
                    ++next;
                }
            }
            check(next == kept.size());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint64_t mix = size;
    for (size_t i = 0; i < size; ++i)
        mix = mix * 1099511628211ULL + data[i];
    // Moments within about 3,000 years of 1970, and now and then none at all.
    const qint64 span = 100'000'000'000'000LL;
    const QDateTime now = mix % 61 == 0
                              ? QDateTime()
                              : QDateTime::fromMSecsSinceEpoch(qint64(mix % uint64_t(2 * span)) - span, QTimeZone::utc());
    const SearchCalendar &zone = calendar(mix >> 32);

    run(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), now, zone);
    if (size % 2 == 1) {
        QString units(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(units.data(), data, size / 2 * 2); // the input need not be aligned for 16-bit units
        run(units, now, zone);
    }
    return 0;
}
