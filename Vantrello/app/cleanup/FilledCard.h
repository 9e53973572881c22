#pragma once

#include <QWidget>

class QVBoxLayout;

// A card of a page: a column with 18 pt padding and 12 pt spacing on a
// rounded rectangle (radius 18) of the text colour at 4 % opacity. Main
// thread.
class FilledCard : public QWidget
{
    Q_OBJECT

public:
    explicit FilledCard(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
};
