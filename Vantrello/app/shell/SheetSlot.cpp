#include "Vantrello/app/shell/SheetSlot.h"

#include <QDialog>
#include <QEvent>

SheetSlot::SheetSlot(QObject *parent)
    : QObject(parent)
{
}

SheetSlot::~SheetSlot()
{
    // The owner goes: its sheet goes with it, and nobody is told.
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_sheet) {
        m_sheet->removeEventFilter(this);
        disconnect(m_sheet, nullptr, this, nullptr);
        m_sheet->deleteLater();
    }
}

void SheetSlot::open(QDialog *sheet)
{
    close();
    m_sheet = sheet;
    m_shown = false;
    sheet->installEventFilter(this);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet == sheet)
            release();
    });
    // A sheet deleted with its window never finishes. Only this sheet's
    // signals reach the slot until it lets go of it.
    connect(sheet, &QObject::destroyed, this, [this] {
        m_sheet = nullptr; // nothing more is asked of a widget being destroyed
        release();
    });
    present();
}

void SheetSlot::close()
{
    if (!m_sheet)
        return;
    if (m_shown && m_sheet->isVisible())
        m_sheet->close();
    // Not shown yet, or it would not close: it goes all the same.
    if (m_sheet)
        release();
}

void SheetSlot::present()
{
    QDialog *sheet = m_sheet;
    if (!sheet || m_shown)
        return;
    QWidget *window = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    if (window && !window->isVisible()) {
        // A sheet shown before its window would come up behind it, or alone:
        // it waits for the window. A window the program hid is shown again,
        // as something in it was asked for.
        if (!m_window) {
            m_window = window;
            window->installEventFilter(this);
        }
        if (window->testAttribute(Qt::WA_WState_ExplicitShowHide))
            window->show();
        return;
    }
    if (window && window->isMinimized()) {
        // A sheet over a minimised window is minimised with it by some
        // window managers, and the window stays blocked by a sheet no one sees.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    if (sheet->windowModality() == Qt::NonModal)
        sheet->setWindowModality(Qt::WindowModal);
    m_shown = true;
    sheet->show();
    if (m_sheet == sheet && !sheet->isVisible())
        release();
}

void SheetSlot::release()
{
    QDialog *sheet = m_sheet;
    const bool shown = m_shown;
    m_sheet = nullptr;
    m_shown = false;
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window = nullptr;
    }
    if (sheet) {
        sheet->removeEventFilter(this);
        disconnect(sheet, nullptr, this, nullptr);
        if (sheet->isVisible())
            sheet->hide();
        sheet->deleteLater();
    }
    Q_EMIT closed(shown);
}

bool SheetSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        m_window->removeEventFilter(this);
        m_window = nullptr;
        // After the window's own showing, so that the sheet comes above it.
        QMetaObject::invokeMethod(this, &SheetSlot::present, Qt::QueuedConnection);
    } else if (watched == m_sheet && m_shown && event->type() == QEvent::Hide && !event->spontaneous()) {
        // Hidden, by its own buttons or by anything else: no longer open.
        release();
    }
    return QObject::eventFilter(watched, event);
}
