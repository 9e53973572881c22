#pragma once

#include <QThreadPool>

// Loads, on threads of its own, what building the first window otherwise
// loads one after the other on the main thread: the image-format plugins
// (the toolbar's built-in icons need them) and the font configuration with
// the default font. Nothing waits for it while the window is built; the
// window waits only for the part it needs that is still loading.
//
// The loads use the GUI application: the object must go before it does. Its
// end drops a load not yet begun and waits for one under way, so that a
// quit right after the launch never leaves a load running into the
// application's teardown.
class ToolkitWarmUp
{
public:
    ToolkitWarmUp();
    ~ToolkitWarmUp();

    ToolkitWarmUp(const ToolkitWarmUp &) = delete;
    ToolkitWarmUp &operator=(const ToolkitWarmUp &) = delete;

private:
    QThreadPool m_pool;
};
