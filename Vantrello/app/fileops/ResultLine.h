#pragma once

#include <QWidget>

class QLabel;

// The line that tells how a batch of moves or renames went: a green
// checkmark when everything went, the orange warning triangle when anything
// could not be done, with the text kept as given. Hidden until set. Main
// thread.
class ResultLine : public QWidget
{
    Q_OBJECT

public:
    explicit ResultLine(qreal fontScale, QWidget *parent = nullptr);

    void setResult(const QString &text, bool warns);

    QLabel *textLabel() const { return m_text; }
    bool warns() const { return m_warns; }

private:
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    bool m_warns = false;
};
