#include "Vantrello/search/Intents.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/SearchFilter.h"

#include <QDateTime>
#include <QTimer>

namespace {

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
        for (qsizetype i = 0; i < std::min<qsizetype>(3, outcome.passages.size()); ++i)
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

void Intents::whenLibraryReady(QObject *call, std::function<void()> then, int checksLeft)
{
    // Right after launch the first scan may still be running: look again a
    // little later, at most checksLeft more times, then go on regardless.
    if (checksLeft <= 0 || !m_services.items().isEmpty()) {
        then();
        return;
    }
    QTimer::singleShot(m_services.libraryCheckIntervalMs, call,
                       [this, call, then = std::move(then), checksLeft]() mutable {
                           whenLibraryReady(call, std::move(then), checksLeft - 1);
                       });
}

void Intents::findFiles(const QString &query, int limit, QObject *call, std::function<void(const QStringList &)> done)
{
    whenLibraryReady(
        call,
        [this, call, query, limit, done = std::move(done)] {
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
                done);
        },
        m_services.libraryChecks);
}

void Intents::latestDownload(QObject *call, std::function<void(const std::optional<QString> &)> done)
{
    whenLibraryReady(
        call,
        [this, done = std::move(done)] {
            const QList<FileItem> downloads = m_services.recentDownloads();
            done(downloads.isEmpty() ? std::nullopt : std::optional<QString>(downloads.constFirst().path()));
        },
        m_services.libraryChecks);
}

// One ask call: it is answered once, by its run's end or by its deadline.
struct Intents::AskCall
{
    QObject *call = nullptr;
    std::function<void(const QString &)> done;
    bool answered = false;
    // Cancels the run when the caller goes before its answer.
    QMetaObject::Connection stop;
};

void Intents::ask(const QString &question, QObject *call, std::function<void(const QString &)> done)
{
    auto asking = std::make_shared<AskCall>(AskCall{call, std::move(done), false, {}});
    // The caller is answered within the limit whatever the model does: with
    // the matching files when the answer is not written by then. The run
    // itself goes on, and the Ask page shows its answer when it comes.
    QTimer::singleShot(m_services.askLimitMs, call, [this, asking] {
        if (asking->answered)
            return;
        QObject::disconnect(asking->stop);
        AskModel::Outcome now = m_model.outcome();
        if (m_model.thinking())
            now.answer.reset();
        answer(*asking, replyFrom(now));
    });
    whenLibraryReady(call, [this, question, asking] { askWhenIdle(question, asking); }, m_services.libraryChecks);
}

void Intents::answer(AskCall &asking, const QString &reply)
{
    if (asking.answered)
        return;
    asking.answered = true;
    asking.done(reply);
}

void Intents::askWhenIdle(const QString &question, const std::shared_ptr<AskCall> &asking)
{
    if (asking->answered)
        return;
    if (m_model.thinking()) {
        // Another question is being answered: this one waits its turn rather
        // than taking that question's answer for its own.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&m_model, &AskModel::thinkingChanged, asking->call, [this, connection, question, asking] {
            if (m_model.thinking())
                return;
            disconnect(*connection);
            askWhenIdle(question, asking);
        });
        return;
    }
    // The run ends either with `done` or, when the call stops first, cancelled.
    const bool started = m_model.ask(question, [this, asking](const AskModel::Outcome &outcome) {
        QObject::disconnect(asking->stop);
        answer(*asking, replyFrom(outcome));
    });
    if (!started) {
        answer(*asking, replyFrom(m_model.outcome()));
        return;
    }
    asking->stop = connect(asking->call, &QObject::destroyed, &m_model, &AskModel::cancel);
}
