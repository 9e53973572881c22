#pragma once

#include "Vantrello/fileops/SortRule.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <optional>

// The stored form of the rule list ("sortRules"): a JSON array of rule
// objects, kept in the settings as its compact text. Pure, any thread.

struct DecodedRules
{
    QList<SortRule> rules;  // the elements that decode, in stored order
    QJsonArray unreadable;  // the elements that do not, as they were; the
                            // whole stored value when it is no array at all
};

// Decodes rule by rule: one malformed rule costs only itself. An absent
// value is an empty list.
DecodedRules decodeSortRules(const std::optional<QJsonValue> &stored);

QString encodeSortRules(const QList<SortRule> &rules);

// `kept` (the stored text of rules set aside earlier, possibly absent or
// itself unreadable) with the elements of `more` that it does not hold yet,
// as one compact JSON array text.
QString mergeUnreadable(const std::optional<QJsonValue> &kept, const QJsonArray &more);

// The number of rules set aside in the stored text of `kept`.
int unreadableCount(const std::optional<QJsonValue> &kept);
