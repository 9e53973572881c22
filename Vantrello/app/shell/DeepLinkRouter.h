#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class AppState;
class LibraryStore;

// A link of the program's own scheme ("vantrello://host?path=…&q=…"), taken
// apart from its raw text. Links come from any program: every value in one
// is untrusted text, used only as text or looked up, never opened.
struct DeepLink
{
    QString host;      // as written (case kept); empty when the link has none
    QStringList paths; // every "path" query item, percent-decoded, in order
    QString query;     // the first "q" query item, percent-decoded; empty when absent
};

// The link in `text`, or nothing when the text is not a valid URL or its
// scheme is not exactly "vantrello" (case-sensitive: "Vantrello:" is another
// scheme here). Scheme and host are read from the raw text because QUrl
// lower-cases both. A "+" in a query value stays a "+".
std::optional<DeepLink> parseDeepLink(const QString &text);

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
