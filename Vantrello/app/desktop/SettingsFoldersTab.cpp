/*
 * Shows the library's root folders and lets the user change them. A button's handler doesn't touch
 * the rows to add or remove a folder: it builds a whole new list of paths and hands it to the
 * store, and the store's rootsChanged signal leads to showRoots, which rebuilds the rows. Each row
 * shows a shortened path but carries the full one as user data, and removal works from that.
 */
#include "Vantrello/app/desktop/SettingsFoldersTab.h"

#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/DefaultRoots.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

SettingsFoldersTab::SettingsFoldersTab(LibraryStore &store, std::function<QStringList(QWidget *)> chooseFolders,
                                       QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_chooseFolders(std::move(chooseFolders))
    , m_list(new QListWidget)
{
    auto *caption = new QLabel(
        QStringLiteral("Vantrello shows files from these folders. It never moves anything unless you ask."));
    caption->setWordWrap(true);
    setTextTone(caption, TextTone::secondary);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(false);

    auto *add = new QToolButton;
    add->setIcon(symbolIcon(QStringLiteral("plus")));
    add->setToolTip(QStringLiteral("Add"));
    connect(add, &QToolButton::clicked, this, &SettingsFoldersTab::addRoots);
    m_remove = new QToolButton;
    m_remove->setIcon(symbolIcon(QStringLiteral("minus")));
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setEnabled(false);
    connect(m_remove, &QToolButton::clicked, this, &SettingsFoldersTab::removeSelectedRoot);
    auto *restore = new QPushButton(QStringLiteral("Restore Defaults"));
    connect(restore, &QPushButton::clicked, this, &SettingsFoldersTab::restoreDefaultRoots);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_list->selectedItems().isEmpty()); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(restore);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // The first fill is done by hand, since the signal only reports later changes. m_remove must
    // exist by now because showRoots sets its state.
    showRoots();
    connect(&store, &LibraryStore::rootsChanged, this, &SettingsFoldersTab::showRoots);
}

void SettingsFoldersTab::showRoots()
{
    // The path is copied out before clear() deletes the items. A row that is current but not
    // selected counts as no selection.
    const QString selected = m_list->currentItem() && m_list->currentItem()->isSelected()
                                 ? m_list->currentItem()->data(Qt::UserRole).toString()
                                 : QString();
    m_list->clear();
    const QIcon folder = symbolIcon(QStringLiteral("folder"));
    for (const QString &root : m_store.roots()) {
        auto *item = new QListWidgetItem(folder, abbreviateHome(root), m_list);
        item->setData(Qt::UserRole, root);
        if (root == selected)
            item->setSelected(true);
    }
    // Set from the rebuilt list, so the button is right even when the rebuild sends no selection
    // signal.
    m_remove->setEnabled(!m_list->selectedItems().isEmpty());
}

void SettingsFoldersTab::addRoots()
{
    const QStringList chosen = m_chooseFolders(this);
    if (chosen.isEmpty())
        return;
    QStringList roots = m_store.roots();
    for (const QString &path : chosen) {
        // Cleaning makes spellings of one path compare equal: "/data/x/../Photos/" becomes
        // "/data/Photos". It works on the text alone, so a symbolic link and its target stay two
        // roots.
        const QString folder = QDir::cleanPath(path);
        // Checked against the growing list, so a folder picked twice is added once. A folder
        // inside an existing root is still added.
        if (!roots.contains(folder))
            roots.append(folder);
    }
    // Also when nothing was new: the roots are saved and a rescan starts.
    m_store.setRoots(roots);
}

void SettingsFoldersTab::removeSelectedRoot()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const QString root = selected.first()->data(Qt::UserRole).toString();
    QStringList roots = m_store.roots();
    // Matches on the full stored path, not the row's text. If the store no longer has that root,
    // the list goes back unchanged.
    roots.removeAll(root);
    m_store.setRoots(roots);
    m_list->clearSelection();
    m_remove->setEnabled(false);
}

void SettingsFoldersTab::restoreDefaultRoots()
{
    // Replaces the whole list without asking, so folders the user added are dropped unless they
    // are also defaults.
    m_store.setRoots(defaultRoots());
}
