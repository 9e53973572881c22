/*
 * Holds the text form of a sort rule, its JSON form, and the test of a file against it. The fields
 * stay as typed; SortRuleMatcher parses and lower-cases them once so that many files can be tested
 * cheaply. All conditions set must hold, and a rule without conditions matches nothing.
 */
#include "Vantrello/fileops/SortRule.h"

#include <QJsonValue>

#include <algorithm>

namespace {

// toJson and fromJson share these keys. Since fromJson refuses an object lacking one of them,
// renaming a key makes rules stored earlier unreadable.
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kEnabled = QStringLiteral("enabled");
const QString kKind = QStringLiteral("kind");
const QString kExtensions = QStringLiteral("extensions");
const QString kSource = QStringLiteral("source");
const QString kNameContains = QStringLiteral("nameContains");
const QString kDestination = QStringLiteral("destination");

QString kindLabel(const std::optional<FileCategory> &kind)
{
    if (!kind)
        return QStringLiteral("Any file");
    switch (*kind) {
    case FileCategory::images: return QStringLiteral("Images");
    case FileCategory::videos: return QStringLiteral("Videos");
    case FileCategory::music: return QStringLiteral("Music");
    case FileCategory::documents: return QStringLiteral("Documents");
    case FileCategory::archives: return QStringLiteral("Archives");
    case FileCategory::apps: return QStringLiteral("Apps");
    case FileCategory::code: return QStringLiteral("Code");
    case FileCategory::other: return QStringLiteral("Other");
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return QStringLiteral("Any file");
}

SortRule makeTemplate(const char *name, const char *kind, const char *extensions, const char *source,
                      const char *nameContains, const char *destination)
{
    SortRule rule;
    rule.id = QUuid::createUuid();
    rule.name = QString::fromUtf8(name);
    rule.enabled = true;
    rule.kind = QString::fromUtf8(kind);
    rule.extensions = QString::fromUtf8(extensions);
    rule.source = QString::fromUtf8(source);
    rule.nameContains = QString::fromUtf8(nameContains);
    rule.destination = QString::fromUtf8(destination);
    return rule;
}

} // namespace

// Splits at commas and spaces, lower-cases, and strips dots at both ends while keeping inner ones,
// so ".tar.gz" gives "tar.gz". For "dmg, pkg" the comma at 3 closes "dmg", the space at 4 closes
// an empty piece that is skipped, and the end at 8 closes "pkg".
QSet<QString> SortRule::extensionSet() const
{
    QSet<QString> set;
    const QString lower = extensions.toLower();
    qsizetype start = 0;
    // Runs one past the last character so that the end of the text closes the last piece; the size
    // check comes first to keep lower[i] in range.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && lower[i] != QLatin1Char(',') && lower[i] != QLatin1Char(' '))
            continue;
        qsizetype from = start;
        qsizetype to = i;
        while (from < to && lower[from] == QLatin1Char('.'))
            ++from;
        while (to > from && lower[to - 1] == QLatin1Char('.'))
            --to;
        if (to > from)
            set.insert(lower.mid(from, to - from));
        start = i + 1;
    }
    return set;
}

bool SortRule::hasConditions() const
{
    // Extensions are judged after parsing, so a text of only commas, spaces and dots is no
    // condition. A kind that fileCategoryFromString does not know is none either.
    return fileCategoryFromString(kind) || !source.isEmpty() || !nameContains.isEmpty()
        || !extensionSet().isEmpty();
}

bool SortRule::matches(const FileItem &item) const
{
    // Builds a matcher for this one test, parsing the extensions each time; for many files, keep
    // one SortRuleMatcher instead.
    return SortRuleMatcher(*this).matches(item, item.name().toLower());
}

