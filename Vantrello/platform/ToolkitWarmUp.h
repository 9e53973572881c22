#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>

// Loads, on threads of its own, what building the first window otherwise
// loads one after the other on the main thread: the image-format plugins
// (the toolbar's built-in icons need them) and the font configuration with
// the default font; and makes the threads of Qt's global pool at the
// window's level (keepToolkitPoolAtWindowLevel). Nothing waits for it: finished() tells when both are in,
// so that the window can be built then and never waits for a load in the
// middle of a step of its own.
//
// The loads use the GUI application: the object must go before it does. Its
// end drops a load not yet begun and waits for one under way, so that a
// quit right after the launch never leaves a load running into the
// application's teardown. Made and used on the main thread.
class ToolkitWarmUp : public QObject
{
    Q_OBJECT

public:
    ToolkitWarmUp();
    ~ToolkitWarmUp() override;

    // Whether finished() was sent.
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    // Once, through the event loop, when every load is over.
    void finished();

private:
    void loadDone();

    std::atomic<int> m_loading{2};
    bool m_finished = false;
    QThreadPool m_pool;
};
