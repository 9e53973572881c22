#pragma once

#include "Vantrello/fileops/SortRule.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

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

    QCheckBox *enabledSwitch() const { return m_switch; }
    // Null when no file waits for the rule.
    QLabel *waitingLabel() const { return m_matches >= 1 ? m_waiting : nullptr; }
    void setMatches(int matches);
    QPushButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    QString summaryText() const;
    qreal drawnOpacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCheckBox *m_switch = nullptr;
    QLabel *m_waiting = nullptr;
    QPushButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    class ElidedLabel *m_summary = nullptr;
    int m_matches = -1;
    qreal m_opacity = 1.0;
};
