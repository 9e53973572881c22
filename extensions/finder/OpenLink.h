#pragma once

#include <QUrl>

// Hands the link to the desktop's handler of its scheme (the application,
// which the run script registers for "vantrello:"), without waiting for it.
// A link that no handler takes is dropped silently.
void openLink(const QUrl &link);
