#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

class Defaults;

// Checks the version feed for a newer release. Main thread only.
//
// Settings: "autoCheckUpdates" (absent: on) and "updateLastChecked" (the
// time of the last successful check, read once when the checker is made).
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // Automatic checks wait at least this long after the last check.
    static constexpr qint64 minimumIntervalSeconds = 72'000;

    // The process-wide checker over the shared settings, created on first use.
    static UpdateChecker &shared();

    // `defaults` must outlive the checker.
    explicit UpdateChecker(Defaults &defaults, QObject *parent = nullptr);

    // When automatic checks are on and the last check is absent or at least
    // minimumIntervalSeconds old, runs check(false) on a later turn of the
    // event loop; otherwise does nothing.
    void checkIfDue();

    // Checks the feed; returns at once. With `userInitiated` the outcome is
    // always shown, otherwise only a newer release.
    void check(bool userInitiated);

private:
    Defaults &m_defaults;
    std::optional<QDateTime> m_lastChecked;
};
