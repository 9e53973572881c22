#pragma once

#include "Vantrello/platform/OperationsUnderWay.h"

#include <functional>
#include <memory>
#include <utility>

// What the work of a file operation is handed on its thread: whom to tell
// after each file (call it), and whether to stop before the next one.
class FileProgress
{
public:
    // Tells nobody and never stops.
    FileProgress() = default;
    // Tells `fileDone` after each file; stops when `ticket` is asked to.
    FileProgress(std::function<void()> fileDone, std::shared_ptr<OperationTicket> ticket)
        : m_fileDone(std::move(fileDone))
        , m_ticket(std::move(ticket))
    {
    }

    // After each file the work is done with, moved or not.
    void operator()() const
    {
        if (m_fileDone)
            m_fileDone();
    }
    explicit operator bool() const { return bool(m_fileDone); }

    // Asked before each file: whether the operation is to stop there (the
    // program quits). `doneSoFar` is what the work has done by then, kept
    // for the summary of an operation the program could not wait for.
    bool shouldStop(qsizetype doneSoFar) const
    {
        if (!m_ticket)
            return false;
        m_ticket->setDone(int(doneSoFar));
        return m_ticket->stopRequested();
    }

private:
    std::function<void()> m_fileDone;
    std::shared_ptr<OperationTicket> m_ticket;
};
