#pragma once

#include <QString>
#include <QStringList>

// Sending files as mail attachments through the desktop's mail composer
// (xdg-email, looked up on PATH at each call). Main thread.

// Whether the desktop offers a mail composer for attachments.
bool canEmailFiles();

// The arguments handed to xdg-email for the files: one "--attach" per path,
// in order. Each path stays one argument, whatever characters it holds.
QStringList emailArguments(const QStringList &paths);

// Opens a new message with the files attached; returns at once. False when
// there is no composer or it could not be started.
bool emailFiles(const QStringList &paths);
