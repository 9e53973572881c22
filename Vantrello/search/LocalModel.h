#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTimer;

// The live state of the local model that writes answers and names: a
// chat-completions server on this machine, the first that has a model to
// chat with of the one VantrelloModelURL names and the usual local servers
// (Ollama, then llama.cpp's llama-server), in that order. A server without
// such a model is passed over; when no server has one, the state names
// each server found and what it lacks. Checked when made, again before a
// question when the last check is older than a few seconds or failed, after
// any failed request, and every few seconds while a view that shows the
// state is on screen. VantrelloModelName picks the model (else the first
// listed that can chat; a server that does not list it lacks it);
// VantrelloModelKey is sent as a bearer token.
//
// Lives on the main thread; every signal and callback comes there.
// availabilityMessage() may be read from any thread.
class LocalModel : public QObject
{
    Q_OBJECT

public:
    enum class State { checking, available, unavailable };

    // Sentences of the states that a request can meet too.
    static QString notNowText();   // "The local model isn't available right now."
    static QString notReadyText(); // the model is still loading
    // The server wants a key: none was given, or the one given was refused.
    static QString keyText();

    // The servers looked for after the address set (if any), in order.
    static QStringList usualLocalServers();

    explicit LocalModel(QStringList localServers = usualLocalServers(), QObject *parent = nullptr);

    // The program's instance, made on first use (from any thread: it lives
    // on the main thread) with the servers of setSharedLocalServers(), or
    // the usual ones. Its first check starts at once.
    static LocalModel &shared();
    // Where the program's instance looks after the address set; tests
    // point it at their own servers (or none) so that what runs on this
    // machine never matters. Call before the first use of shared().
    static void setSharedLocalServers(const QStringList &servers);

    State state() const { return m_state; }
    // unavailable: why, in one sentence (or two lines: why, and what to do).
    const std::optional<QString> &message() const { return m_message; }
    // The server in use (its base address, ".../v1"), empty when none answers.
    const QString &base() const { return m_base; }
    // "Ollama", "llama-server", or empty when the server did not say.
    const QString &serverKind() const { return m_kind; }
    // The models to ask, in order: the first, then the next when the first
    // turns out not to chat.
    const QStringList &models() const { return m_models; }
    // The server and model in use, as Settings words it ("Using “llama3.2”
    // from Ollama at http://127.0.0.1:11434/v1."), else the state's sentence
    // ("Checking…" before it is known).
    QString serverLine() const;
    // The state as the views word it: "Checking…" before it is known, then
    // nothing when available, else the sentence. Any thread.
    std::optional<QString> availabilityMessage() const;

    // Checks the server now (one check at a time; a check under way for
    // an address no longer set starts over).
    void check();
    // Runs `then` on a later turn once the state is known and fresh: at
    // once when the model was available a few seconds ago at the address
    // still set, else after a new check. Not when `context` is gone.
    void whenKnown(QObject *context, std::function<void()> then);
    // A request failed: the state is checked again.
    void requestFailed();
    // The server refused a request for a reason of the whole server (it
    // wants a key, its model is loading), though its list of models
    // answered: the state says so until the next check.
    void requestRefused(const QString &sentence);
    // The server said `model` cannot chat: it is asked no more while the
    // state holds.
    void dropModel(const QString &model);
    // While `view` is shown, the state is checked every few seconds, so that
    // a server that starts or stops is seen.
    void follow(QObject *view);
    // Whether a check is under way or one is due: false once no view is
    // shown and the last check has ended.
    bool isLooking() const;

    // How long an available state is trusted, how long a check waits for the
    // server, and how often a shown view has the state checked. Tests
    // shorten them.
    void setIntervals(int freshMs, int checkTimeoutMs, int followMs);

Q_SIGNALS:
    void stateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Found
    {
        State state = State::unavailable;
        std::optional<QString> message;
        QString base;
        QString kind;
        QStringList models;
    };
    // A server that answered but cannot be used, and why.
    struct Lacking
    {
        enum class Why { key, loading, model, namedModel };
        QString base;
        QString kind;
        Why why;
    };
    static QString lackingSentence(const Lacking &server, bool alone);
    void tryServer(quint64 check, qsizetype next);
    void listed(quint64 check, qsizetype next, const QString &base, const QStringList &models, const QString &kind);
    void passOver(quint64 check, qsizetype next, const Lacking &server);
    void settle(quint64 check, const Found &found);
    void shownChanged(QObject *view, bool shown);
    void armFollowing();

    const QStringList m_localServers;
    State m_state = State::checking;
    std::optional<QString> m_message;
    QString m_base;
    QString m_kind;
    QStringList m_models;
    mutable QMutex m_lock; // guards m_state and m_message for other threads' reads
    QString m_checkedFor;  // the address set when the state was found
    // The check under way: the servers it looks at, in order, and those
    // that answered without a model to use.
    QStringList m_candidates;
    QList<Lacking> m_lacking;
    QDeadlineTimer m_fresh;
    quint64 m_check = 0;
    bool m_checking = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_waiting;
    QSet<QObject *> m_shown;
    QTimer *m_followTimer = nullptr;
    int m_freshMs = 5'000;
    int m_checkTimeoutMs = 3'000;
    int m_followMs = 5'000;
};
