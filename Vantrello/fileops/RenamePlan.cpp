/*
 * Builds the rows of a batch rename once, sorted by date, and then only rewrites their names and
 * switches. Rows are never added, removed or moved after construction, so the path index and the
 * numbers given by the pattern mode stay valid. Names come from computeNames, showSuggestion or
 * the user's edits, each overwriting the last. changes reads the rows as they stand, and renames
 * turns its positions into the renamer's input.
 */
#include "Vantrello/fileops/RenamePlan.h"

#include "Vantrello/library/CreatedDateOrder.h"

#include <QDateTime>

RenamePlan::RenamePlan(const QList<FileItem> &items)
{
    QList<FileItem> oldestFirst = items;
    sortByCreatedDate(oldestFirst);
    m_rows.reserve(oldestFirst.size());
    m_positions.reserve(oldestFirst.size());
    // The position is the list's size before the append, so the first file gets 0. The names stay
    // empty here, as computeNames is not run.
    for (const FileItem &item : std::as_const(oldestFirst)) {
        m_positions.insert(item.path(), int(m_rows.size()));
        m_rows.append({item, QString(), true});
    }
    m_options.pattern.baseName = initialBaseName(items);
}

std::optional<int> RenamePlan::rowOf(const QString &path) const
{
    const auto found = m_positions.constFind(path);
    if (found == m_positions.cend())
        return std::nullopt;
    return *found;
}

bool RenamePlan::setOptions(const OptionsKey &options)
{
    // Equal options must leave the rows alone, since computeNames would overwrite names and
    // switches the user has edited.
    if (options == m_options)
        return false;
    m_options = options;
    computeNames();
    return true;
}

void RenamePlan::computeNames()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        switch (m_options.mode) {
        case Mode::contents:
            // A file without a suggestion yields an empty string here, which switches its row off
            // until showSuggestion fills it.
            row.newName = m_suggestions.value(row.item.path());
            row.include = !row.newName.isEmpty();
            row.fromUser = false;
            break;
        case Mode::pattern:
            row.newName = patternName(m_options.pattern, i, row.item.created());
            row.include = true;
            row.fromUser = true;
            break;
        case Mode::replace: {
            const QString stem = nameStem(row.item.name());
            row.newName = replacedName(stem, m_options.find, m_options.replace, m_options.matchCase);
            row.include = row.newName != stem;
            row.fromUser = true;
            break;
        }
        }
    }
}

void RenamePlan::addSuggestion(const QString &path, const QString &name)
{
    // Only stores the name: the row changes through showSuggestion or the next computeNames, so a
    // suggestion arriving in another mode is there when the contents mode returns.
    m_suggestions.insert(path, name);
}

std::optional<int> RenamePlan::showSuggestion(const QString &path)
{
    const std::optional<int> position = rowOf(path);
    const auto suggestion = m_suggestions.constFind(path);
    if (m_options.mode != Mode::contents || !position || suggestion == m_suggestions.cend())
        return std::nullopt;
    Row &row = m_rows[*position];
    row.newName = *suggestion;
    row.include = !suggestion->isEmpty();
    row.fromUser = false;
    return position;
}

bool RenamePlan::awaitsSuggestion(int row) const
{
    // Asks for the key, not the text: an empty suggestion is an answer too, and ends the wait.
    return m_options.mode == Mode::contents && !m_suggestions.contains(m_rows.at(row).item.path());
}

QList<FileItem> RenamePlan::filesToSuggest() const
{
    QList<FileItem> files;
    for (const Row &row : m_rows) {
        if (!m_suggestions.contains(row.item.path()))
            files.append(row.item);
    }
    return files;
}

bool RenamePlan::setRowIncluded(int row, bool include)
{
    if (m_rows.at(row).include == include)
        return false;
    m_rows[row].include = include;
    return true;
}

bool RenamePlan::setRowName(int row, const QString &name)
{
    if (m_rows.at(row).newName == name)
        return false;
    Row &edited = m_rows[row];
    edited.newName = name;
    edited.fromUser = true;
    // A blank name leaves the switch as it was, so an included row stays included and problem
    // passes the blank name to nameProblem.
    if (!name.trimmed().isEmpty())
        edited.include = true;
    return true;
}

std::optional<QString> RenamePlan::problem(int row) const
{
    const Row &shown = m_rows.at(row);
    if (!shown.include || !shown.fromUser)
        return std::nullopt;
    return nameProblem(shown.newName);
}

QList<int> RenamePlan::changes() const
{
    QList<int> positions;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (isNameChange(m_rows.at(i).item, m_rows.at(i).newName, m_rows.at(i).include))
            positions.append(i);
    }
    return positions;
}

Renamer::Renames RenamePlan::renames() const
{
    Renamer::Renames renames;
    for (int position : changes())
        renames.append({m_rows.at(position).item, m_rows.at(position).newName});
    return renames;
}

QString RenamePlan::exampleName() const
{
    const QDateTime date = m_rows.isEmpty() ? QDateTime::currentDateTime() : m_rows.first().item.created();
    // Position 0 and the first row's date are what computeNames uses for that row, so both give
    // the same name.
    return patternName(m_options.pattern, 0, date);
}
