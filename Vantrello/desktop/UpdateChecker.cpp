/*
 * Fetches a JSON description of the newest release, compares it with the running version and
 * offers the download in an alert. A check goes from check() through the network reply to
 * finishRequest(), where succeed() or fail() settles the result. A newer release then waits in
 * m_waitingAlert until it may be shown. m_checking stays true along that whole path and keeps a
 * second check from starting, so each path has to reach end() before another check can run.
 */
#include "Vantrello/desktop/UpdateChecker.h"

#include "Vantrello/platform/BundleInfo.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/LoopbackHttp.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

const QString kAutoCheckKey = QStringLiteral("autoCheckUpdates");
const QString kLastCheckedKey = QStringLiteral("updateLastChecked");
const QString kSkippedKey = QStringLiteral("updateSkippedVersion");
const QString kWebsiteHost = QStringLiteral("vantrello.app");

// Empty pieces are skipped and pieces that are not whole numbers count as 0, so "1.2-beta.3" gives
// 1, 0, 3.
QList<qint64> versionPieces(const QString &version)
{
    QList<qint64> pieces;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        pieces.append(parseDecimalInteger(piece).value_or(0));
    return pieces;
}

// The running system's version as major.minor.patch; the distribution's
// version stands for the operating system's.
QString runningSystemVersion()
{
    QList<qint64> pieces = versionPieces(QSysInfo::productVersion());
    // A distribution version of "12" becomes "12.0.0"; pieces after the third are dropped.
    while (pieces.size() < 3)
        pieces.append(0);
    return QStringLiteral("%1.%2.%3").arg(pieces[0]).arg(pieces[1]).arg(pieces[2]);
}

// The running system's name without its version ("Debian GNU/Linux" of
// "Debian GNU/Linux 12 (bookworm)"), for texts that name the system.
QString runningSystemName()
{
    QString name = QSysInfo::prettyProductName();
    const QString version = QSysInfo::productVersion();
    const qsizetype at = version.isEmpty() ? -1 : name.indexOf(version);
    // Position 0 is not cut at, since that would leave an empty name.
    if (at > 0)
        name.truncate(at);
    else if (const qsizetype bracket = name.indexOf(QLatin1Char('(')); bracket > 0)
        name.truncate(bracket);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("the system") : name;
}

// A missing or null field gives nothing and is no error. Another type clears `valid`, which is
// never set back to true here, so a caller can read several fields and test it once.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool &valid)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        valid = false;
    return value.toString();
}

} // namespace

// Accepts an optional sign followed by ASCII digits alone; empty text and a lone sign give
// nothing.
std::optional<qint64> parseDecimalInteger(const QString &text)
{
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    // Needed before the conversion because toLongLong() would let surrounding white space through.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // With the digits checked, what still fails here is a number that does not fit 64 bits.
    if (!ok)
        return std::nullopt;
    return value;
}

// Compares piece by piece as numbers, so "1.10" is above "1.9". The shorter version is filled up
// with zeros, which makes "1.2" equal to "1.2.0".
int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionPieces(a);
    const QList<qint64> right = versionPieces(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 l = left.value(i, 0);
        const qint64 r = right.value(i, 0);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

// Without a value in the bundle the version is "0", which sorts below any release with a piece
// above zero.
QString currentVersion()
{
    return bundleInfoValue(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
}

qint64 currentBuild()
{
    const std::optional<QString> value = bundleInfoValue(QStringLiteral("CFBundleVersion"));
    // A missing or unreadable build counts as 0, so a feed with the same version and a positive
    // build is then newer.
    return value ? parseDecimalInteger(*value).value_or(0) : 0;
}

QString productWebsiteHost()
{
    return kWebsiteHost;
}

QUrl feedURL()
{
    const std::optional<QString> value = bundleInfoValue(QStringLiteral("VantrelloUpdateURL"));
    if (value && !value->isEmpty()) {
        const QUrl url(*value, QUrl::StrictMode);
        // A configured address needs a scheme and a host, otherwise the built-in one below is
        // used. Plain http gets through here and is judged later by isAllowedFeedURL().
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
            return url;
    }
    return QUrl(QStringLiteral("https://%1/version.json").arg(kWebsiteHost));
}

// Applied to the first address and to every redirect target alike. A host that cannot be classed
// as loopback is refused for http.
bool isAllowedFeedURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && hostIsLoopbackAsWritten(url.host()).value_or(false);
}

// Version and url are required strings; the other fields may be missing or null. An optional field
// of the wrong type rejects the whole release rather than being dropped, so a caller never sees a
// half-read one.
std::optional<UpdateRelease> UpdateRelease::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (!version.isString() || !url.isString())
        return std::nullopt;

    UpdateRelease release;
    release.version = version.toString();
    release.url = url.toString();
    const QJsonValue build = object.value(QStringLiteral("build"));
    if (!build.isUndefined() && !build.isNull()) {
        // An integer, also when written as 53.0; fractions and numbers
        // beyond 64 bits are not one.
        const double number = build.toDouble(std::nan(""));
        // The limit lies below 2^53, up to which a double holds every integer exactly, so the cast
        // below loses nothing: 53.0 becomes 53, while 53.5 is rejected.
        if (!build.isDouble() || !std::isfinite(number) || std::trunc(number) != number
            || std::abs(number) > 9.0e15)
            return std::nullopt;
        release.build = static_cast<qint64>(number);
    }
    bool valid = true;
    release.notes = optionalString(object, QStringLiteral("notes"), valid);
    release.minimumSystemVersion = optionalString(object, QStringLiteral("minimumSystemVersion"), valid);
    if (!valid)
        return std::nullopt;
    return release;
}

