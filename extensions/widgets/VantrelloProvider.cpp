/*
 * Produces entries from the stored record or from sample values, stamping each with the injected
 * clock. snapshot and timeline both read through loadSharedData, which turns a failed read into
 * the empty record; only snapshot then replaces that with the sample.
 */
#include "VantrelloProvider.h"

VantrelloProvider::VantrelloProvider(Clock clock)
    : m_clock(std::move(clock))
{
}

VantrelloEntry VantrelloProvider::placeholder() const
{
    const QDateTime now = m_clock();
    SharedData data;
    const QString root = QStringLiteral("/");
    data.downloads = {
        {QStringLiteral("Invoice October.pdf"), root, QStringLiteral("Gmail"), now, std::nullopt},
        {QStringLiteral("Screenshot.png"), root, std::nullopt, now.addSecs(-3600), std::nullopt},
        {QStringLiteral("Design v2.fig"), root, QStringLiteral("Slack"), now.addSecs(-7200), std::nullopt},
    };
    data.reclaimable = 3'200'000'000LL;
    data.fileCount = 12'400;
    data.totalSize = 48'000'000'000LL;
    data.updated = now;
    return {now, data};
}

VantrelloEntry VantrelloProvider::snapshot() const
{
    SharedData data = loadSharedData();
    // The empty record's date serves as the mark for "nothing published", so no separate flag is
    // needed.
    if (data.updated == SharedData::empty().updated)
        return placeholder();
    return {m_clock(), std::move(data)};
}

VantrelloTimeline VantrelloProvider::timeline() const
{
    const QDateTime now = m_clock();
    SharedData data = loadSharedData();
    VantrelloTimeline timeline;
    timeline.entries.append({now, std::move(data)});
    // The clock is read again, so time spent loading does not shorten the wait.
    timeline.reloadAfter = m_clock().addSecs(kReloadSeconds);
    return timeline;
}

SharedData VantrelloProvider::loadSharedData()
{
    return SharedData::read().value_or(SharedData::empty());
}
