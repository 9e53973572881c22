#pragma once

#include "Vantrello/search/Intents.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QStringList>

#include <functional>

class AppState;
class IntentCalls;
class QDBusServiceWatcher;

// The intents as a D-Bus interface of the running program, on the object
// IntentsAdaptor::objectPath() under the name IntentsAdaptor::serviceName():
//   FindFiles(s query, i limit) -> as    file URLs, newest first
//   GetLatestDownload() -> s             a file URL
//   SearchInVantrello(s query)           shows the search in the main window
//   AskVantrello(s question) -> s        the reply text
// Every reply comes within Intents::replyWithinSeconds (20 s; the
// introspection says so), inside the bus's default timeout of 25 s.
// Failures are error replies whose message is the text the user sees. The
// titles, prompts and phrases are annotations of the interface.
//
// The adaptor lives on a thread of its own (BusReceiver), where the calls
// arrive: any program of the user can call, and a flood of calls or a huge
// argument must not queue up on the window's event loop. There a query or
// question over Intents::maxTextBytes is refused at once with
// tooLongError(), and a call while maxWaitingCalls wait for their replies
// with busyError(); only the calls taken on are handed to the main thread
// (IntentCalls), which answers them with delayed replies when ready. A call
// whose caller leaves the bus before its reply is stopped.
//
// A call's arguments are read whole before the adaptor sees them: the
// session bus passes messages up to 128 MiB, and QtDBus reads each into
// libdbus's buffer and then into QStrings (three times its size for a
// moment, on QtDBus's own thread; freed with the refusal). libdbus's own
// bound on a message size disconnects the program from the bus, so any
// program could take the intents off it with one message: the refusal
// here, off the window, is the bound.
class IntentsAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vantrello.Intents")
    Q_CLASSINFO("D-Bus Introspection", ""
"  <interface name=\"app.vantrello.Intents\">\n"
"    <annotation name=\"app.vantrello.Shortcut.LatestDownload\" value=\"Latest Download|arrow.down.circle|Get my latest download with Vantrello|Latest download in Vantrello\"/>\n"
"    <annotation name=\"app.vantrello.Shortcut.FindFiles\" value=\"Find Files|magnifyingglass|Find files with Vantrello|Search my files with Vantrello\"/>\n"
"    <annotation name=\"app.vantrello.Shortcut.AskVantrello\" value=\"Ask Vantrello|sparkles|Ask Vantrello|Ask Vantrello about my files\"/>\n"
"    <annotation name=\"app.vantrello.Shortcut.SearchInVantrello\" value=\"Search in Vantrello|text.magnifyingglass|Search in Vantrello\"/>\n"
"    <method name=\"FindFiles\">\n"
"      <annotation name=\"app.vantrello.Intent.Title\" value=\"Find Files\"/>\n"
"      <annotation name=\"app.vantrello.Intent.Summary\" value=\"Find ${query} with Vantrello\"/>\n"
"      <arg name=\"query\" type=\"s\" direction=\"in\">\n"
"        <annotation name=\"app.vantrello.Intent.Title\" value=\"Search\"/>\n"
"        <annotation name=\"app.vantrello.Intent.Prompt\" value=\"What should Vantrello look for?\"/>\n"
"      </arg>\n"
"      <arg name=\"limit\" type=\"i\" direction=\"in\">\n"
"        <annotation name=\"app.vantrello.Intent.Title\" value=\"Maximum Results\"/>\n"
"        <annotation name=\"app.vantrello.Intent.Default\" value=\"10\"/>\n"
"      </arg>\n"
"      <arg name=\"files\" type=\"as\" direction=\"out\"/>\n"
"    </method>\n"
"    <method name=\"GetLatestDownload\">\n"
"      <annotation name=\"app.vantrello.Intent.Title\" value=\"Get Latest Download\"/>\n"
"      <arg name=\"file\" type=\"s\" direction=\"out\"/>\n"
"    </method>\n"
"    <method name=\"SearchInVantrello\">\n"
"      <annotation name=\"app.vantrello.Intent.Title\" value=\"Search in Vantrello\"/>\n"
"      <annotation name=\"app.vantrello.Intent.OpensApp\" value=\"true\"/>\n"
"      <arg name=\"query\" type=\"s\" direction=\"in\">\n"
"        <annotation name=\"app.vantrello.Intent.Title\" value=\"Search\"/>\n"
"        <annotation name=\"app.vantrello.Intent.Prompt\" value=\"What should Vantrello search for?\"/>\n"
"      </arg>\n"
"    </method>\n"
"    <method name=\"AskVantrello\">\n"
"      <annotation name=\"app.vantrello.Intent.Title\" value=\"Ask Vantrello\"/>\n"
"      <annotation name=\"app.vantrello.Intent.RepliesWithinSeconds\" value=\"20\"/>\n"
"      <arg name=\"question\" type=\"s\" direction=\"in\">\n"
"        <annotation name=\"app.vantrello.Intent.Title\" value=\"Question\"/>\n"
"        <annotation name=\"app.vantrello.Intent.Prompt\" value=\"What would you like to know?\"/>\n"
"      </arg>\n"
"      <arg name=\"reply\" type=\"s\" direction=\"out\"/>\n"
"    </method>\n"
"  </interface>\n")

