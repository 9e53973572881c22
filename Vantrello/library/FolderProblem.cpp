#include "Vantrello/library/FolderProblem.h"

#include "Vantrello/platform/Format.h"

QString FolderProblem::message() const
{
    switch (kind) {
    case Kind::cloudOnly:
        return formatGroupedInteger(count)
               + QStringLiteral(" files here are kept only online and haven't been downloaded to this computer, "
                                "so Vantrello skips them. Download them with the program that syncs this folder, "
                                "then rescan.");
    case Kind::noPermission:
        return QStringLiteral("Your account doesn't have permission to read this folder. Change its permissions in "
                              "the file manager's Properties, then rescan.");
    case Kind::missing:
        return QStringLiteral("This folder no longer exists. Remove it in Settings › Folders.");
    }
    return {};
}
