#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;
class UndoHistory;

// The notice of the undo history at the top of the main window: its text
// ("3 files moved to the Trash"), an Undo button while it offers one, and a
// close button that dismisses it. Hidden while there is no notice. Main
// thread; the history must outlive it.
class UndoNotice : public QFrame
{
    Q_OBJECT

public:
    explicit UndoNotice(UndoHistory &history, QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }
    QPushButton *undoButton() const { return m_undo; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showNotice();
    void updateIcon();

    UndoHistory &m_history;
    QLabel *m_text = nullptr;
    QPushButton *m_undo = nullptr;
    QToolButton *m_close = nullptr;
};
