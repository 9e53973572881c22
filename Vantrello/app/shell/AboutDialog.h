#pragma once

class QDialog;
class QString;
class QWidget;

// "About Vantrello": the program's icon, name and version, and where it
// keeps its files (the data folder, the folder of the settings file
// `settingsPath`, the text cache at `textCachePath`), each path selectable
// so it can be copied, by the mouse or by the keyboard: the paths are Tab
// stops before Close, and the first has the focus when the dialog opens.
// Opened window-modal over `parent`; it
// deletes itself when closed, and returns at once. Main thread.
QDialog *showAboutDialog(QWidget *parent, const QString &settingsPath, const QString &textCachePath);
