#include "Vantrello/library/FolderProblem.h"

#include "Vantrello/platform/Format.h"

QString FolderProblem::message() const
{
    switch (kind) {
    case Kind::cloudOnly:
        return formatGroupedInteger(count)
               + QStringLiteral(" files here are stored in iCloud and haven't been downloaded to this Mac, "
                                "so Vantrello skips them. In Finder, right-click the folder and choose "
                                "Download Now, or turn off Optimise Mac Storage in iCloud settings.");
    case Kind::noPermission:
        return QStringLiteral("macOS hasn't given Vantrello permission to read this folder. Turn it on in "
                              "System Settings › Privacy & Security › Files & Folders › Vantrello, then rescan.");
    case Kind::missing:
        return QStringLiteral("This folder no longer exists. Remove it in Settings › Folders.");
    }
    return {};
}
