#include "Vantrello/app/library/SourcesView.h"

#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int kBadge = 28;

// blue, pink, orange, green, purple, teal, red, indigo, mint, brown
const std::array<QColor, 10> kPalette = {
    QColor(0x00, 0x7A, 0xFF), QColor(0xFF, 0x2D, 0x55), QColor(0xFF, 0x95, 0x00), QColor(0x34, 0xC7, 0x59),
    QColor(0xAF, 0x52, 0xDE), QColor(0x30, 0xB0, 0xC7), QColor(0xFF, 0x3B, 0x30), QColor(0x58, 0x56, 0xD6),
    QColor(0x00, 0xC7, 0xBE), QColor(0xA2, 0x84, 0x5E),
};

QPixmap badge(const QString &name, Look look, qreal ratio)
{
    QPixmap pixmap(QSize(kBadge, kBadge) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SourcesView::avatarColor(name, look));
    painter.drawEllipse(QRectF(0, 0, kBadge, kBadge));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, kBadge, kBadge), Qt::AlignCenter, SourcesView::avatarInitial(name));
    return pixmap;
}

QWidget *sourceRow(const SourceGroup &group, Look look, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(10);
    auto *avatar = new QLabel(row);
    avatar->setObjectName(QStringLiteral("sourceAvatar"));
    avatar->setPixmap(badge(group.name, look, row->devicePixelRatioF()));
    layout->addWidget(avatar);
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    auto *name = new QLabel(group.name, row);
    name->setObjectName(QStringLiteral("sourceName"));
    name->setTextFormat(Qt::PlainText);
    column->addWidget(name);
    qint64 size = 0;
    for (const FileItem &item : group.items)
        size += item.size();
    auto *facts = new QLabel(QString::number(group.items.size()) + QStringLiteral(" files · ") + formatByteCount(size),
                             row);
    facts->setObjectName(QStringLiteral("sourceFacts"));
    facts->setTextFormat(Qt::PlainText);
    facts->setForegroundRole(QPalette::PlaceholderText);
    QFont small = facts->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    facts->setFont(small);
    column->addWidget(facts);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

SourcesView::SourcesView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent), m_store(store), m_app(app)
{
    setObjectName(QStringLiteral("sourcesPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *side = new QWidget(this);
    side->setFixedWidth(250);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 8, 0, 0);
    auto *header = new QLabel(QStringLiteral("Sources"), side);
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(12, 0, 0, 4);
    header->setForegroundRole(QPalette::PlaceholderText);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    sideLayout->addWidget(header);
    m_list = new QListWidget(side);
    m_list->setFrameShape(QFrame::NoFrame);
    sideLayout->addWidget(m_list);
    layout->addWidget(side);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_detail = new QStackedWidget(this);
    m_empty = new EmptyStateView(
        QStringLiteral("No download sources yet"), QStringLiteral("arrow.down.circle"),
        QStringLiteral("Files you download from browsers, Mail and chat apps are grouped here by where they came "
                       "from."),
        m_detail);
    m_detail->addWidget(m_empty);
    layout->addWidget(m_detail, 1);

    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (m_rebuilding || !current)
            return;
        m_selected = current->data(Qt::UserRole).toString();
        showDetail();
    });
    connect(&store, &LibraryStore::snapshotChanged, this, &SourcesView::rebuild);
    connect(&app, &AppState::lookChanged, this, &SourcesView::rebuild);
    rebuild();
}

int SourcesView::avatarHash(const QString &name)
{
    quint32 hash = 0;
    for (const char32_t scalar : name.toUcs4())
        hash = (hash * 31 + scalar) % 65536;
    return int(hash);
}

QColor SourcesView::avatarColor(const QString &name, Look look)
{
    if (look == Look::minimal)
        return QColor(0x8E, 0x8E, 0x93);
    return kPalette[size_t(avatarHash(name) % 10)];
}

QString SourcesView::avatarInitial(const QString &name)
{
    if (name.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end < 0 ? name.size() : end).toUpper();
}

QString SourcesView::detailTitle() const
{
    return m_browser && m_detail->currentWidget() == m_browser ? m_browser->header()->title() : QString();
}

void SourcesView::rebuild()
{
    m_rebuilding = true;
    m_list->clear();
    for (const SourceGroup &group : m_store.snapshot().sourceGroups()) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, group.name);
        QWidget *row = sourceRow(group, m_app.look(), m_list);
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
        if (m_selected && *m_selected == group.name)
            m_list->setCurrentItem(item);
    }
    m_rebuilding = false;
    showDetail();
}

void SourcesView::showDetail()
{
    const QList<SourceGroup> &groups = m_store.snapshot().sourceGroups();
    const SourceGroup *shown = nullptr;
    for (const SourceGroup &group : groups) {
        if (m_selected && group.name == *m_selected) {
            shown = &group;
            break;
        }
    }
    // A picked source that left the library: the first one stands in until
    // the user picks again.
    if (!shown && !groups.isEmpty())
        shown = &groups.first();
    if (!shown) {
        m_shown.clear();
        m_detail->setCurrentWidget(m_empty);
        return;
    }
    if (!m_browser || m_shown != shown->name) {
        delete m_browser;
        m_shown = shown->name;
        m_browser = new FileBrowser(m_store, m_app, QStringLiteral("From ") + shown->name, std::nullopt,
                                    shown->items, std::nullopt, m_detail);
        m_detail->addWidget(m_browser);
    } else {
        m_browser->setItems(shown->items);
    }
    m_detail->setCurrentWidget(m_browser);
}
