/*
 * Builds the explanation of why a folder could not be fully read, choosing the text by `kind`;
 * `count` matters only for cloud-only files.
 */
#include "Vantrello/library/FolderProblem.h"

#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"

QString FolderProblem::message() const
{
    switch (kind) {
    case Kind::cloudOnly: {
        const bool one = takesSingular(count);
        // The single `one` flag keeps verbs and pronouns in agreement: "is", "hasn't", "it" or
        // "are", "haven't", "them". %4 occurs twice and one argument fills both.
        return QStringLiteral("%1 here %2 kept only online and %3n't been downloaded to this computer, so Vantrello "
                              "skips %4. Download %4 with the program that syncs this folder, then rescan.")
            .arg(formatCountOf(count, QStringLiteral("file")), one ? QStringLiteral("is") : QStringLiteral("are"),
                 one ? QStringLiteral("has") : QStringLiteral("have"), one ? QStringLiteral("it") : QStringLiteral("them"));
    }
    case Kind::noPermission:
        return QStringLiteral("Your account doesn't have permission to read this folder. Change its permissions in "
                              "the file manager's Properties, then rescan.");
    case Kind::missing:
        return QStringLiteral("This folder no longer exists. Remove it in Settings › Folders.");
    }
    // Reached when `kind` matches no case above; the result is then a null string.
    return {};
}
