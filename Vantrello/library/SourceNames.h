#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The short name of the service a downloaded file came from ("Gmail",
// "Slack", "Mail", …), told from its where-from strings; absent when none can
// be told. Pure: reads only its argument and a fixed table of known hosts, and
// never touches the network. Safe from any thread.
//
// Names from the table are returned as shared strings, so the records of one
// service share one copy of its name.
std::optional<QString> detectSourceName(const QStringList &whereFrom);

// The lower-case host of a string that parses as a URL with a host (strict
// parsing: what is not a URL at all has none; an e-mail address or a
// "mailto:" link parses but has no host); empty when there is none.
QString addressHost(const QString &string);

// The host of an ordinary web address: "http" or "https" in lower case,
// "://", a plain host name (ASCII letters, digits and hyphens, the last
// label letters only) with an optional port, then only characters any URL
// parser takes as they are. Absent for anything else, whose host only a
// full parse can tell. Where present, it is exactly the host a full parse
// finds, but for case.
std::optional<QStringView> plainWebAddressHost(QStringView string);
