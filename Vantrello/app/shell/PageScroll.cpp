#include "Vantrello/app/shell/PageScroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea *pageScrollArea(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own (it could show no focus): Tab through the
    // page's controls scrolls each into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    return scroll;
}
