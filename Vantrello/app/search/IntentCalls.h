#pragma once

#include "Vantrello/search/Intents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMultiHash>
#include <QObject>

#include <atomic>
#include <memory>

class AppState;
class BusReceiver;
class IntentsAdaptor;

// The intents' calls that the adaptor took on, answered on the main thread:
// each runs through the intents under an object of its own, and its delayed
// reply is sent when ready. Counts the calls taken on and not yet ended,
// for the adaptor's bound. Owns the thread that receives the calls and ends
// it first when it goes, so that nothing there reaches it afterwards. Main
// thread, but for admit(); the intents and the state must outlive it.
class IntentCalls : public QObject
{
public:
    IntentCalls(Intents &intents, AppState &app, QDBusConnection bus, QObject *parent);
    ~IntentCalls() override;

    // Offers `adaptor`'s object (its parent, without a parent of its own)
    // on the bus on a receiving thread of its own; false when the bus
    // refused. Once.
    bool publish(const QString &service, const QString &path, IntentsAdaptor *adaptor);

    // Any thread: takes one more call on and true, unless `bound` are taken
    // on already.
    bool admit(int bound);

    void findFiles(const QString &query, int limit, const QDBusMessage &message);
    void latestDownload(const QDBusMessage &message);
    void search(const QString &query, const QDBusMessage &message);
    void ask(const QString &question, const QDBusMessage &message);
    // Stops the calls of `service`, which left the bus: their answers are
    // wanted by no one.
    void callerLeft(const QString &service);

private:
    // The object of a call taken on: the call stops when it goes (once the
    // reply is sent, or when the caller left), and then it is counted off.
    QObject *startCall(const QDBusMessage &message);
    void sendFailure(const QDBusMessage &message, Intents::Failure failure);

    Intents &m_intents;
    AppState &m_app;
    QDBusConnection m_bus;
    std::atomic<int> m_taken{0};
    QMultiHash<QString, QObject *> m_callsOf;
    IntentsAdaptor *m_adaptor = nullptr;
    std::unique_ptr<BusReceiver> m_receiver;
};
