#pragma once

#include <QObject>

#include <functional>

// Asks the session bus whether a notification service
// (org.freedesktop.Notifications) answers, without waiting on the calling
// thread: `answer` runs later on `context`'s thread with the outcome (false
// without a session bus, without a service, or when it does not answer
// within a few seconds). Nothing runs when `context` is gone by then.
void askNotificationService(QObject *context, std::function<void(bool)> answer);
