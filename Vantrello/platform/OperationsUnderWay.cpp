/*
 * Keeps weak references to the tickets of running file operations and turns those stopped short
 * into sentences. begin() hands out a ticket, and stopAll() marks each live one as stopped and
 * owing a summary. After that, end() stores the sentence, or takeSummaries() writes it from the
 * ticket's progress while the operation still runs.
 */
#include "Vantrello/platform/OperationsUnderWay.h"

#include "Vantrello/platform/Counting.h"

#include <utility>

namespace {

QString files(int count)
{
    return formatCountOf(count, QStringLiteral("file"), CountGrouping::plain);
}

QString were(int count)
{
    return QString::number(count) + (takesSingular(count) ? QStringLiteral(" was") : QStringLiteral(" were"));
}

} // namespace

OperationTicket::OperationTicket(OperationWords words, int total)
    : m_words(std::move(words))
    , m_total(total)
{
}

QString quitSummary(const OperationWords &words, int total, int done)
{
    // The files phrase fills the activity's own "%1" first; the outer arg() then replaces its four
    // markers in one pass.
    return QStringLiteral("Vantrello quit while %1: %2 %3, %4 not.")
        .arg(words.activity.arg(files(total)), were(done), words.result, were(total - done));
}

OperationsUnderWay &OperationsUnderWay::shared()
{
    // Never deleted, so it stays valid for callers that run during static destruction.
    static OperationsUnderWay *operations = new OperationsUnderWay;
    return *operations;
}

std::shared_ptr<OperationTicket> OperationsUnderWay::begin(OperationWords words, int total)
{
    auto ticket = std::make_shared<OperationTicket>(std::move(words), total);
    prune();
    m_running.append(ticket);
    return ticket;
}

void OperationsUnderWay::end(const std::shared_ptr<OperationTicket> &ticket, int done)
{
    if (!ticket)
        return;
    const qsizetype before = m_running.size();
    // Expired tickets leave with the ended one, so an abandoned operation cannot hold back
    // allEnded().
    m_running.removeIf([&](const std::weak_ptr<OperationTicket> &running) {
        const std::shared_ptr<OperationTicket> held = running.lock();
        return !held || held == ticket;
    });
    if (ticket->summaryOwed() && done < ticket->total())
        m_stopped.append(quitSummary(ticket->words(), ticket->total(), done));
    // A list already empty before the call sends no signal, so a late end() does not announce the
    // end twice.
    if (before > 0 && m_running.isEmpty())
        Q_EMIT allEnded();
}

void OperationsUnderWay::prune() const
{
    m_running.removeIf([](const std::weak_ptr<OperationTicket> &running) { return running.expired(); });
}

bool OperationsUnderWay::isEmpty() const
{
    prune();
    return m_running.isEmpty();
}

void OperationsUnderWay::stopAll()
{
    for (const std::weak_ptr<OperationTicket> &running : std::as_const(m_running)) {
        if (const std::shared_ptr<OperationTicket> ticket = running.lock()) {
            ticket->requestStop();
            ticket->oweSummary();
        }
    }
}

QStringList OperationsUnderWay::takeSummaries()
{
    QStringList all = std::exchange(m_stopped, {});
    for (const std::weak_ptr<OperationTicket> &running : std::as_const(m_running)) {
        const std::shared_ptr<OperationTicket> ticket = running.lock();
        if (ticket && ticket->summaryOwed() && ticket->done() < ticket->total()) {
            all.append(quitSummary(ticket->words(), ticket->total(), ticket->done()));
            // From here end() finds nothing owed and adds no second sentence for this operation.
            ticket->setSummaryGiven();
        }
    }
    return all;
}
