#pragma once

#include <QObject>

class QSocketNotifier;

// The signals by which the desktop session, a terminal or the user ask the
// program to end: SIGTERM (the session ending, `kill`), SIGINT (Ctrl+C in
// the terminal it runs in) and SIGHUP (that terminal closed). Left to their
// default, each ends the process where it stands, before the quit's last
// writes. Here they are taken on the event loop of the thread a QuitSignals
// object lives on (through a signalfd), where they become an ordinary quit.
//
// holdBack() blocks them in the calling thread, and so in every thread it
// starts later: called first thing in main(), before any thread exists, no
// thread ever takes them, and one that comes early waits (pending for the
// process) until a QuitSignals object reads it. Programs started from here
// get them back: Qt's processes and the readers start with no signal
// blocked. A signal the program was started with ignored (`nohup`, a
// shell's background job) stays ignored.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    // Blocks the signals in the calling thread and the threads it starts
    // from now on.
    static void holdBack();
    // Unblocks them in the calling thread: their default action (ending the
    // process) is theirs again, also for one that waits. For a run that
    // ends without an event loop.
    static void release();

    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    // The first of the signals came. Later ones are taken in and dropped:
    // the quit the first asked for is under way, and is bounded in time.
    void quitRequested();

private:
    void take();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_requested = false;
};
