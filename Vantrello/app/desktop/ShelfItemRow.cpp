#include "Vantrello/app/desktop/ShelfItemRow.h"

#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Elides to the label's width whenever it is resized.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
        , m_mode(mode)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(text);
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        setText(fontMetrics().elidedText(m_full, m_mode, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
    Qt::TextElideMode m_mode;
};

} // namespace

QString shelfParentText(const QString &path, const QString &home)
{
    QString parent = QFileInfo(path).path();
    if (!home.isEmpty() && home != u"/")
        parent.replace(home, QStringLiteral("~"));
    return parent;
}

void dragFileOut(QWidget *source, const QString &path)
{
    auto *drag = new QDrag(source);
    drag->setMimeData(filesMimeData({path}).release());
    drag->exec(Qt::CopyAction);
}

ShelfItemRow::ShelfItemRow(const QString &path, std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("shelfItemRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);

    auto *thumbnail = new ThumbnailView(path, 80, this);
    thumbnail->setFixedSize(40, 36);
    row->addWidget(thumbnail);

    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    auto *name = new ElidedLabel(QFileInfo(path).fileName(), Qt::ElideMiddle, this);
    name->setObjectName(QStringLiteral("shelfItemName"));
    name->setFont(scaledFont(font(), calloutScale));
    auto *folder = new ElidedLabel(shelfParentText(path, QDir::homePath()), Qt::ElideLeft, this);
    folder->setObjectName(QStringLiteral("shelfItemFolder"));
    folder->setFont(scaledFont(font(), captionScale * 0.9));
    setTextTone(folder, TextTone::secondary);
    column->addWidget(name);
    column->addWidget(folder);
    row->addLayout(column, 1);

    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("shelfItemRemove"));
    m_remove->setAutoRaise(true);
    m_remove->setIcon(symbolIcon(QStringLiteral("minus.circle.fill"), secondaryText(palette())));
    m_remove->setToolTip(QStringLiteral("Remove from shelf (the file stays where it is)"));
    m_remove->setVisible(false);
    // The row may be deleted by the removal; the action runs last.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (const std::function<void()> remove = m_onRemove)
            remove();
    });
    row->addWidget(m_remove);
}

void ShelfItemRow::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_remove->setVisible(hovering);
    update();
}

void ShelfItemRow::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void ShelfItemRow::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void ShelfItemRow::paintEvent(QPaintEvent *)
{
    if (!m_hovering)
        return;
    QPainter painter(this);
    fillRounded(painter, rect(), 8, palette().color(QPalette::WindowText), 0.08);
}

void ShelfItemRow::mousePressEvent(QMouseEvent *event)
{
    m_dragArmed = event->button() == Qt::LeftButton;
    m_pressPosition = event->position().toPoint();
    // Taken here: a press on a row drags the file, not the panel.
    event->accept();
}

void ShelfItemRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragArmed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    m_dragArmed = false;
    dragFileOut(this, m_path);
}

void ShelfItemRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    m_dragArmed = false;
    openWithDesktop(m_path);
}

void ShelfItemRow::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString path = m_path;
    menu->addAction(QStringLiteral("Open"), menu, [path] { openWithDesktop(path); });
    menu->addAction(QStringLiteral("Show in Files"), menu, [path] { showItemsInFileManager({path}); });
    const std::function<void()> remove = m_onRemove;
    // Queued: removing deletes this row, which owns the menu.
    menu->addAction(QStringLiteral("Remove from Shelf"), menu, [remove] {
        if (remove)
            QMetaObject::invokeMethod(qApp, remove, Qt::QueuedConnection);
    });
    menu->popup(event->globalPos());
}
