#include "WidgetHost.h"

#include "CleanupWidgetView.h"
#include "LatestDownloadsView.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The application writes the thumbnails and then replaces the record; the
// folder reports each step. A short wait folds them into one reload.
constexpr int kChangeDelayMs = 250;

WidgetView *makeView(const WidgetChoice &choice)
{
    if (choice.kind == WidgetKind::cleanup)
        return new CleanupWidgetView;
    return new LatestDownloadsView(choice.family);
}

} // namespace

WidgetHost::WidgetHost(VantrelloProvider provider, const QList<WidgetChoice> &choices, LinkOpener opener,
                       QObject *parent)
    : QObject(parent)
    , m_provider(std::move(provider))
{
    for (const WidgetChoice &choice : choices) {
        WidgetView *view = makeView(choice);
        view->setWindowTitle(widgetDisplayName(choice.kind));
        connect(view, &WidgetView::linkActivated, this, [opener](const QUrl &link) { opener(link); });
        m_views.append(view);
    }
    m_changeDelay.setSingleShot(true);
    m_changeDelay.setInterval(kChangeDelayMs);
    connect(&m_changeDelay, &QTimer::timeout, this, &WidgetHost::reload);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_changeDelay, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_changeDelay, qOverload<>(&QTimer::start));
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_reloadTimer, &QTimer::timeout, this, &WidgetHost::reload);
    reload();
}

WidgetHost::~WidgetHost()
{
    qDeleteAll(m_views);
}

void WidgetHost::reload()
{
    const VantrelloTimeline timeline = m_provider.timeline();
    for (WidgetView *view : std::as_const(m_views))
        view->showEntry(timeline.entries.first());
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(timeline.reloadAfter);
    m_reloadTimer.start(static_cast<int>(std::clamp<qint64>(wait, 1000, VantrelloProvider::kReloadSeconds * 1000)));
    watchContainer();
    Q_EMIT reloaded();
}

void WidgetHost::watchContainer()
{
    // The container, and the record in it when it exists. Before the
    // application has published for the first time there may be no
    // container yet: then the nearest folder above it that exists is
    // watched for it to appear.
    QStringList wanted;
    if (const std::optional<QString> container = SharedData::containerPath()) {
        QString folder = *container;
        while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
            folder = QFileInfo(folder).absolutePath();
        wanted.append(folder);
    }
    if (const std::optional<QString> record = SharedData::widgetDataPath(); record && QFileInfo(*record).isFile())
        wanted.append(*record);
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    }
    for (const QString &path : std::as_const(wanted)) {
        if (!watched.contains(path))
            m_watcher.addPath(path);
    }
}
