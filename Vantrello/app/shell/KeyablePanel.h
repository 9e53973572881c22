#pragma once

#include <QPointer>
#include <QWidget>

// A floating panel: a frameless tool window above the others, on every
// virtual desktop, that takes the keyboard when shown but never counts as a
// main window (it keeps no application alive and is not the window that
// reopening brings back). Used for the quick-search panel and the shelf.
//
// It has no content of its own: setContent() puts one widget into it,
// filling it. The panel does not hide itself; its owner decides what losing
// the keyboard means (focusLost). Main thread only.
class KeyablePanel : public QWidget
{
    Q_OBJECT

public:
    explicit KeyablePanel(const QSize &size, QWidget *parent = nullptr);

    // Replaces the content; the previous content is deleted. The panel takes
    // ownership of `content`.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    // The panel stopped being the active window (the user clicked into
    // another window or program).
    void focusLost();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_content;
};
