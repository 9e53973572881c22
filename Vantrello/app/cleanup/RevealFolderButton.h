#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The borderless button at the end of a folder's line ("revealFolder"):
// a magnifying glass, "Show in <file manager>" as tooltip; a click shows
// `path` in the file manager.
QToolButton *revealFolderButton(const QString &path, QWidget *parent);
