#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The links by which the widget program and the file-manager entries ask the
// application to act: "vantrello://<action>?path=<p1>&path=<p2>&q=<text>".
//
// Form: scheme "vantrello"; host the action; empty path; a query only when
// there is something to put in it: one "path" item per file in the order
// given, then one "q" item when a search text is given (an empty text still
// gives "q="); no fragment. Values are percent-encoded byte by byte; every
// byte but the unreserved characters (letters, digits, "-", ".", "_", "~")
// and "/" is escaped, so "&", "=", "#", "%", "+", spaces and newlines inside
// a value never change the link's shape, and a query parser that reads "+"
// as a plus sign gets each value back unchanged.
//
// The action must be a lower-case word (letters, digits, "-") that starts
// with a letter; any other
// action cannot stand as the host unchanged, and the link is then the
// fallback "vantrello://open", which the application takes like any host it
// does not know (it brings its main window forward).
//
// Pure functions of QtCore only, safe from any thread.

// Paths as text; each is encoded as its UTF-8 bytes.
QUrl deepLink(const QString &action, const QStringList &paths, const std::optional<QString> &query = std::nullopt);

// Paths as the file system names them: bytes that need not be UTF-8, each
// byte encoded as it is.
QUrl deepLink(const QString &action, const QList<QByteArray> &paths,
              const std::optional<QString> &query = std::nullopt);

// "vantrello://open".
QUrl fallbackDeepLink();
