#pragma once

#include <QList>
#include <QWidget>

class FolderChip;
class QToolButton;

// The subfolder cards of the folder browser in rows that wrap at the width
// they are given, in the order given. More than three rows are cut to three
// with a "Show all" button at the end of the third; pressed, it shows every
// card and becomes "Show less". Cards that are cut are hidden, so Tab only
// reaches what shows. The height follows the width (heightForWidth). Main
// thread; takes the cards as its children.
class FolderChipFlow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int collapsedRows = 3;

    explicit FolderChipFlow(const QList<FolderChip *> &chips, QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The rows the cards take at the current width (all of them, also when cut).
    int rowCount() const;
    // The height of `rows` rows of cards with the margins.
    int heightOfRows(int rows) const;
    QToolButton *showAllButton() const { return m_toggle; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After the cards were cut to three rows again or all shown.
    void expandedChanged(bool expanded);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement
    {
        QList<QRect> chips;   // one per card shown, in order
        QRect toggle;         // empty when there is no button
        int rows = 0;         // of all the cards, at this width
        int height = 0;
    };
    Placement place(int width) const;
    void apply();

    QList<FolderChip *> m_chips;
    QToolButton *m_toggle = nullptr;
    bool m_expanded = false;
};
