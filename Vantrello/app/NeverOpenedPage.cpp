/*
 * Shows a busy page until the first result is there, then a list of files or a label in its place.
 * Each recompute() copies the store's items, filters them on a worker and passes the answer to
 * setItems(), which fills the model, picks what is visible and publishes the paths to the state.
 * The selection takes a separate path, from the view straight to the state.
 */
#include "Vantrello/app/NeverOpenedPage.h"

#include "Vantrello/app/AppState.h"
#include "Vantrello/app/FileItemListModel.h"
#include "Vantrello/app/Labels.h"
#include "Vantrello/library/LibraryStore.h"
#include "Vantrello/library/NeverOpened.h"
#include "Vantrello/platform/Background.h"

#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

NeverOpenedPage::NeverOpenedPage(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    // The order of adding gives the indexes: 0 is the progress page, shown first, and 1 is the
    // list page that setItems() switches to.
    m_stack = new QStackedWidget(this);

    auto *progressPage = new QWidget(m_stack);
    auto *progressLayout = new QVBoxLayout(progressPage);
    progressLayout->setSpacing(10);
    progressLayout->addStretch(1);
    auto *spinner = new QProgressBar(progressPage);
    // An empty range turns the bar into a busy indicator, as the check reports no progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    progressLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    QLabel *progressLabel = plainLabel(QStringLiteral("Checking which files you've opened…"), progressPage);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    progressLabel->setForegroundRole(QPalette::PlaceholderText);
    progressLayout->addWidget(progressLabel, 0, Qt::AlignHCenter);
    progressLayout->addStretch(1);
    m_stack->addWidget(progressPage);

    auto *listPage = new QWidget(m_stack);
    auto *listLayout = new QVBoxLayout(listPage);
    QLabel *title = plainLabel(QStringLiteral("Never Opened"), listPage);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QLabel *subtitle = plainLabel(QStringLiteral("Downloads and Desktop files you've never opened"), listPage);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_model = new FileItemListModel(this);
    m_list = new QListView(listPage);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row for all, which matters for long lists.
    m_list->setUniformItemSizes(true);
    m_emptyLabel = plainLabel(QStringLiteral("Nothing here yet"), listPage);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    listLayout->addWidget(title);
    listLayout->addWidget(subtitle);
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(m_emptyLabel, 1);
    m_stack->addWidget(listPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // Has to come after setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QSet<QString> selection;
        // Reads the whole selection anew, since the signal's arguments carry only the difference.
        for (const QModelIndex &index : m_list->selectionModel()->selectedIndexes())
            selection.insert(index.data(FileItemListModel::PathRole).toString());
        m_app.setSelection(selection);
    });
    connect(&store, &LibraryStore::lastScanChanged, this, &NeverOpenedPage::recompute);
    // The first check runs on what the store holds now, without waiting for a scan to end.
    recompute();
}

void NeverOpenedPage::recompute()
{
    // Copies share the records: the worker gets the list as it is now.
    const QList<FileItem> items = m_store.snapshot().items();
    // Numbers the requests so that only the latest may answer. If a scan ends while request 3
    // runs, request 4 starts; should 3 finish last, 3 == 4 fails and its list is dropped.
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

void NeverOpenedPage::setItems(const QList<FileItem> &items)
{
    m_items = items;
    m_model->setItems(items);
    // List and label share the same place in the layout, so exactly one of them may be visible.
    m_list->setVisible(!items.isEmpty());
    m_emptyLabel->setVisible(items.isEmpty());
    // The page never goes back to index 0: later checks leave the old list on screen until the new
    // one arrives.
    m_stack->setCurrentIndex(1);
    QStringList paths;
    paths.reserve(items.size());
    for (const FileItem &item : items)
        paths.append(item.path());
    // Replaces the whole list, in the order of the rows. An empty result publishes an empty list.
    m_app.visibleURLs = paths;
    Q_EMIT itemsChanged();
}
