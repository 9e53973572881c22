#pragma once

#include "Vantrello/desktop/CopyTextFromLink.h"
#include "Vantrello/desktop/DeepLink.h"

#include <QString>

class AppState;
class LibraryStore;
class ShelfController;
class ShelfStore;

// What a link can act on.
struct DeepLinkTargets
{
    AppState &app;
    LibraryStore &store;
    ShelfStore &shelf;
    ShelfController &shelfPanel;
    // How a "copytext" link reads texts and fills the clipboard.
    CopyTextFromLink::Services copyText;
};

// Performs the action the link names, on the main thread, at once (only
// "copytext" starts work that runs after the return):
// - "reveal": the search text becomes the first path's file name in
//   straight double quotes; when the library holds that file it becomes
//   the only selection and the inspector shows; then the main window opens.
//   Without a usable first path (none, relative, empty) only the window opens;
// - "copytext": the text of the named regular files goes to the clipboard
//   (copyTextFromLink), wherever they lie; no window opens;
// - "search": the search text becomes "q" (empty when absent); window opens;
// - "cleanup": the search text is cleared, the Clean Up page chosen; window;
// - "shelf": the named paths (absolute, cleaned) are added to the shelf and
//   the shelf panel is shown at the right edge of the primary screen unless
//   it is visible already; the main window is not opened;
// - any other host, or none: the main window opens.
// Links of another scheme, and text that is no URL, change nothing. Nothing
// is reported to the caller.
void handleDeepLink(const QString &url, const DeepLinkTargets &targets);

// How the running program copies the text of a "copytext" link: the library's
// records, the text index (any regular file the user named, within the
// extractor's limits), the clipboard, the system beep, and a notification
// when nothing was copied.
CopyTextFromLink::Services copyTextServices(LibraryStore &store);

// The targets of the running program: the shared state, library, shelf and
// its panel, the library's text index, the clipboard and the system beep.
DeepLinkTargets programDeepLinkTargets(AppState &app, LibraryStore &store);