QString SortRule::summary() const
{
    QStringList parts{kindLabel(fileCategoryFromString(kind))};
    // A QSet has no fixed order, so the list is sorted below to give the same summary every time.
    // Images with "png, jpg" from gmail reads "Images · .jpg .png · from gmail".
    QStringList exts = extensionSet().values();
    if (!exts.isEmpty()) {
        // Code-point order: QString's operator< compares UTF-16 units, which
        // differs from code points only past U+FFFF against U+E000..U+FFFF.
        std::sort(exts.begin(), exts.end(), [](const QString &a, const QString &b) {
            return a.toUcs4() < b.toUcs4();
        });
        for (QString &ext : exts)
            ext.prepend(QLatin1Char('.'));
        parts.append(exts.join(QLatin1Char(' ')));
    }
    if (!source.isEmpty())
        parts.append(QStringLiteral("from ") + source);
    if (!nameContains.isEmpty())
        parts.append(QStringLiteral("named \u201C") + nameContains + QStringLiteral("\u201D"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QJsonObject SortRule::toJson() const
{
    QJsonObject object;
    object.insert(kId, id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(kName, name);
    object.insert(kEnabled, enabled);
    object.insert(kKind, kind);
    object.insert(kExtensions, extensions);
    object.insert(kSource, source);
    object.insert(kNameContains, nameContains);
    object.insert(kDestination, destination);
    return object;
}

std::optional<SortRule> SortRule::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(kId);
    const QJsonValue enabled = object.value(kEnabled);
    // A missing key yields an undefined value, which fails these type checks just as a wrong type
    // does.
    if (!id.isString() || !enabled.isBool())
        return std::nullopt;
    SortRule rule;
    // Only the plain hyphenated form, as it is written.
    const QString idText = id.toString();
    rule.id = QUuid::fromString(idText);
    // QUuid also parses the form in braces, which is 38 characters long; the length check refuses
    // it. A null id covers text that does not parse.
    if (idText.size() != 36 || rule.id.isNull())
        return std::nullopt;
    rule.enabled = enabled.toBool();
    // Pairs each key with the field it fills; the pointers lead into the local rule, so the table
    // must not outlive it.
    const std::pair<const QString &, QString *> texts[] = {
        {kName, &rule.name},     {kKind, &rule.kind},
        {kExtensions, &rule.extensions}, {kSource, &rule.source},
        {kNameContains, &rule.nameContains}, {kDestination, &rule.destination},
    };
    // Every text must be present as a string, though it may be empty. The kind is not checked
    // here: an unknown one loads and then sets no condition.
    for (const auto &[key, field] : texts) {
        const QJsonValue value = object.value(key);
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    return rule;
}

const QList<SortRule> &SortRule::templates()
{
    // Built on the first call and kept, so the ids stay the same within a run but differ between
    // runs. A copy carries its template's id, and SortPlanner counts matches by id, so two copies
    // with one id would share a count.
    static const QList<SortRule> list = {
        makeTemplate("Installers", "", "dmg, pkg, deb, rpm, AppImage, flatpakref", "", "", "~/Downloads/Installers"),
        makeTemplate("Gmail attachments", "", "", "gmail", "", "~/Documents/Mail Attachments"),
        makeTemplate("PDFs", "", "pdf", "", "", "~/Documents/PDFs"),
        makeTemplate("Screenshots & images", "images", "", "", "", "~/Pictures/From Downloads"),
        makeTemplate("Videos", "videos", "", "", "", "~/Movies/From Downloads"),
        makeTemplate("Music", "music", "", "", "", "~/Music/From Downloads"),
        makeTemplate("Spreadsheets", "", "xlsx, xls, csv, numbers", "", "", "~/Documents/Spreadsheets"),
        makeTemplate("Invoices", "", "", "", "invoice", "~/Documents/Bills"),
    };
    return list;
}

SortRuleMatcher::SortRuleMatcher(const SortRule &rule)
    : m_kind(fileCategoryFromString(rule.kind))
    , m_extensions(rule.extensionSet())
    , m_source(rule.source.toLower())
    , m_name(rule.nameContains.toLower())
{
    // Kept as a flag because with every condition empty the tests in matches would all pass, and
    // the rule would take every file.
    m_hasConditions = m_kind || !m_extensions.isEmpty() || !rule.source.isEmpty() || !rule.nameContains.isEmpty();
}

// `lowerName` must already be lower-cased, as m_name is; the caller does it so that one lowered
// name can serve several matchers.
bool SortRuleMatcher::matches(const FileItem &item, const QString &lowerName) const
{
    if (!m_hasConditions)
        return false;
    if (m_kind && item.category() != *m_kind)
        return false;
    // The set holds lower-case entries without outer dots, and item.ext() is looked up as it
    // stands.
    if (!m_extensions.isEmpty() && !m_extensions.contains(item.ext()))
        return false;
    if (!m_source.isEmpty()) {
        // The source may appear in the source's name or in any whereFrom entry, as part of the
        // text and in any letter case; the loop ends at the first hit.
        const std::optional<QString> sourceName = item.sourceName();
        bool found = sourceName && sourceName->toLower().contains(m_source);
        for (qsizetype i = 0; !found && i < item.whereFrom().size(); ++i)
            found = item.whereFrom()[i].toLower().contains(m_source);
        if (!found)
            return false;
    }
    return m_name.isEmpty() || lowerName.contains(m_name);
}
