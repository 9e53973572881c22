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
    QStringList paths; // every "path" query item, percent-decoded, in order
    QString query;     // the first "q" query item, percent-decoded; empty when absent
};

// The link in `text`, or nothing when the text is not a valid URL or its
// scheme is not exactly "vantrello" (case-sensitive: "Vantrello:" is another
// scheme here). Scheme and host are read from the raw text because QUrl
// lower-cases both. A "+" in a query value stays a "+".
std::optional<DeepLink> parseDeepLink(const QString &text);
