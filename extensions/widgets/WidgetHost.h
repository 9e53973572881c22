#pragma once

#include "VantrelloProvider.h"
#include "WidgetChoice.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

class WidgetView;

// Runs the chosen widgets: asks the provider for a timeline, shows its entry
// in every widget, and asks again when the published record changes (the
// container is watched) or when the timeline's reload date has come. Links
// the widgets activate go to the opener. Main thread.
class WidgetHost : public QObject
{
    Q_OBJECT

public:
    using LinkOpener = std::function<void(const QUrl &)>;

    // Makes one view per choice, in order (without showing them) and shows
    // the first timeline at once.
    WidgetHost(VantrelloProvider provider, const QList<WidgetChoice> &choices, LinkOpener opener,
               QObject *parent = nullptr);
    ~WidgetHost() override;

    // The views, in the order of the choices; owned by the host.
    const QList<WidgetView *> &views() const { return m_views; }

    // Asks for a new timeline now.
    void reload();

Q_SIGNALS:
    // After each reload has put the new entry into every view.
    void reloaded();

private:
    void watchContainer();

    VantrelloProvider m_provider;
    QList<WidgetView *> m_views;
    QFileSystemWatcher m_watcher;
    QTimer m_changeDelay;
    QTimer m_reloadTimer;
};
