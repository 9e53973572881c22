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
    bool cancelIsDefault = false;
};

// Opens an application-modal warning with the move button and Cancel (also
// Escape) over `parent`; `move` runs when the user chose the move. The box
// deletes itself when closed. Main thread.
QMessageBox *openTrashConfirmation(QWidget *parent, const TrashConfirmation &confirmation,
                                   const std::function<void()> &move);
