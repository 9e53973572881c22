#pragma once

#include <QIcon>
#include <QLabel>

// A label showing a symbol (symbolIcon()) as a picture of `side` pixels,
// drawn again when the palette changes, so that a symbol drawn in the
// palette's colours follows a switch between light and dark.
class SymbolLabel : public QLabel
{
public:
    SymbolLabel(QIcon symbol, int side, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void draw();

    QIcon m_symbol;
    int m_side;
};
