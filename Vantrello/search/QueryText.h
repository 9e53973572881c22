#pragma once

#include <QString>

// The search text with spaces and tabs (any space separator) trimmed from
// both ends; line breaks stay, a typed or pasted line break is part of it.
QString trimmedQuery(const QString &query);
