#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class Defaults;
class QNetworkAccessManager;
class QNetworkReply;

// Compares dotted version strings piece by piece: pieces are decimal
// integers (an optional sign, then digits; anything else counts as 0),
// empty pieces are dropped and missing positions count as 0. Negative when
// `a` is older, 0 when the same, positive when `a` is newer.
int compareVersions(const QString &a, const QString &b);

// A decimal integer: an optional leading "+" or "-", then digits only.
std::optional<qint64> parseDecimalInteger(const QString &text);

// The running version: "CFBundleShortVersionString" of the bundle
// information, else "0"; and the running build: "CFBundleVersion" as a
// decimal integer, else 0.
QString currentVersion();
qint64 currentBuild();

// The host of the product's website, which the built-in feed lives on.
QString productWebsiteHost();

// The feed location: "VantrelloUpdateURL" of the bundle information when it
// is a non-empty valid URL, else the built-in https feed.
QUrl feedURL();

// Whether a feed may be asked at this address: https, or http(s) to a
// loopback address (tests and mirrors on this machine).
bool isAllowedFeedURL(const QUrl &url);

// One release as the feed describes it.
struct UpdateRelease
{
    QString version;
    std::optional<qint64> build;
    QString url;
    std::optional<QString> notes;
    std::optional<QString> minimumSystemVersion;

    friend bool operator==(const UpdateRelease &, const UpdateRelease &) = default;

    // Strict decoding of one JSON object: "version" and "url" must be
    // strings; "build" (an integral number), "notes" and
    // "minimumSystemVersion" (strings) may be missing or null; other members
    // are ignored. Anything else (not an object, wrong types, broken or
    // too deeply nested JSON) gives nothing.
    static std::optional<UpdateRelease> decode(const QByteArray &json);
};

// A modal alert the checker asks the application to show: its style, texts
// and buttons (the first is the default). The presenter returns the index
// of the button that closed it, and returns only once it was closed.
struct UpdateAlert
{
    enum class Style { informational, warning };
    Style style = Style::informational;
    QString message;
    QString informative;
    QStringList buttons;
};

// The informative text of the update alert for `release`, the running
// version `current`, the running system's name (as the paragraph on a too
// old system names it) and whether the running system is new enough.
QString updateAlertText(const UpdateRelease &release, const QString &current, const QString &systemName,
                        bool systemSupported);

// Checks the version feed for a newer release and tells the user in modal
// alerts. Main thread only.
//
// Settings: "autoCheckUpdates" (absent: on), "updateLastChecked" (the time
// of the last successful check, read once when the checker is made) and
// "updateSkippedVersion" (a version automatic checks stay quiet about).
//
// Signal order of a check: checkingChanged(true); at the end, after any
// alert was closed, availableChanged / lastCheckedChanged when they
// changed, then checkingChanged(false), then checkFinished.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // Automatic checks wait at least this long after the last check.
    static constexpr qint64 minimumIntervalSeconds = 72'000;
    // Feeds longer than this are not read.
    static constexpr qint64 maximumFeedBytes = 1 << 20;

    // What the checker needs of the outside world; every member has a
    // working default.
    struct Environment
    {
        std::function<QUrl()> feed = &feedURL;
        QString version = currentVersion();
        qint64 build = currentBuild();
        // The running system's version, major.minor.patch, and its name
        // ("Debian GNU/Linux"); empty: the running system's.
        QString systemVersion;
        QString systemName;
        std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
        std::chrono::milliseconds timeout{15'000};
        // Shows an alert modally; without one every alert counts as closed
        // with its last button (which changes nothing).
        std::function<int(const UpdateAlert &)> presentAlert;
        // Calls its argument (later) once the user is not busy in a sheet;
        // the alert of an automatic check waits for it. Absent: no wait.
        std::function<void(std::function<void()>)> waitUntilFree;
        // Opens a release's https address in the browser.
        std::function<void(const QUrl &)> openLink;
    };

    // The process-wide checker over the shared settings, created on first use.
    static UpdateChecker &shared();

    // `defaults` must outlive the checker.
    explicit UpdateChecker(Defaults &defaults, QObject *parent = nullptr);
    UpdateChecker(Defaults &defaults, Environment environment, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // The application installs the alerts (the engine shows no widgets)
    // and what an automatic check's alert waits for.
    void setAlertPresenter(std::function<int(const UpdateAlert &)> present,
                           std::function<void(std::function<void()>)> waitUntilFree = {});

    const std::optional<UpdateRelease> &available() const { return m_available; }
    bool checking() const { return m_checking; }
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    QString version() const { return m_environment.version; }
    qint64 build() const { return m_environment.build; }

    // When automatic checks are on and the last check is absent, in the
    // future, or at least minimumIntervalSeconds old, starts check(false) on
    // a later turn of the event loop; otherwise does nothing.
    void checkIfDue();

    // Starts a check and returns at once; refused (nothing happens) while a
    // check runs. With `userInitiated` the outcome is always shown and the
    // skipped version is ignored; otherwise only a newer release is shown,
    // once the environment says the user is free (the check runs until
    // then). A check the user asks for while that alert waits shows it at
    // once instead.
    void check(bool userInitiated);

    // Opens the release's address when it is a valid https URL.
    void openDownload(const UpdateRelease &release);
    // Whether the running system is at least the release's minimum.
    bool isSystemSupported(const UpdateRelease &release) const;

Q_SIGNALS:
    void availableChanged();
    void checkingChanged();
    void lastCheckedChanged();
    void checkFinished();

private:
    void finishRequest(QNetworkReply *reply, bool userInitiated, bool tooLarge);
    // Records a successful check; gives the release to tell of, if any.
    std::optional<UpdateRelease> succeed(const UpdateRelease &release, bool userInitiated);
    void alertThenEnd(const UpdateRelease &release, bool userInitiated);
    void showWaitingAlert();
    void fail(bool userInitiated);
    void end();
    int present(const UpdateAlert &alert);
    void showUpdateAlert(const UpdateRelease &release);
    void setAvailable(const std::optional<UpdateRelease> &release);
    void setChecking(bool checking);

    Defaults &m_defaults;
    Environment m_environment;
    QNetworkAccessManager *m_network = nullptr;
    std::optional<UpdateRelease> m_available;
    std::optional<UpdateRelease> m_waitingAlert; // an automatic check's, until the user is free
    bool m_checking = false;
    std::optional<QDateTime> m_lastChecked;
};
