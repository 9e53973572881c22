/*
 * Presents a rename plan as a table with a check box, a thumbnail and a name per row, and supplies
 * the delegates that draw and edit the cells. The plan holds the data; the model turns edits into
 * plan changes and announces them through dataChanged. Typing travels from the line edit through
 * commitData and setModelData() to setData(), and the resulting signal comes back through
 * setEditorData(). Locking the rows blocks edits in setData() and disables the check box and name
 * cells.
 */
#include "Vantrello/app/fileops/RenameRowsModel.h"

#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/CheckBoxOutline.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/MimeIcon.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>

namespace {

constexpr int kThumbnailRequest = 96;
constexpr int kFieldHeight = 24;
constexpr int kLineGap = 4;
const QColor kProblemColor(0xE0, 0x7A, 0x00);

// The new name's field without its text: an antialiased rounded outline in
// the tertiary tone (3:1 against the fill in any palette). The raster engine
// strokes it slowly, so it is drawn once per size and colours, then copied
// onto each row.
QPixmap fieldPicture(const QSize &size, const QColor &outline, const QColor &fill, qreal pixelRatio)
{
    // The key holds every input that affects the drawing, so a new palette, width or screen ratio
    // gets its own picture instead of a stale one.
    const QString key = QStringLiteral("renameField:%1x%2:%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(outline.rgba())
                            .arg(fill.rgba())
                            .arg(pixelRatio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // Allocated in device pixels but drawn in logical ones: a 250 by 24 field at ratio 2 becomes
    // 500 by 48 pixels, and the painter still works in 250 by 24.
    picture = QPixmap(size * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outline);
    painter.setBrush(fill);
    // The half-unit inset puts the one-wide outline on pixel centres at ratio 1; a height of 24
    // runs from 0.5 to 23.5, so the stroke is neither cut off nor blurred on its straight sides.
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace

RenameRowsModel::RenameRowsModel(const QList<FileItem> &items, QObject *parent)
    : QAbstractTableModel(parent)
    , m_plan(items)
{
    // Only the row whose picture arrived is painted again.
    connect(&ThumbnailLoader::shared(), &ThumbnailLoader::loaded, this, [this](const QString &key) {
        // A loader key ends in "#" and the requested size, so this model's keys end in "#96".
        // Other sizes are ignored, and cutting those three characters leaves the path to look up.
        const QString suffix = QLatin1Char('#') + QString::number(kThumbnailRequest);
        if (!key.endsWith(suffix))
            return;
        if (const std::optional<int> row = m_plan.rowOf(key.chopped(suffix.size())))
            Q_EMIT dataChanged(index(*row, ThumbnailColumn), index(*row, ThumbnailColumn), {Qt::DecorationRole});
    });
}

void RenameRowsModel::setOptions(const RenamePlan::OptionsKey &options)
{
    if (m_plan.setOptions(options))
        rowsChanged();
}

void RenameRowsModel::addSuggestion(const QString &path, const QString &name, bool show)
{
    // The plan keeps the suggestion even when it is not to be shown now; the row is repainted only
    // if showing it took effect.
    m_plan.addSuggestion(path, name);
    if (!show)
        return;
    if (const std::optional<int> row = m_plan.showSuggestion(path))
        Q_EMIT dataChanged(index(*row, 0), index(*row, ColumnCount - 1));
}

void RenameRowsModel::rowsChanged()
{
    // Without rows the last index would be row -1, which is no valid index.
    if (!m_plan.rows().isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_plan.rows().size()) - 1, ColumnCount - 1));
}

void RenameRowsModel::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    // Flags have no change signal of their own, so the rows are announced as changed to make views
    // ask for them again.
    m_locked = locked;
    rowsChanged();
}

// The placeholder depends on the m_reading callback, whose answer can change without the model
// noticing; whoever changes it has to call this.
void RenameRowsModel::placeholdersChanged()
{
    if (!m_plan.rows().isEmpty())
        Q_EMIT dataChanged(index(0, NameColumn), index(int(m_plan.rows().size()) - 1, NameColumn), {PlaceholderRole});
}

int RenameRowsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_plan.rows().size());
}

int RenameRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RenameRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_plan.rows().size())
        return {};
    const RenamePlan::Row &row = m_plan.rows().at(index.row());
    switch (index.column()) {
    case IncludeColumn:
        if (role == Qt::CheckStateRole)
            return row.include ? Qt::Checked : Qt::Unchecked;
        // The check box has no text, so a screen reader is given the file's name for it.
        if (role == Qt::AccessibleTextRole)
            return row.item.name();
        return {};
    case ThumbnailColumn:
        if (role == Qt::DecorationRole) {
            // Until the loader has the picture, the file type's icon stands in; the loaded signal
            // connected in the constructor then has this cell fetched again.
            const std::optional<QImage> image = ThumbnailLoader::shared().image(row.item.path(), kThumbnailRequest);
            return QIcon(QPixmap::fromImage(image ? *image : mimeIconImage(row.item.path(), kThumbnailRequest)));
        }
        return {};
    default:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return row.newName;
        case CurrentNameRole:
        case Qt::ToolTipRole:
            return row.item.name();
        case ExtensionRole:
            return row.item.ext();
        case PlaceholderRole:
            // "Reading…" needs all three: a callback is set, it says reading is going on, and this
            // row still waits for its suggestion.
            return m_reading && m_reading() && m_plan.awaitsSuggestion(index.row()) ? QStringLiteral("Reading…")
                                                                                   : QStringLiteral("New name");
        case ProblemRole:
            return m_plan.problem(index.row()).value_or(QString());
        }
        return {};
    }
}

bool RenameRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The lock is enforced here as well as in flags(), so an editor left open when the rows are
    // locked can no longer change a name.
    if (m_locked || !index.isValid() || index.row() >= m_plan.rows().size())
        return false;
    bool changed = false;
    if (index.column() == IncludeColumn && role == Qt::CheckStateRole)
        changed = m_plan.setRowIncluded(index.row(), value.toInt() == Qt::Checked);
    else if (index.column() == NameColumn && role == Qt::EditRole)
        changed = m_plan.setRowName(index.row(), value.toString());
    else
        return false;
    // An unchanged value counts as accepted but sends no signals, so committing the same text
    // twice causes no second round of updates.
    if (!changed)
        return true;
    // The whole row is announced, not just the edited cell. rowsEdited() marks a change made
    // through the view; new options and suggestions send dataChanged without it.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    Q_EMIT rowsEdited();
    return true;
}

Qt::ItemFlags RenameRowsModel::flags(const QModelIndex &index) const
{
    // A locked row keeps its checkable and editable flags; losing ItemIsEnabled is what stops the
    // view and editorEvent() from acting on it.
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    // The thumbnail is shown as it is, also once the rows are locked.
    if (!m_locked || index.column() == ThumbnailColumn)
        flags |= Qt::ItemIsEnabled;
    if (index.column() == IncludeColumn)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Shared by paint() and the editor's geometry, so the text field opens exactly over the drawn one.
// For a cell at 0,0 that is 300 wide, with ".jpeg" measuring 30 and a caption height of 14, the
// field starts at 2,21 and is 300 - 42 - 8 = 250 wide. It never gets narrower than 40, even if the
// cell is.
QRect RenameNameDelegate::fieldRect(const QStyleOptionViewItem &option)
{
    // The same room for every extension, so that the fields line up.
    const int extWidth = option.fontMetrics.horizontalAdvance(QStringLiteral(".jpeg")) + 12;
    const QFontMetrics caption(scaledFont(option.font, captionScale));
    const int top = option.rect.top() + 3 + caption.height() + kLineGap;
    return QRect(option.rect.left() + 2, top, std::max(40, option.rect.width() - extWidth - 8), kFieldHeight);
}

// Draws the caption line, then the field, then the extension to its right. The painter is shared
// with other cells, so its font and pen are saved first and restored at the end.
void RenameNameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QFont captionFont = scaledFont(option.font, captionScale);
    const QFontMetrics caption(captionFont);
    const QColor secondary = secondaryText(option.palette);
    const bool enabled = option.state & QStyle::State_Enabled;
    painter->setFont(captionFont);
    const QRect nameRect(option.rect.left() + 2, option.rect.top() + 2, option.rect.width() - 4, caption.height() + 2);
    // A name that cannot be used says so where the current name stands.
    const QString problem = index.data(RenameRowsModel::ProblemRole).toString();
    painter->setPen(problem.isEmpty() ? secondary : kProblemColor);
    // Elided in the middle, so both the start and the end of a long name stay readable.
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      caption.elidedText(problem.isEmpty() ? index.data(RenameRowsModel::CurrentNameRole).toString()
                                                           : problem,
                                         Qt::ElideMiddle, nameRect.width()));

    const QRect field = fieldRect(option);
    // The picture is asked for at the paint device's own ratio, which keeps it sharp and unscaled
    // when copied.
    painter->drawPixmap(field.topLeft(),
                        fieldPicture(field.size(), tertiaryText(option.palette),
                                     option.palette.color(enabled ? QPalette::Base : QPalette::Window),
                                     painter->device()->devicePixelRatioF()));
    painter->setFont(option.font);
    const QString newName = index.data(Qt::DisplayRole).toString();
    const QRect textRect = field.adjusted(6, 0, -6, 0);
    if (newName.isEmpty()) {
        painter->setPen(secondary);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(RenameRowsModel::PlaceholderRole).toString());
    } else {
        painter->setPen(option.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(newName, Qt::ElideRight, textRect.width()));
    }
    const QString ext = index.data(RenameRowsModel::ExtensionRole).toString();
    if (!ext.isEmpty()) {
        painter->setPen(secondary);
        // The extension takes what is left of the cell: with a field from 2 to 251 in a cell
        // ending at 299, it starts at 256 and has 43 pixels.
        painter->drawText(QRect(field.right() + 5, field.top(), option.rect.right() - field.right() - 5, field.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QLatin1Char('.') + ext);
    }
    painter->restore();
}

