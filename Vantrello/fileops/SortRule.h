#pragma once

#include "Vantrello/library/FileItem.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// One rule of the download sorter: which new downloads go into which folder.
// A plain value; equality takes all eight fields. Pure, any thread.
struct SortRule
{
    QUuid id;
    QString name;
    bool enabled = true;
    QString kind;         // a FileCategory name, or anything else for no kind condition
    QString extensions;   // as typed, e.g. "pdf, docx"
    QString source;       // a word the download source must contain
    QString nameContains; // a word the file name must contain
    QString destination;  // a folder path; a leading "~" stands for the home folder

    friend bool operator==(const SortRule &, const SortRule &) = default;

    // The extensions lower-cased, split at "," and " ", "." trimmed from
    // both ends of each piece, empty pieces dropped.
    QSet<QString> extensionSet() const;
    bool hasConditions() const;
    // Whether the file meets every condition the rule sets; a rule without
    // conditions matches nothing. `enabled` is not looked at.
    bool matches(const FileItem &item) const;
    // The conditions in one line, e.g. "Any file · .csv .xls · from gmail".
    QString summary() const;

    QJsonObject toJson() const;
    // Absent unless all eight keys are there with values of the right type.
    static std::optional<SortRule> fromJson(const QJsonObject &object);

    // The eight built-in rules, each with an id made once per run.
    static const QList<SortRule> &templates();
};

// A rule prepared for testing many files: the lowered texts and the
// extension set are worked out once.
class SortRuleMatcher
{
public:
    explicit SortRuleMatcher(const SortRule &rule);

    bool hasConditions() const { return m_hasConditions; }
    // `lowerName` is the item's name lower-cased (given, so that it is
    // lowered once per file and not once per rule).
    bool matches(const FileItem &item, const QString &lowerName) const;

private:
    std::optional<FileCategory> m_kind;
    QSet<QString> m_extensions;
    QString m_source;
    QString m_name;
    bool m_hasConditions = false;
};
