#include "Vantrello/desktop/UpdateChecker.h"

#include "Vantrello/platform/Defaults.h"

#include <QTimer>

namespace {
const QString kAutoCheckKey = QStringLiteral("autoCheckUpdates");
const QString kLastCheckedKey = QStringLiteral("updateLastChecked");
} // namespace

UpdateChecker &UpdateChecker::shared()
{
    // Never released: the update timer may reach it until exit.
    static UpdateChecker *checker = new UpdateChecker(Defaults::shared());
    return *checker;
}

UpdateChecker::UpdateChecker(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_lastChecked(defaults.dateValue(kLastCheckedKey))
{
}

void UpdateChecker::checkIfDue()
{
    if (!m_defaults.boolValue(kAutoCheckKey, true))
        return;
    if (m_lastChecked && m_lastChecked->secsTo(QDateTime::currentDateTimeUtc()) < minimumIntervalSeconds)
        return;
    QTimer::singleShot(0, this, [this] { check(false); });
}

void UpdateChecker::check(bool userInitiated)
{
    // The feed request, its release record and the update alerts arrive with
    // the rest of the desktop integration. Until then a check reads nothing,
    // stores no time and shows nothing, even when the user asked for it.
    Q_UNUSED(userInitiated);
}
