#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// What a confirmation before a move to the Trash says.
struct TrashConfirmation
{
    QString objectName;
    QString question;   // the title and the main text
    QString message;    // the informative text; none when empty
    QString moveTitle;  // the destructive button
};

// Opens an application-modal warning with the move button and Cancel over
// `parent`. Cancel is the default button and Escape chooses it, so a key
// pressed without looking never moves anything; `move` runs only when the
// user chose the move button. The box deletes itself when closed. Main
// thread.
QMessageBox *openTrashConfirmation(QWidget *parent, const TrashConfirmation &confirmation,
                                   const std::function<void()> &move);
