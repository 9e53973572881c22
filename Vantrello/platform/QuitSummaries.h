#pragma once

#include <QStringList>

// What operations on the user's files left undone when the program quit
// (OperationsUnderWay::takeSummaries), kept in the data folder
// ("interrupted-operations.json") for the next start to show once.

// Adds `summaries` to those stored and not yet shown. False when they could
// not be written.
bool storeQuitSummaries(const QStringList &summaries);

// The stored summaries, in the order stored; the file is removed, so each is
// given once. Empty when there are none or the file cannot be read (an
// oversized or corrupt one is set aside).
QStringList takeQuitSummaries();
