/*
 * Turns the labels into checkable buttons of one exclusive group. A label's index is at once its
 * button's id in the group, its place in m_segments and the number `picked` carries.
 */
#include "Vantrello/app/cleanup/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedPicker::SegmentedPicker(const QStringList &labels, const QString &accessibleName, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < labels.size(); ++index) {
        auto *segment = new QPushButton(labels[index], this);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        m_group->addButton(segment, index);
        row->addWidget(segment);
        m_segments.append(segment);
    }
    // An exclusive group starts with nothing checked; without labels it stays so, and current()
    // gives -1.
    if (!m_segments.isEmpty())
        m_segments.first()->setChecked(true);
    // idClicked answers clicks, not setChecked(), which keeps setCurrent() silent.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::picked);
}

int SegmentedPicker::current() const
{
    return m_group->checkedId();
}

void SegmentedPicker::setCurrent(int index)
{
    // An index without a button leaves the choice as it was.
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QPushButton *SegmentedPicker::segment(int index) const
{
    return m_segments.value(index);
}
