#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A link of the program's own scheme ("vantrello://host?path=…&q=…"), taken
// apart from its raw text. Links come from any program: every value in one
// is untrusted text, used only as text or looked up, never opened.
struct DeepLink
{
    QString host;      // as written (case kept); empty when the link has none
    QStringList paths; // every "path" item that has a value ("=" written), decoded, in order
    std::optional<QString> query; // the first "q" item's value; absent when it has none
};

// Links longer than this are dropped whole: no program of ours writes one
// near it, and parsing a longer one on the main thread buys nothing.
inline constexpr qsizetype kMaxDeepLinkLength = 64 * 1024;
// At most this many "path" items of a link are kept (the rest are ignored),
// which bounds the work a link can ask of the main thread (shelf duplicate
// tests, text reads).
inline constexpr qsizetype kMaxDeepLinkPaths = 1000;

// The link in `text`, or nothing when the text is not a valid URL, is longer
// than kMaxDeepLinkLength, or its scheme is not exactly "vantrello"
// (case-sensitive: "Vantrello:" is another scheme here). Scheme and host are
// read from the raw text because QUrl lower-cases both. Query items are
// split at "&" and at their first "="; an item without "=" has no value.
// Names and values are percent-decoded as UTF-8; a "+" stays a "+".
std::optional<DeepLink> parseDeepLink(const QString &text);

// A path from a link made fit for use: absolute paths only (a relative one
// has no meaning for a running program and gives nothing), with "." and ".."
// resolved textually and repeated "/" merged. No NUL characters.
std::optional<QString> cleanLinkPath(const QString &path);
