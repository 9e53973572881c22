#include "Vantrello/app/library/SelectionBar.h"

#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

SelectionBar::SelectionBar(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *divider = dividerLine(this);
    outer->addWidget(divider);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    outer->addLayout(row);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("selectionSummary"));
    m_label->setTextFormat(Qt::PlainText);
    QFont font = m_label->font();
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    row->addWidget(m_label);
    row->addStretch(1);

    const auto button = [this, row](const QString &text, auto action) {
        auto *pushButton = new QPushButton(text, this);
        connect(pushButton, &QPushButton::clicked, this, action);
        row->addWidget(pushButton);
        return pushButton;
    };
    button(QStringLiteral("Shelf"), [this] { FileActionsMenu::addToShelf(paths()); });
    button(QStringLiteral("Rename…"), [this] {
        QList<FileItem> items;
        const QHash<QString, FileItem> &index = m_store.snapshot().index();
        for (const QString &path : paths()) {
            if (const auto found = index.constFind(path); found != index.constEnd())
                items.append(*found);
        }
        m_app.setRenameItems(items);
    });
    button(QStringLiteral("Copy Text"), [this] { m_store.copyText(paths()); });
    button(QStringLiteral("Copy Files"), [this] { m_store.copyFiles(paths()); });
    button(QStringLiteral("Show in Files"), [this] { FileActionsMenu::showInFinder(paths()); });
    button(QStringLiteral("Move to Trash"), [this] { m_store.moveToTrash(paths()); })
        ->setObjectName(QStringLiteral("destructive"));
    auto *deselect = new QToolButton(this);
    deselect->setObjectName(QStringLiteral("deselectAll"));
    deselect->setAutoRaise(true);
    deselect->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill")));
    deselect->setToolTip(QStringLiteral("Deselect all (Esc)"));
    connect(deselect, &QToolButton::clicked, this, [this] { m_app.setSelection({}); });
    row->addWidget(deselect);

    connect(&app, &AppState::selectionChanged, this, &SelectionBar::refresh);
    connect(&store, &LibraryStore::snapshotChanged, this, &SelectionBar::refresh);
    refresh();
}

QStringList SelectionBar::paths() const
{
    return QStringList(m_app.selection().cbegin(), m_app.selection().cend());
}

QString SelectionBar::summary() const
{
    const QHash<QString, FileItem> &index = m_store.snapshot().index();
    qint64 total = 0;
    for (const QString &path : m_app.selection()) {
        if (const auto found = index.constFind(path); found != index.constEnd())
            total += found->size();
    }
    return QString::number(m_app.selection().size()) + QStringLiteral(" selected · ") + formatByteCount(total);
}

void SelectionBar::refresh()
{
    m_label->setText(summary());
}
