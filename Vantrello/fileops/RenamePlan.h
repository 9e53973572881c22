#pragma once

#include "Vantrello/fileops/RenameNames.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/library/FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What a batch rename would do: one row per file, oldest first, with its new
// name and whether it takes part; the options that made the names; the names
// suggested from the files' contents so far; and which rows would be renamed
// now. The rename sheet shows it and passes the user's input to it. Plain
// value; one thread.
class RenamePlan
{
public:
    // The ways of making the new names, in the order the sheet offers them.
    enum class Mode { contents, pattern, replace };

    // One file of the batch, identified by its item's path.
    struct Row
    {
        FileItem item;
        QString newName; // without the extension
        bool include = true;
        // Whether the new name is the user's: typed in the row, or made from
        // the options they set. Only such a name is refused on its row; a
        // suggestion, or the empty name of a file still waiting for one, is
        // not.
        bool fromUser = false;
    };

    // Every option that shapes the names.
    struct OptionsKey
    {
        Mode mode = Mode::contents;
        NamePattern pattern;
        QString find;
        QString replace;
        bool matchCase = false;

        friend bool operator==(const OptionsKey &, const OptionsKey &) = default;
    };

    // Rows for `items` sorted by created date, oldest first, each with an
    // empty new name and included; the "From Contents" mode, and the
    // pattern's base name chosen by the first item as given.
    explicit RenamePlan(const QList<FileItem> &items);

    const QList<Row> &rows() const { return m_rows; }
    // The row of a file, in constant time.
    std::optional<int> rowOf(const QString &path) const;

    const OptionsKey &options() const { return m_options; }
    // Takes the options and, when they differ from the current ones, makes
    // every row's name and switch again (computeNames); true when they did.
    bool setOptions(const OptionsKey &options);
    // Every row's new name and switch by the mode, overwriting the user's
    // own edits: in "From Contents" the file's suggestion (empty when none),
    // on when not empty; in "Pattern" the pattern name of the row's position
    // and created date, on; in "Find & Replace" the replaced stem, on when it
    // differs from the stem.
    void computeNames();

    // The name suggested for each file so far, by path; empty when none
    // could be made. Kept for the life of the plan.
    const QHash<QString, QString> &suggestions() const { return m_suggestions; }
    void addSuggestion(const QString &path, const QString &name);
    // Puts the file's stored suggestion into its row while the mode is
    // "From Contents"; gives the row it changed.
    std::optional<int> showSuggestion(const QString &path);
    // Whether the row's name waits for a suggestion: the mode is "From
    // Contents" and its file has none yet.
    bool awaitsSuggestion(int row) const;
    // The files still without a suggestion, in row order.
    QList<FileItem> filesToSuggest() const;

    // The user's edits of a row; false when nothing changed. A name typed is
    // a name meant: a name that is not blank switches its row on.
    bool setRowIncluded(int row, bool include);
    bool setRowName(int row, const QString &name);

    // Why the user's new name of an included row cannot be used (see
    // nameProblem); nothing when it can or the name is not the user's.
    std::optional<QString> problem(int row) const;
    // The rows that would be renamed now (isNameChange), as positions.
    QList<int> changes() const;
    // The changes as the renamer takes them, in row order.
    Renamer::Renames renames() const;
    // The pattern name of the first row (of now when there is none).
    QString exampleName() const;

private:
    QList<Row> m_rows;
    QHash<QString, int> m_positions; // path -> row
    OptionsKey m_options;
    QHash<QString, QString> m_suggestions;
};
