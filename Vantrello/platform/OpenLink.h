#pragma once

#include <QUrl>

// Hands the link to the desktop's handler of its scheme (for "vantrello:",
// the program, which registers itself), without waiting for it. GIO reads
// the handler's desktop entry by the desktop-entry rules itself, on every
// desktop; xdg-open (behind QDesktopServices) does so only on the desktops
// it recognises. A link that no handler takes is dropped silently.
void openLink(const QUrl &link);
