#pragma once

#include <QDialog>
#include <QPointer>

// The place of one sheet over a window: at most one sheet at a time, shown
// whenever it is asked for, and never in the way of the next one.
//
// open() shows the sheet modal over its parent's window (window-modal
// unless the sheet chose another modality): a minimised window is restored
// first, and a window that has not been shown yet gets its sheet once it
// is. The sheet counts as open from open() until it is finished, hidden or
// destroyed, whichever comes first; closed() then tells so once, also for a
// sheet that never showed. A sheet that closed is no longer open even while
// its deletion is still pending, so a request in the same turn of the event
// loop gets a sheet of its own.
//
// The slot owns the sheets given to it: one it lets go of is deleted (later)
// if it has not been already. Main thread.
class SheetSlot : public QObject
{
    Q_OBJECT

public:
    explicit SheetSlot(QObject *parent = nullptr);
    ~SheetSlot() override;

    // The open sheet; null when none is.
    QDialog *sheet() const { return m_sheet; }

    // Shows `sheet`, which has a parent widget; an open sheet is closed first.
    void open(QDialog *sheet);
    // Closes the open sheet as its Escape key would.
    void close();

Q_SIGNALS:
    // The open sheet went; `shown` tells whether it ever showed.
    void closed(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present();
    void release();

    QPointer<QDialog> m_sheet;
    QPointer<QWidget> m_window; // the sheet's window, while the sheet waits for it
    bool m_shown = false;
};
