#include "Vantrello/app/desktop/UpdateAlertPresenter.h"

#include "Vantrello/desktop/UpdateChecker.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

int presentUpdateAlert(const UpdateAlert &alert)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Vantrello"));
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    // Release notes come from the network: shown as plain text only.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    if (alert.style == UpdateAlert::Style::warning)
        box.setIcon(QMessageBox::Warning);
    else
        box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    QList<QAbstractButton *> buttons;
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    // Closed without a button (Escape, the window's close box): the last
    // button, which changes nothing.
    return index >= 0 ? index : static_cast<int>(buttons.size()) - 1;
}
