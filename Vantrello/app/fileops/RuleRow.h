#pragma once

#include "Vantrello/fileops/SortRule.h"

#include <QWidget>

#include <functional>

class QLabel;

// One rule of the auto-sort page: its switch, name, summary with
// destination, the number of files waiting for it, Edit and delete. The row
// only reports; the page writes the rule list. The count changes in place,
// as the library and so the plan change, without a new row. Main thread.
class RuleRow : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(bool enabled)> setEnabled;
        std::function<void()> onEdit;
        std::function<void()> onDelete;
    };

    RuleRow(const SortRule &rule, int matches, Actions actions, QWidget *parent = nullptr);

    void setMatches(int matches);
    // The opacity the row is drawn with: faded while the rule is off.
    qreal drawnOpacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_waiting = nullptr;
    int m_matches = -1;
    qreal m_opacity = 1.0;
};
