/*
 * Keeps a JSON array of strings on disk between runs: storing reads the array, appends to it and
 * writes it back whole, while taking reads it and deletes the file. Both rely on readSummaries()
 * to tell a missing file from an unusable one.
 */
#include "Vantrello/platform/QuitSummaries.h"

#include "Vantrello/platform/DataFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace {

// A few sentences; a file far larger is not ours.
constexpr qint64 kFileLimit = 256 * 1024;

QString summariesPath()
{
    return dataFolderPath() + QStringLiteral("/interrupted-operations.json");
}

// A missing file gives an empty list; nullopt means one that exists but is unusable, which both
// callers hand to keepAside().
std::optional<QStringList> readSummaries(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QStringList();
    if (!file.open(QIODevice::ReadOnly) || file.size() > kFileLimit)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kFileLimit));
    if (!document.isArray())
        return std::nullopt;
    QStringList summaries;
    for (const QJsonValue &value : document.array()) {
        // One element of another type rejects the whole array: ["a", 1] gives nullopt, not a list
        // holding "a".
        if (!value.isString())
            return std::nullopt;
        summaries.append(value.toString());
    }
    return summaries;
}

} // namespace

bool storeQuitSummaries(const QStringList &summaries)
{
    // With nothing to add, the file is neither read nor rewritten.
    if (summaries.isEmpty())
        return true;
    const QString path = summariesPath();
    std::optional<QStringList> all = readSummaries(path);
    if (!all) {
        keepAside(path);
        all = QStringList();
    }
    all->append(summaries);
    return writeFileAtomically(path, QJsonDocument(QJsonArray::fromStringList(*all)).toJson(QJsonDocument::Compact));
}

QStringList takeQuitSummaries()
{
    const QString path = summariesPath();
    const std::optional<QStringList> summaries = readSummaries(path);
    if (!summaries) {
        keepAside(path);
        return {};
    }
    QFile::remove(path);
    return *summaries;
}
