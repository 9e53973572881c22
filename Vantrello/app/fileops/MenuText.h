#pragma once

#include <QString>

// Text from data (a rule's or a tag's name) as a menu entry or a button
// shows it: a plain "&" would mark the next letter as the entry's shortcut
// and vanish, so it is doubled. Any thread.
QString menuText(const QString &text);
