#pragma once

#include <QWidget>

// "KEEP" in small heavy white letters on a green capsule: marks the member
// of a duplicate group that stays. Main thread.
class KeepBadge : public QWidget
{
    Q_OBJECT

public:
    explicit KeepBadge(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont badgeFont() const;
};
