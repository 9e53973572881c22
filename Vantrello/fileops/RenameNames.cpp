/*
 * Builds and checks new names for a batch rename and words its texts. patternName and replacedName
 * each produce a name without an extension, nameProblem judges one, and isNameChange combines that
 * verdict with a comparison against the current stem. Nothing is stored between calls.
 */
#include "Vantrello/fileops/RenameNames.h"

#include "Vantrello/platform/Counting.h"

#include <QStringList>

namespace {

// Line breaks are not blank here, though QString::trimmed() would strip them.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString nameStem(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "a.tar" and ".profile" stays whole. "a." gives "a", whereas splitFileName
    // keeps that name whole.
    return dot > 0 ? name.left(dot) : name;
}

QString patternName(const NamePattern &pattern, int index, const QDateTime &date)
{
    QStringList parts;
    const QString base = pattern.baseName.trimmed();
    if (!base.isEmpty())
        parts.append(base);
    if (pattern.addDate)
        parts.append(date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    // Widened to 64 bits so the sum cannot overflow an int. `digits` is a minimum: with 2, number
    // 7 gives "07" and 100 stays "100".
    parts.append(QStringLiteral("%1").arg(qint64(pattern.startAt) + index, pattern.digits, 10, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

QString replacedName(const QString &stem, const QString &find, const QString &replace, bool matchCase)
{
    // QString::replace with an empty search text would insert `replace` around every character.
    if (find.isEmpty())
        return stem;
    QString result = stem;
    return result.replace(find, replace, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

std::optional<QString> nameProblem(const QString &newName)
{
    if (newName.contains(QChar(0)))
        return QStringLiteral("A name can't contain a null character.");
    if (newName.contains(QLatin1Char('/')))
        return QStringLiteral("A name can't contain \u201C/\u201D.");
    // Blanks are trimmed for the checks only, so " .. " is refused, while the caller's name keeps
    // its blanks.
    qsizetype start = 0;
    qsizetype end = newName.size();
    while (start < end && isBlank(newName.at(start)))
        ++start;
    while (end > start && isBlank(newName.at(end - 1)))
        --end;
    const QStringView trimmed = QStringView(newName).mid(start, end - start);
    if (trimmed.isEmpty())
        return QStringLiteral("A name can't be empty.");
    if (trimmed == u"." || trimmed == u"..")
        return QStringLiteral("\u201C.\u201D and \u201C..\u201D can't be used as names.");
    return std::nullopt;
}

bool isNameChange(const FileItem &item, const QString &newName, bool include)
{
    return include && !nameProblem(newName) && newName != nameStem(item.name());
}

QString initialBaseName(const QList<FileItem> &items)
{
    if (items.isEmpty())
        return QStringLiteral("Photo");
    const FileItem &first = items.first();
    // Only the first item decides, whatever kinds follow it.
    if (first.category() == FileCategory::images)
        return first.isScreenshot() ? QStringLiteral("Screenshot") : QStringLiteral("Photo");
    return QStringLiteral("File");
}

QString renameTitle(int count)
{
    if (takesSingular(count))
        return QStringLiteral("Rename File");
    return QStringLiteral("Rename ") + formatCountOf(count, QStringLiteral("File"), CountGrouping::plain);
}

QString renameResultText(int renamed, int failed)
{
    QString text = QStringLiteral("Renamed ") + formatCountOf(renamed, QStringLiteral("file"), CountGrouping::plain);
    // With 3 renamed and 1 failed: "Renamed 3 files · 1 couldn't be renamed".
    if (failed >= 1)
        text += QStringLiteral(" · ") + QString::number(failed) + QStringLiteral(" couldn't be renamed");
    return text;
}
