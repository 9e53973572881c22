#pragma once

#include <QWidget>

class QLabel;

// The line that tells how a batch of moves or renames went: a green
// checkmark when everything went, the orange warning triangle when anything
// could not be done, with the text kept as given; below it, one line per
// file that was not moved and why (the first kShownDetails, then how many
// more). Hidden until set. Main thread.
class ResultLine : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kShownDetails = 20;

    explicit ResultLine(qreal fontScale, QWidget *parent = nullptr);

    void setResult(const QString &text, bool warns, const QStringList &details = {});

    QLabel *textLabel() const { return m_text; }
    // The lines about single files; hidden when there are none.
    QLabel *detailsLabel() const { return m_details; }
    bool warns() const { return m_warns; }

private:
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_details = nullptr;
    bool m_warns = false;
};
