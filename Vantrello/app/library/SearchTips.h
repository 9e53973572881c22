#pragma once

#include <QStringList>
#include <QWidget>

class AppState;

// "Search the way you talk": a heading, a line on what searches look at and
// the example searches as buttons in one row; a click makes the example the
// search text. Object name "searchTips". Main thread; the state must outlive
// the widget.
class SearchTips : public QWidget
{
    Q_OBJECT
public:
    explicit SearchTips(AppState &app, QWidget *parent = nullptr);

    static const QStringList &examples();
};
