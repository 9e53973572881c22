#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

// A row of joined buttons of which exactly one is chosen, as segments.
// Choosing a segment by hand emits `picked` with its index. Main thread.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(const QStringList &labels, const QString &accessibleName, QWidget *parent = nullptr);

    int current() const;
    // Chooses the segment without emitting `picked`.
    void setCurrent(int index);
    QPushButton *segment(int index) const;

Q_SIGNALS:
    void picked(int index);

private:
    QButtonGroup *m_group = nullptr;
    QList<QPushButton *> m_segments;
};