QSize RenameNameDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics caption(scaledFont(option.font, captionScale));
    // Has to add up to the layout in fieldRect(): with a caption of 14 this is 3 + 14 + 4 + 24 + 3
    // = 48, so the field ends three pixels above the bottom. Change both together.
    return QSize(300, 3 + caption.height() + kLineGap + kFieldHeight + 3);
}

QWidget *RenameNameDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setPlaceholderText(index.data(RenameRowsModel::PlaceholderRole).toString());
    // Each keystroke reaches the row, so the Rename button counts the name
    // while it is typed.
    connect(editor, &QLineEdit::textEdited, this, [delegate = const_cast<RenameNameDelegate *>(this), editor] {
        // The const_cast is needed because createEditor() is const while emitting the signal is
        // not.
        Q_EMIT delegate->commitData(editor);
    });
    return editor;
}

void RenameNameDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The row tells of each keystroke it took; setting the same text again
    // would move the cursor to the end.
    auto *field = static_cast<QLineEdit *>(editor);
    const QString name = index.data(Qt::EditRole).toString();
    if (field->text() != name)
        field->setText(name);
}

void RenameNameDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

void RenameNameDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(fieldRect(option));
}

// Handles Tab and Shift+Tab in the name field instead of letting the base class move on to edit
// the next cell. With Ctrl or Alt held, the key is left to the base class.
bool RenameNameDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The list takes the focus back as the field closes; the same
            // key then moves it on from the list, which keeps Tab out of
            // its cells.
            QWidget *list = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
            // Commit comes before close, since the view lets go of the editor on closing. The list
            // was looked up beforehand for the same reason: it is the parent of the viewport that
            // holds the editor.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, NoHint);
            if (list) {
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
                QApplication::sendEvent(list, &again);
            }
            // Reports the key as handled, so the field does not process it a second time.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// Centres the style's own indicator size in the cell: an 18 by 18 box in a 40 by 48 cell sits 11
// from the left and 15 from the top.
QRect RenameCheckDelegate::boxRect(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, box, option.rect);
}

void RenameCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem box(option);
    box.rect = boxRect(option);
    // The focus state is removed from the copy because the focus ring is drawn by hand below, from
    // the original option.
    box.state &= ~QStyle::State_HasFocus;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
    drawCheckBoxOutline(painter, box.rect, option.palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        // Grown by 2 on each side, the two-wide ring covers 1 to 3 pixels outside the box and
        // leaves a gap of one.
        painter->drawRoundedRect(QRectF(box.rect).adjusted(-2, -2, 2, 2), 4, 4);
    }
    painter->restore();
}

bool RenameCheckDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Locked rows are not enabled, so clicks and keys end here.
    if (!(index.flags() & Qt::ItemIsEnabled) || !(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The whole cell is the target, not just the box, but the left button must be released
        // inside it.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true; // the second click flips it again, as with any check box
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Only asks for the opposite state; the model decides, and its dataChanged brings the repaint.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
