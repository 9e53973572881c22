#include "Vantrello/platform/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The signals as they were when the program started: those it was started
// with ignored are left as they are, as a blocked signal is never ignored.
const sigset_t &quitSignals()
{
    static const sigset_t set = [] {
        sigset_t taken;
        sigemptyset(&taken);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction action = {};
            if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
                sigaddset(&taken, signal);
        }
        return taken;
    }();
    return set;
}

} // namespace

void QuitSignals::holdBack()
{
    ::pthread_sigmask(SIG_BLOCK, &quitSignals(), nullptr);
}

void QuitSignals::release()
{
    ::pthread_sigmask(SIG_UNBLOCK, &quitSignals(), nullptr);
}

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
    , m_fd(::signalfd(-1, &quitSignals(), SFD_NONBLOCK | SFD_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::take);
}

QuitSignals::~QuitSignals()
{
    // The notifier must not outlive the descriptor it watches.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void QuitSignals::take()
{
    // Every signal waiting is taken, so that the notifier is quiet again.
    signalfd_siginfo info;
    bool received = false;
    while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
        received = true;
    if (received && !m_requested) {
        m_requested = true;
        Q_EMIT quitRequested();
    }
}
