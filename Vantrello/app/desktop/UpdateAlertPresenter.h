#pragma once

#include <QMessageBox>

#include <functional>
#include <memory>

struct UpdateAlert;

// One of the update checker's alerts as a message box: the program's icon
// (a warning icon for warnings) in it and in its title bar, its texts as
// plain text, its buttons in order with the first as the default, and wide
// enough for the title bar to show the program's name beside its buttons.
std::unique_ptr<QMessageBox> updateAlertBox(const UpdateAlert &alert);

// Shows the alert modally, the program brought forward first; returns the
// index of the button that closed it. Main thread only.
int presentUpdateAlert(const UpdateAlert &alert);

// Calls `then` on a later turn of the event loop once no sheet or dialog is
// open modally (the welcome sheet among them) and no menu is, so that what
// it shows takes the focus from nothing the user is working in. Main thread.
void whenNoSheetIsOpen(std::function<void()> then);
