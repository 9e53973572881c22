// Run by the X11 tests on a private Xvfb display. "hotkey": registers
// Ctrl+Shift+Space, prints 1 or 0 (registered or not), then holds the
// registration until its input closes. "drag": prints 1 when the pointer and
// the drag selection can be read, else 0.
#include "Vantrello/desktop/HotKey.h"
#include "Vantrello/desktop/X11DragProbe.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool hotKey = argc > 1 && std::strcmp(argv[1], "hotkey") == 0;
    if (hotKey) {
        HotKey key(Qt::CTRL | Qt::SHIFT | Qt::Key_Space, [] {});
        std::printf("%d\n", key.isRegistered() ? 1 : 0);
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    X11DragProbe probe;
    std::printf("%d\n", probe.poll() ? 1 : 0);
    return 0;
}
