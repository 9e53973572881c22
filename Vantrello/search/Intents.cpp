#include "Vantrello/search/Intents.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/SearchFilter.h"

#include <QDateTime>
#include <QTimer>

#include <optional>

namespace {

// A reply names at most this many files.
constexpr qsizetype namedFiles = 3;

QString bareName(const FileItem &item)
{
    if (item.ext() == QLatin1String("app") && item.name().size() > 4)
        return item.name().chopped(4);
    return item.name();
}

QString replyFrom(const AskModel::Outcome &outcome)
{
    // An answer cut short carries the note that says so, as on the Ask page.
    if (outcome.answer && outcome.note)
        return *outcome.answer + QStringLiteral("\n\n") + *outcome.note;
    if (outcome.answer)
        return *outcome.answer;
    if (!outcome.passages.isEmpty()) {
        QStringList names;
        for (qsizetype i = 0; i < std::min(namedFiles, outcome.passages.size()); ++i)
            names.append(bareName(outcome.passages[i].item));
        return QStringLiteral("These files match: ") + names.join(QStringLiteral(", "));
    }
    return QStringLiteral("I couldn't find anything about that.");
}

} // namespace

Intents::Intents(Services services, AskModel &model, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_model(model)
{
}

const QString &Intents::noDownloadsText()
{
    static const QString text = QStringLiteral("There are no downloads yet.");
    return text;
}

const QString &Intents::nothingFoundText()
{
    static const QString text = QStringLiteral("Vantrello didn't find any matching files.");
    return text;
}

const QString &Intents::stillReadingText()
{
    static const QString text = QStringLiteral("Vantrello is still reading your files; try again in a moment.");
    return text;
}

const QString &Intents::failureText(Failure failure)
{
    switch (failure) {
    case Failure::nothingFound:
        return nothingFoundText();
    case Failure::noDownloads:
        return noDownloadsText();
    case Failure::stillReading:
        break;
    }
    return stillReadingText();
}

bool Intents::fitsTextLimit(QStringView text)
{
    // A UTF-16 unit takes one to three bytes in UTF-8 (a pair of them four):
    // only a text between the two bounds is counted exactly.
    if (text.size() > maxTextBytes)
        return false;
    if (text.size() * 3 <= maxTextBytes)
        return true;
    return text.toUtf8().size() <= maxTextBytes;
}

const QString &Intents::queryTooLongText()
{
    static const QString text = QStringLiteral("The search text is too long (over 64 KB).");
    return text;
}

const QString &Intents::questionTooLongText()
{
    static const QString text = QStringLiteral("The question is too long (over 64 KB).");
    return text;
}

// One call's reply: given once, by its result or at its deadline,
// whichever comes first.
template <typename T>
struct Intents::Reply
{
    std::function<void(const Result<T> &)> done;
    bool given = false;

    void give(const Result<T> &result)
    {
        if (given)
            return;
        given = true;
        done(result);
    }
};

template <typename T>
std::shared_ptr<Intents::Reply<T>> Intents::replyFor(QObject *call, std::function<void(const Result<T> &)> done,
                                                     std::function<Result<T>()> atDeadline)
{
    auto reply = std::make_shared<Reply<T>>();
    reply->done = std::move(done);
    // A precise timer: a coarse one may fire a second late at this length.
    // It goes with the call.
    QTimer::singleShot(m_services.replyWithinMs, Qt::PreciseTimer, call,
                       [reply, atDeadline = std::move(atDeadline)] {
                           if (!reply->given)
                               reply->give(atDeadline ? atDeadline() : Result<T>(Failure::stillReading));
                       });
    return reply;
}

void Intents::whenLibraryReady(QObject *call, QDeadlineTimer wait, std::function<void(bool stillReading)> then)
{
    // Right after launch the first scan may still be running: look again a
    // little later, until the wait is over. The wait is counted in wall
    // time: on a busy machine every timer fires late, and a count of checks
    // would last far longer than planned.
    if (!m_services.items().isEmpty()) {
        then(false);
        return;
    }
    if (wait.hasExpired()) {
        then(m_services.reading && m_services.reading());
        return;
    }
    const int pause = int(std::clamp<qint64>(wait.remainingTime(), 0, m_services.libraryCheckIntervalMs));
    QTimer::singleShot(pause, Qt::PreciseTimer, call, [this, call, wait, then = std::move(then)]() mutable {
        whenLibraryReady(call, wait, std::move(then));
    });
}

void Intents::findFiles(const QString &query, int limit, QObject *call,
                        std::function<void(const Result<QStringList> &)> done)
{
    auto reply = replyFor<QStringList>(call, std::move(done));
    const QDeadlineTimer wait(m_services.libraryWaitMs);
    whenLibraryReady(call, wait, [this, call, query, limit, reply](bool stillReading) {
        if (stillReading) {
            reply->give(Failure::stillReading);
            return;
        }
        const QDateTime now = QDateTime::currentDateTime();
        const QList<FileItem> items = m_services.items();
        const IndexedTexts texts = m_services.texts();
        const QHash<QString, QStringList> labels = m_services.labels();
        const qsizetype keep = std::max(limit, 1);
        // A query can be a whole pasted page: it is read off the main thread.
        runInBackground(
            TaskPriority::UserInitiated, call,
            [query, now, items, texts, labels, keep] {
                const QList<SearchFilter> filters = SearchFilter::parse(query, now);
                QList<FileItem> matches = SearchFilter::apply(filters, items, texts, labels);
                sortByRecency(matches);
                QStringList paths;
                for (qsizetype i = 0; i < std::min(keep, matches.size()); ++i)
                    paths.append(matches[i].path());
                return paths;
            },
            [reply](const QStringList &paths) {
                if (paths.isEmpty())
                    reply->give(Failure::nothingFound);
                else
                    reply->give(paths);
            });
    });
}

void Intents::latestDownload(QObject *call, std::function<void(const Result<QString> &)> done)
{
    auto reply = replyFor<QString>(call, std::move(done));
    whenLibraryReady(call, QDeadlineTimer(m_services.libraryWaitMs), [this, reply](bool stillReading) {
        if (stillReading) {
            reply->give(Failure::stillReading);
            return;
        }
        const QList<FileItem> downloads = m_services.recentDownloads();
        if (downloads.isEmpty())
            reply->give(Failure::noDownloads);
        else
            reply->give(downloads.constFirst().path());
    });
}

// One ask call: its question, its reply, and the files found for it.
struct Intents::AskCall
{
    QObject *call = nullptr;
    QString question;
    std::shared_ptr<Reply<QString>> reply;
    // The files that match this question, once its run or its own
    // retrieval found them.
    std::optional<QList<RetrievedPassage>> passages;
    bool retrieving = false;
    // Whether the model's run under way is this call's.
    bool running = false;
    // Cancels the run when the caller goes before its answer.
    QMetaObject::Connection stop;
};

void Intents::ask(const QString &question, QObject *call, std::function<void(const Result<QString> &)> done)
{
    auto asking = std::make_shared<AskCall>();
    asking->call = call;
    asking->question = question;
    // When the answer is not written in time, the caller gets the files of
    // its own question. The run itself goes on, and the Ask page shows its
    // answer when it comes.
    asking->reply = replyFor<QString>(call, std::move(done), [asking]() -> Result<QString> {
        QObject::disconnect(asking->stop);
        if (!asking->passages)
            return Failure::stillReading;
        return replyFrom(AskModel::Outcome{asking->question, std::nullopt, std::nullopt, *asking->passages});
    });
    whenLibraryReady(call, QDeadlineTimer(m_services.libraryWaitMs), [this, asking](bool stillReading) {
        if (stillReading)
            asking->reply->give(Failure::stillReading);
        else
            askWhenIdle(asking);
    });
}

void Intents::askWhenIdle(const std::shared_ptr<AskCall> &asking)
{
    if (asking->reply->given)
        return;
    if (m_model.thinking()) {
        // Another question is being answered: this one waits its turn rather
        // than taking that question's answer for its own, and meanwhile
        // finds its own files for a reply in time.
        retrieveOwnFiles(asking);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&m_model, &AskModel::thinkingChanged, asking->call, [this, connection, asking] {
            if (m_model.thinking())
                return;
            disconnect(*connection);
            askWhenIdle(asking);
        });
        return;
    }
    // The run ends either with `done` or, when the call stops first, cancelled.
    const bool started = m_model.ask(asking->question, [asking](const AskModel::Outcome &outcome) {
        asking->running = false;
        QObject::disconnect(asking->stop);
        asking->reply->give(replyFrom(outcome));
    });
    if (!started) {
        asking->reply->give(replyFrom(m_model.outcome()));
        return;
    }
    asking->running = true;
    connect(&m_model, &AskModel::passagesChanged, asking->call, [this, asking] {
        if (asking->running)
            asking->passages = m_model.passages();
    });
    asking->stop = connect(asking->call, &QObject::destroyed, &m_model, &AskModel::cancel);
}

void Intents::retrieveOwnFiles(const std::shared_ptr<AskCall> &asking)
{
    if (asking->retrieving)
        return;
    asking->retrieving = true;
    runInBackground(
        TaskPriority::UserInitiated, asking->call,
        [question = asking->question, items = m_services.items(), texts = m_services.texts(),
         labels = m_services.labels()] { return retrievePassages(question, items, texts, labels, namedFiles); },
        [asking](const QList<RetrievedPassage> &passages) {
            if (!asking->passages)
                asking->passages = passages;
        });
}
