/*
 * Turns the rule list into its compact JSON text and back, and keeps the elements that do not
 * decode so that they are not lost. Decoding and the two functions for set-aside rules read a
 * stored value through storedArray, so they agree on what counts as an array. What decodeSortRules
 * leaves in `unreadable` has the form mergeUnreadable takes as `more`.
 */
#include "Vantrello/fileops/SortRuleList.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The array a stored value holds: its text parsed, or the value itself.
std::optional<QJsonArray> storedArray(const QJsonValue &value)
{
    if (value.isArray())
        return value.toArray();
    if (!value.isString())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

DecodedRules decodeSortRules(const std::optional<QJsonValue> &stored)
{
    DecodedRules decoded;
    if (!stored)
        return decoded;
    const std::optional<QJsonArray> array = storedArray(*stored);
    if (!array) {
        // A value that is no array is kept whole as one element: the text "{" gives no rules and
        // one unreadable entry.
        decoded.unreadable.append(*stored);
        return decoded;
    }
    for (const QJsonValue &element : *array) {
        const std::optional<SortRule> rule = element.isObject() ? SortRule::fromJson(element.toObject())
                                                                : std::nullopt;
        if (rule)
            decoded.rules.append(*rule);
        else
            decoded.unreadable.append(element);
    }
    return decoded;
}

QString encodeSortRules(const QList<SortRule> &rules)
{
    QJsonArray array;
    for (const SortRule &rule : rules)
        array.append(rule.toJson());
    return compact(array);
}

QString mergeUnreadable(const std::optional<QJsonValue> &kept, const QJsonArray &more)
{
    QJsonArray merged;
    if (kept) {
        const std::optional<QJsonArray> array = storedArray(*kept);
        if (array)
            merged = *array;
        else
            merged.append(*kept);
    }
    for (const QJsonValue &element : more) {
        // Compared by JSON value, so merging the same elements again adds nothing: [a] with [a, b]
        // gives [a, b], and a repeat within `more` goes in once.
        if (!merged.contains(element))
            merged.append(element);
    }
    return compact(merged);
}

int unreadableCount(const std::optional<QJsonValue> &kept)
{
    if (!kept)
        return 0;
    const std::optional<QJsonArray> array = storedArray(*kept);
    return array ? int(array->size()) : 1;
}
