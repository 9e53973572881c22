#pragma once

#include "Vantrello/desktop/DeepLink.h"

#include <QString>

class AppState;
class LibraryStore;

// Performs the action the link names, on the main thread, at once:
// - "search": the search text becomes "q" (empty when absent) and the main
//   window opens;
// - "cleanup": the search text is cleared, the clean-up page chosen and the
//   main window opened;
// - "reveal": the first "path" that is an existing file the library holds
//   is revealed (AppState::reveal); any other path is passed over;
// - "copytext" and "shelf": nothing yet (see the .cpp);
// - any other host, or none: the main window opens.
// Links of another scheme, and text that is no URL, change nothing. Nothing
// is reported to the caller.
void handleDeepLink(const QString &url, AppState &app, LibraryStore &store);

// The same over AppState::shared() and LibraryStore::shared().
void handleDeepLink(const QString &url);
