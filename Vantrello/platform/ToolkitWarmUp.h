#pragma once

// Starts loading, on threads of their own, what building the first window
// otherwise loads one after the other on the main thread: the image-format
// plugins (the toolbar's built-in icons need them) and the font
// configuration with the default font. Nothing waits for it; the window
// built meanwhile waits only for the part it needs that is still loading.
void warmUpToolkit();
