#pragma once

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/IndexedText.h"
#include "Vantrello/search/SearchCalendar.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One understood part of a search query: a kind of file, a set of extensions,
// a date range, a size bound, a download source, a standard folder, or a word
// or phrase to look for. An immutable value, safe to copy and read from any
// thread.
//
// Equality and hash: the kind and its payload (the extension set as a set,
// absent dates equal only to absent dates, strings exactly, labels included).
// Where filters are listed one by one, their identity is their label().
class SearchFilter
{
public:
    enum class Kind : quint8 { category, extensions, screenshot, dateRange, minSize, maxSize, source, folder, text };

    static SearchFilter categoryFilter(FileCategory category);
    static SearchFilter extensionsFilter(const QSet<QString> &extensions, const QString &label);
    static SearchFilter screenshotFilter();
    // From `from` inclusive to `to` exclusive; an absent end is open.
    static SearchFilter dateRangeFilter(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to,
                                        const QString &label);
    static SearchFilter minSizeFilter(qint64 bytes);
    static SearchFilter maxSizeFilter(qint64 bytes);
    static SearchFilter sourceFilter(const QString &source);
    static SearchFilter folderFilter(const QString &folder);
    static SearchFilter textFilter(const QString &text);

    Kind kind() const { return m_kind; }
    // Payloads; each is meaningful only for the kinds named.
    FileCategory category() const { return m_category; }            // category
    const QSet<QString> &extensions() const { return m_extensions; } // extensions
    const std::optional<QDateTime> &from() const { return m_from; }  // dateRange
    const std::optional<QDateTime> &to() const { return m_to; }      // dateRange
    qint64 byteCount() const { return m_bytes; }                     // minSize, maxSize
    const QString &word() const { return m_word; }                   // source, folder, text

    // Category, extensions and screenshot filters are alternatives of one
    // another; every other filter is a condition that must hold.
    bool isTypeFilter() const;

    // The chip's text and the filter's identity: "Images", "PDF", "Past 7 days",
    // "Over 5 MB", "From gmail", "In Downloads", "“invoice”".
    QString label() const;
    // The name of the system symbol shown on the chip ("calendar", "doc", …).
    QString symbol() const;

    // The filters understood in `query`, in the order of the parser's rules
    // and then of the remaining words; empty when nothing was understood.
    // Relative dates are reckoned from `now` in `calendar` (by default the
    // system time zone and the locale's first weekday). Never fails, has no
    // side effects; thread-safe.
    static QList<SearchFilter> parse(const QString &query, const QDateTime &now);
    static QList<SearchFilter> parse(const QString &query, const QDateTime &now, const SearchCalendar &calendar);

    // Whether `item` satisfies this filter. `texts` maps a file path to the
    // text read from it, `labels` to the labels recognised in its image.
    // Pure; thread-safe.
    bool matches(const FileItem &item, const IndexedTexts &texts,
                 const QHash<QString, QStringList> &labels) const;

    // The items that pass: at least one type filter when there are any, and
    // every condition; in their input order. No filters find nothing. Pure
    // and thread-safe (a process-wide cache of folded texts, guarded by a
    // lock, only saves work); linear in the items.
    static QList<FileItem> apply(const QList<SearchFilter> &filters, const QList<FileItem> &items,
                                 const IndexedTexts &texts, const QHash<QString, QStringList> &labels);

    // The parser's fixed tables, built once on first use (thread-safe).
    static const QHash<QString, SearchFilter> &keywordKinds();
    static const QSet<QString> &knownExtensions();
    static const QSet<QString> &stopWords();
    static const QStringList &monthNames();

    friend bool operator==(const SearchFilter &a, const SearchFilter &b);
    friend bool operator!=(const SearchFilter &a, const SearchFilter &b) { return !(a == b); }

private:
    explicit SearchFilter(Kind kind) : m_kind(kind) {}
    // A source, folder or text filter.
    static SearchFilter wordFilter(Kind kind, const QString &word);

    Kind m_kind;
    FileCategory m_category = FileCategory::other;
    qint64 m_bytes = 0;
    QSet<QString> m_extensions;
    std::optional<QDateTime> m_from;
    std::optional<QDateTime> m_to;
    QString m_word; // the source, folder or text word
    QString m_label; // the label payload of extensions and dateRange
};

size_t qHash(const SearchFilter &filter, size_t seed = 0);
