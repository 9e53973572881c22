/*
 * Shows a busy page while a background task picks the files out of the library's items, then
 * switches to a browser page that is made once and kept. Construction and each lastScanChanged go
 * through recompute, whose answer reaches setItems if no later request was made meanwhile. After
 * the first answer the busy page does not come back: the old list stays visible while a new one is
 * worked out.
 */
#include "Vantrello/app/library/NeverOpenedView.h"

#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/NeverOpened.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/store/LibraryStore.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

NeverOpenedView::NeverOpenedView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    m_stack = new QStackedWidget(this);

    auto *progressPage = new QWidget(m_stack);
    auto *progressLayout = new QVBoxLayout(progressPage);
    progressLayout->setSpacing(10);
    progressLayout->addStretch(1);
    auto *spinner = new QProgressBar(progressPage);
    // An equal minimum and maximum turn the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    progressLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    QLabel *progressLabel = plainLabel(QStringLiteral("Checking which files you've opened…"), progressPage);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    setTextTone(progressLabel, TextTone::secondary);
    progressLayout->addWidget(progressLabel, 0, Qt::AlignHCenter);
    progressLayout->addStretch(1);
    m_stack->addWidget(progressPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(&store, &LibraryStore::lastScanChanged, this, &NeverOpenedView::recompute);
    // The signal reports later scans, so the first list has to be asked for here.
    recompute();
}

void NeverOpenedView::recompute()
{
    // Copies share the records: the worker gets the list as it is now.
    const QList<FileItem> items = m_store.snapshot().items();
    // The number is captured as this request's ticket. With requests 1 and 2 both running,
    // m_request is 2, so answer 1 is dropped even when it arrives last.
    const quint64 request = ++m_request;
    runInBackground(
        TaskPriority::UserInitiated, this,
        [items] { return neverOpenedItems(items, QDateTime::currentDateTimeUtc()); },
        [this, request](const QList<FileItem> &result) {
            // A newer scan asked again: this answer is already out of date.
            if (request == m_request)
                setItems(result);
        });
}

void NeverOpenedView::setItems(const QList<FileItem> &items)
{
    m_items = items;
    // The first list goes in through the browser's constructor. Later ones reuse the same browser,
    // so a pointer obtained from browser() stays valid across scans.
    if (!m_browser) {
        m_browser = new FileBrowser(m_store, m_app, QStringLiteral("Never Opened"),
                                    QStringLiteral("Downloads and Desktop files you've never opened"), items,
                                    std::nullopt, m_stack);
        m_stack->addWidget(m_browser);
        m_stack->setCurrentWidget(m_browser);
    } else {
        m_browser->setItems(items);
    }
    // Emitted last, so that listeners find both items() and browser() up to date.
    Q_EMIT itemsChanged();
}
