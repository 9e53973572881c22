/*
 * Draws one source of an answer as a row and turns mouse and keyboard input on it into actions on
 * that one file. The constructor builds the whole content once from the passage; afterwards just
 * the background changes, with the hover flag. Every action takes its path from the stored
 * passage: selecting goes through the app state, opening through the desktop, and dragging and the
 * menu through shared helpers. A left press both selects the file and records the point from which
 * a later move is measured as a drag.
 */
#include "Vantrello/app/search/SourceRow.h"

#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/FileDrag.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/RelativeDateFormatter.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/app/search/ExcerptLabel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The badge: the number on a circle of the accent colour.
class NumberBadge : public QWidget
{
public:
    // The number is painted rather than held in a label, so it is also set as the accessible name
    // for screen readers to find.
    NumberBadge(int number, QWidget *parent) : QWidget(parent), m_text(QString::number(number))
    {
        setFixedSize(20, 20);
        setObjectName(QStringLiteral("sourceNumber"));
        setAccessibleName(m_text);
    }

protected:
    // The colours are read from the palette on each paint, so a palette change shows at the next
    // one. The transparency applies to the circle alone; the number is drawn at full strength.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        // The call needs this-> because the new local variable already hides the method of the
        // same name within its own initializer.
        QFont font = scaledFont(this->font(), captionScale);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// Drops the last four characters when the extension is "app": "Notes.app" becomes "Notes". A name
// of four characters or fewer stays whole, so ".app" does not turn into an empty title.
QString displayName(const FileItem &item)
{
    if (item.ext() == QLatin1String("app") && item.name().size() > 4)
        return item.name().chopped(4);
    return item.name();
}

// Gives the name of the containing folder alone: "/data/reports/may.pdf" yields "reports". A file
// directly under the root yields an empty string.
QString folderName(const QString &path)
{
    return QFileInfo(QFileInfo(path).path()).fileName();
}

} // namespace

SourceRow::SourceRow(int index, const RetrievedPassage &passage, const QStringList &words, LibraryStore &store,
                     AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
    , m_passage(passage)
    , m_store(store)
    , m_app(app)
{
    setObjectName(QStringLiteral("sourceRow"));
    setAttribute(Qt::WA_Hover);
    // A Tab stop, so that its file's menu (the Menu key), selection (Space)
    // and opening (Return) need no mouse.
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, this, 12, FocusRing::Side::inside);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addWidget(new NumberBadge(index, this), 0, Qt::AlignTop);
    auto *thumbnail = new ThumbnailView(passage.item.path(), 120, this);
    thumbnail->setFixedSize(60, 50);
    layout->addWidget(thumbnail, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    QLabel *title = plainLabel(displayName(passage.item), this, QStringLiteral("sourceTitle"));
    QFont titleFont = scaledFont(font(), calloutScale);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    column->addWidget(title);
    const QString detail = folderName(passage.item.path()) + QStringLiteral(" · ")
                           + relativeDateFormatter().localizedString(recencyDate(passage.item), QDateTime::currentDateTime());
    QLabel *detailLabel = plainLabel(detail, this, QStringLiteral("sourceDetail"));
    detailLabel->setFont(scaledFont(font(), captionScale));
    setTextTone(detailLabel, TextTone::secondary);
    column->addWidget(detailLabel);
    // Without a snippet no label is made, so the column keeps no blank line or extra spacing under
    // the detail.
    if (!passage.snippet.isEmpty()) {
        // At most three whole lines, those around the matched words.
        auto *excerpt = new ExcerptLabel(passage.snippet, words, 3, this);
        excerpt->setObjectName(QStringLiteral("sourceSnippet"));
        excerpt->setFont(scaledFont(font(), captionScale));
        setTextTone(excerpt, TextTone::secondary);
        column->addWidget(excerpt);
    }
    layout->addLayout(column, 1);
}

// Hovering doubles the opacity of the tint, from 0.035 to 0.07; the enter and leave handlers set
// the flag before they ask for the repaint.
void SourceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillRounded(painter, QRectF(rect()), 12, palette().color(QPalette::WindowText), m_hovering ? 0.07 : 0.035);
}

void SourceRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void SourceRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void SourceRow::select()
{
    m_app.setSelection({m_passage.item.path()});
    m_app.setShowInspector(true);
}

void SourceRow::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to the base class and select nothing, so a right press leaves the selection
    // as it was.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // In the row's own coordinates, the same ones mouseMoveEvent compares with.
    m_pressedAt = event->position().toPoint();
    select();
}

void SourceRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        select();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openWithDesktop(m_passage.item.path());
        break;
    default:
        // The base class ignores keys it has no use for, which lets them travel on to the parent
        // widget; the keys handled above stop here.
        QWidget::keyPressEvent(event);
    }
}

// Qt delivers the first click as an ordinary press, so the file is already selected by now and
// just the opening is left to do.
void SourceRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    openWithDesktop(m_passage.item.path());
}

void SourceRow::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts once the horizontal and vertical distances from the press add up to the
    // platform's threshold. With a threshold of 10, a move by 4 and 5 makes 9 and is still a
    // click; 5 and 5 starts the drag.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    dragFilesOut(this, {m_passage.item.path()});
}

void SourceRow::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu gets this row's file, whatever is selected at the time.
    FileActionsMenu::popupFor({m_passage.item.path()}, m_store, m_app, this, event->globalPos());
}
