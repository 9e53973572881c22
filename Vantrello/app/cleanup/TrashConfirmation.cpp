/*
 * Builds the warning box that stands before a move to the Trash and returns it already open,
 * without waiting for an answer.
 */
#include "Vantrello/app/cleanup/TrashConfirmation.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox *openTrashConfirmation(QWidget *parent, const TrashConfirmation &confirmation,
                                   const std::function<void()> &move)
{
    auto *box = new QMessageBox(QMessageBox::Warning, confirmation.question, confirmation.question,
                                QMessageBox::NoButton, parent);
    box->setObjectName(confirmation.objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    if (!confirmation.message.isEmpty())
        box->setInformativeText(confirmation.message);
    QPushButton *moveButton = box->addButton(confirmation.moveTitle, QMessageBox::DestructiveRole);
    moveButton->setObjectName(QStringLiteral("confirmMove"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // `move` is copied into the handler because this call returns while the box is still open.
    // With `parent` as the context, a parent destroyed first means the move no longer runs.
    QObject::connect(box, &QMessageBox::finished, parent, [box, moveButton, move] {
        if (box->clickedButton() == moveButton)
            move();
    });
    box->open();
    return box;
}
