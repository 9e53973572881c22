#pragma once

class QDialog;
class QString;
class QWidget;

// "About Vantrello": the program's icon, name and version, and where it
// keeps its files (the data and settings folders, the text cache at
// `textCachePath`), each path
// selectable so it can be copied. Opened window-modal over `parent`; it
// deletes itself when closed, and returns at once. Main thread.
QDialog *showAboutDialog(QWidget *parent, const QString &textCachePath);
