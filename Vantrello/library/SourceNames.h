#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The short name of the service a downloaded file came from ("Gmail",
// "Slack", "Mail", …), told from its where-from strings; absent when none can
// be told. Pure: reads only its argument and a fixed table of known hosts, and
// never touches the network. Safe from any thread.
//
// Names from the table are returned as shared strings, so the records of one
// service share one copy of its name.
std::optional<QString> detectSourceName(const QStringList &whereFrom);
