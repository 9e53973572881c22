#pragma once

#include <QStringList>
#include <QWidget>

class AppState;

// Tags as chips that search for themselves ("Find more like this"): in one
// row when they fit `availableWidth`, else in rows of four. Object name
// "lookslikeTags". Main thread; the state must outlive the widget.
class FlowTags : public QWidget
{
    Q_OBJECT
public:
    FlowTags(const QStringList &tags, int availableWidth, AppState &app, QWidget *parent = nullptr);
};