public:
    static QString serviceName() { return QStringLiteral("app.vantrello.Vantrello"); }
    static QString objectPath() { return QStringLiteral("/app/vantrello/Intents"); }
    static QString noDownloadsError() { return QStringLiteral("app.vantrello.Intents.Error.NoDownloads"); }
    static QString nothingFoundError() { return QStringLiteral("app.vantrello.Intents.Error.NothingFound"); }
    static QString tooLongError() { return QStringLiteral("app.vantrello.Intents.Error.TooLong"); }
    static QString stillReadingError() { return QStringLiteral("app.vantrello.Intents.Error.StillReading"); }
    static QString busyError() { return QStringLiteral("app.vantrello.Intents.Error.Busy"); }
    // "Vantrello is answering too many requests; try again in a moment."
    static const QString &busyText();
    static constexpr int maxWaitingCalls = 64;

    // Receiving thread: the calls taken on go to `calls`, which outlives the
    // adaptor (it ends the adaptor's thread before it goes).
    IntentsAdaptor(IntentCalls &calls, QDBusConnection bus, QObject *parent);

    // Offers the intents on `bus` under serviceName(): the main-thread object
    // that answers the calls, owned by `owner`, or nullptr when the bus
    // refused. Main thread; the intents and the state must outlive it.
    static QObject *publish(Intents &intents, AppState &app, QDBusConnection bus, QObject *owner);

    // Receiving thread: a call of `service` taken on has been answered or
    // stopped.
    void callEnded(const QString &service);

public Q_SLOTS:
    QStringList FindFiles(const QString &query, int limit, const QDBusMessage &message);
    QString GetLatestDownload(const QDBusMessage &message);
    void SearchInVantrello(const QString &query, const QDBusMessage &message);
    QString AskVantrello(const QString &question, const QDBusMessage &message);

private:
    // True when the call is taken on: its reply is then left to the main
    // thread. Otherwise the tooLongError() reply with `tooLongText` (when
    // `text` is over the limit) or the busyError() reply has been sent.
    bool takeOn(const QDBusMessage &message, const QString &text = {}, const QString &tooLongText = {});
    // Runs `work` on the main thread.
    void handOn(std::function<void(IntentCalls &calls)> work);
    // Stops the calls of a caller that leaves the bus, or has left.
    void watchCaller(const QString &service);

    IntentCalls &m_calls;
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_callers;
    // Calls taken on and not ended, by caller.
    QHash<QString, int> m_callsOf;
};