QString updateAlertText(const UpdateRelease &release, const QString &current, const QString &systemName,
                        bool systemSupported)
{
    QString text = QStringLiteral("You have version %1.").arg(current);
    if (release.notes && !release.notes->isEmpty())
        text += QStringLiteral("\n\nWhat’s new:\n") + *release.notes;
    if (!systemSupported)
        text += QStringLiteral("\n\nThis update needs %1 %2 or later.")
                    .arg(systemName, release.minimumSystemVersion.value_or(QString()));
    text += QStringLiteral("\n\nDownload the new version and install it in place of this one. "
                           "Your settings stay as they are.");
    return text;
}

UpdateChecker &UpdateChecker::shared()
{
    // Never released: the update timer may reach it until exit.
    static UpdateChecker *checker = new UpdateChecker(Defaults::shared());
    return *checker;
}

UpdateChecker::UpdateChecker(Defaults &defaults, QObject *parent)
    : UpdateChecker(defaults, Environment(), parent)
{
}

UpdateChecker::UpdateChecker(Defaults &defaults, Environment environment, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_environment(std::move(environment))
    , m_lastChecked(defaults.dateValue(kLastCheckedKey))
{
    // Only fields the caller left empty are filled in from the running system, so an environment
    // can bring its own values.
    if (m_environment.systemVersion.isEmpty())
        m_environment.systemVersion = runningSystemVersion();
    if (m_environment.systemName.isEmpty())
        m_environment.systemName = runningSystemName();
    if (!m_environment.openLink)
        m_environment.openLink = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::setAlertPresenter(std::function<int(const UpdateAlert &)> present,
                                      std::function<void(std::function<void()>)> waitUntilFree)
{
    m_environment.presentAlert = std::move(present);
    m_environment.waitUntilFree = std::move(waitUntilFree);
}

void UpdateChecker::checkIfDue()
{
    if (!m_defaults.boolValue(kAutoCheckKey, true))
        return;
    // A last check in the future (a clock that was wrong, or set back)
    // counts as due: waiting for it would stop the checks for as long.
    if (m_lastChecked) {
        const qint64 elapsed = m_lastChecked->secsTo(m_environment.now());
        // With no stored date this test is not reached and the check is due.
        if (elapsed >= 0 && elapsed < minimumIntervalSeconds)
            return;
    }
    // Runs in a later turn of the event loop, after the caller has returned; with `this` as
    // context it is dropped if the checker is destroyed first.
    QTimer::singleShot(0, this, [this] { check(false); });
}

void UpdateChecker::check(bool userInitiated)
{
    if (m_checking) {
        // The user asks now: what an automatic check found is the answer.
        if (userInitiated)
            showWaitingAlert();
        return;
    }
    // Set before the first step that can fail, since the matching end() is what clears it.
    setChecking(true);

    const QUrl url = m_environment.feed();
    // A feed over plain http could be rewritten on the way: only https, or
    // this machine, is asked.
    if (!isAllowedFeedURL(url)) {
        fail(userInitiated);
        end();
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // The answer must come from the server: a cached feed could hide a new release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Under this policy Qt follows a redirect only after redirectAllowed(), which lets the handler
    // below hold each hop to the same rule as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(m_environment.timeout.count()));
    QNetworkReply *reply = m_network->get(request);
    // Shared by two handlers that outlive this function. The finished handler reads it when it
    // runs, not when it is connected.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (isAllowedFeedURL(target))
            Q_EMIT reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        if (received > maximumFeedBytes && !*tooLarge) {
            *tooLarge = true;
            // abort() leads to finished(), so the flag has to be set before this call.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated, tooLarge] {
        finishRequest(reply, userInitiated, *tooLarge);
    });
}

void UpdateChecker::finishRequest(QNetworkReply *reply, bool userInitiated, bool tooLarge)
{
    // Deferred because this runs inside a signal of the reply itself.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<UpdateRelease> release;
    if (!tooLarge && reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200) {
        // One byte above the limit is enough to tell a body that just fits from one that is too
        // long.
        const QByteArray body = reply->read(maximumFeedBytes + 1);
        if (body.size() <= maximumFeedBytes)
            release = UpdateRelease::decode(body);
    }
    std::optional<UpdateRelease> newer;
    if (release)
        newer = succeed(*release, userInitiated);
    else
        fail(userInitiated);
    if (newer)
        alertThenEnd(*newer, userInitiated);
    else
        end();
}

// The check stays open while the alert waits: end() is called by showWaitingAlert() and not here.
void UpdateChecker::alertThenEnd(const UpdateRelease &release, bool userInitiated)
{
    m_waitingAlert = release;
    // An alert nobody asked for must not come over a sheet in use (a click
    // meant for it would land on "Download Update").
    if (userInitiated || !m_environment.waitUntilFree) {
        showWaitingAlert();
        return;
    }
    // The callback may be kept for a long time, and the QPointer turns it into nothing once the
    // checker is gone.
    m_environment.waitUntilFree([checker = QPointer<UpdateChecker>(this)] {
        if (checker)
            checker->showWaitingAlert();
    });
}

void UpdateChecker::showWaitingAlert()
{
    if (!m_waitingAlert)
        return;
    // Taken out before it is shown, so a second call, from the waiting callback or from a user's
    // check, finds nothing and neither repeats the alert nor calls end() twice.
    const UpdateRelease release = *std::exchange(m_waitingAlert, std::nullopt);
    showUpdateAlert(release);
    end();
}

std::optional<UpdateRelease> UpdateChecker::succeed(const UpdateRelease &release, bool userInitiated)
{
    const QDateTime now = m_environment.now();
    // Stored for every readable answer, whether or not it is newer. fail() leaves the date alone,
    // so a failed check does not put off the next one.
    m_defaults.setDate(kLastCheckedKey, now);
    if (m_lastChecked != now) {
        m_lastChecked = now;
        Q_EMIT lastCheckedChanged();
    }
    const QString skipped = m_defaults.stringValue(kSkippedKey);
    const int order = compareVersions(release.version, m_environment.version);
    // The build decides between equal versions: running build 52 against 53 in the feed is newer,
    // while a feed without a build counts as 0.
    bool newer = order > 0 || (order == 0 && m_environment.build < release.build.value_or(0));
    // Skipping holds back automatic checks only; a user who asks still sees the release. The texts
    // must match exactly, so skipping "1.4" does not cover "1.4.0". The key must also be present,
    // so that an unset one is not taken for a skipped version.
    if (!userInitiated && release.version == skipped && m_defaults.value(kSkippedKey))
        newer = false;
    if (newer) {
        setAvailable(release);
        return release;
    }
    // Withdraws a release that an earlier check had made available.
    setAvailable(std::nullopt);
    if (userInitiated) {
        present({UpdateAlert::Style::informational, QStringLiteral("You’re up to date"),
                 QStringLiteral("Vantrello %1 is the newest version.").arg(m_environment.version),
                 {QStringLiteral("OK")}});
    }
    return std::nullopt;
}

void UpdateChecker::fail(bool userInitiated)
{
    // Automatic checks fail silently, and a release found earlier stays available.
    if (!userInitiated)
        return;
    present({UpdateAlert::Style::warning, QStringLiteral("Couldn’t check for updates"),
             QStringLiteral("Check your internet connection and try again."), {QStringLiteral("OK")}});
}

void UpdateChecker::end()
{
    // Cleared before the signal, so that a listener may start the next check straight away.
    setChecking(false);
    Q_EMIT checkFinished();
}

int UpdateChecker::present(const UpdateAlert &alert)
{
    if (!m_environment.presentAlert)
        return static_cast<int>(alert.buttons.size()) - 1;
    return m_environment.presentAlert(alert);
}

void UpdateChecker::showUpdateAlert(const UpdateRelease &release)
{
    const UpdateAlert alert{UpdateAlert::Style::informational,
                            QStringLiteral("Vantrello %1 is available").arg(release.version),
                            updateAlertText(release, m_environment.version, m_environment.systemName, isSystemSupported(release)),
                            {QStringLiteral("Download Update"), QStringLiteral("Later"),
                             QStringLiteral("Skip This Version")}};
    // The numbers are positions in the button list above, so the two must change together. "Later"
    // is 1 and leaves the release available.
    switch (present(alert)) {
    case 0:
        openDownload(release);
        break;
    case 2:
        m_defaults.setValue(kSkippedKey, release.version);
        setAvailable(std::nullopt);
        break;
    default:
        break;
    }
}

void UpdateChecker::openDownload(const UpdateRelease &release)
{
    // The address comes from the network: only a web page is opened, never
    // a local file or another program's scheme.
    const QUrl url(release.url, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        m_environment.openLink(url);
}

// A system exactly at the minimum is supported: "12.4.0" meets "12.4", while "12.0.0" does not.
// The result only changes the alert's text; the download is offered either way.
bool UpdateChecker::isSystemSupported(const UpdateRelease &release) const
{
    if (!release.minimumSystemVersion)
        return true;
    return compareVersions(m_environment.systemVersion, *release.minimumSystemVersion) >= 0;
}

void UpdateChecker::setAvailable(const std::optional<UpdateRelease> &release)
{
    // Finding the same release again stays quiet; observers hear only of a change.
    if (m_available == release)
        return;
    m_available = release;
    Q_EMIT availableChanged();
}

void UpdateChecker::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    // Set before the signal, so that observers reading the state see the new value.
    m_checking = checking;
    Q_EMIT checkingChanged();
}
