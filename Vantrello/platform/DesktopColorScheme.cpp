/*
 * Learns whether the desktop wants light or dark windows from two independent sources: the window
 * background in KDE's settings file, read once per call, and the settings portal on D-Bus. The
 * portal object subscribes to changes, then asks for the current value without blocking. First
 * answer and later changes pass through the same decoding and leave as the same signal. Once a
 * change has been reported, a first answer that arrives late is dropped as outdated.
 */
#include "Vantrello/platform/DesktopColorScheme.h"

#include <QColor>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QStandardPaths>
#include <QVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// A settings file of a few kilobytes in practice.
constexpr qint64 maxKdeGlobalsSize = 1 << 20;
// A portal that does not answer in this time is taken to have no answer.
constexpr int portalTimeoutMs = 3000;

// Takes three channels or four, ignoring the fourth. Lightness is the mean of the largest and
// smallest channel: "35,38,41" gives 38 and is dark, "239,240,241" gives 240 and is light.
ColorScheme schemeOfBackground(const QByteArray &value)
{
    const QList<QByteArray> parts = value.trimmed().split(',');
    if (parts.size() != 3 && parts.size() != 4)
        return ColorScheme::noPreference;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        channels[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || channels[i] < 0 || channels[i] > 255)
            return ColorScheme::noPreference;
    }
    return QColor(channels[0], channels[1], channels[2]).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

} // namespace

ColorScheme kdeColorScheme(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxKdeGlobalsSize)
        return ColorScheme::noPreference;
    // Asking for one byte more than the limit shows when the file holds more than its reported
    // size, for example because it grew after the check above.
    const QByteArray text = file.read(maxKdeGlobalsSize + 1);
    if (text.size() > maxKdeGlobalsSize)
        return ColorScheme::noPreference;
    bool inWindowColors = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // The whole line must match, so a nested group such as [Colors:Window][Inactive] ends
            // the section instead of supplying its own background.
            inWindowColors = line == "[Colors:Window]";
        } else if (inWindowColors) {
            const qsizetype equals = line.indexOf('=');
            // The first such key decides, even when its value is unreadable.
            if (equals > 0 && line.left(equals).trimmed() == "BackgroundNormal")
                return schemeOfBackground(line.mid(equals + 1));
        }
    }
    return ColorScheme::noPreference;
}

QString kdeGlobalsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kdeglobals");
}

std::optional<ColorScheme> portalColorScheme(const QVariant &value)
{
    QVariant unwrapped = value;
    // Read() wraps the value once more than ReadOne().
    for (int depth = 0; depth < 3 && unwrapped.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        unwrapped = unwrapped.value<QDBusVariant>().variant();
    // toLongLong() would also convert a string "1" or a true, so the type is checked first. A
    // value still wrapped after three rounds ends here too.
    switch (unwrapped.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    // 0 is an answer and gets reported; an unknown number such as 3 gives nullopt, and callers
    // then signal nothing.
    switch (unwrapped.toLongLong()) {
    case 0:
        return ColorScheme::noPreference;
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

AppearancePortal::AppearancePortal(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Subscribing before the read means a change made between the two is not missed. The slot is
    // looked up by its text, so its name and parameter type must stay in step with the
    // declaration.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QDBusMessage)));
    read(QStringLiteral("ReadOne"));
}

void AppearancePortal::read(const QString &method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    message << appearanceGroup << colorSchemeKey;
    // As a child of this object the watcher goes when the portal object does, so the callback
    // cannot run on a destroyed one.
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(message, portalTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher *finished) {
        readFinished(finished, method);
    });
}

void AppearancePortal::readFinished(QDBusPendingCallWatcher *call, const QString &method)
{
    call->deleteLater();
    // A reply whose type is not a variant also turns into an error here, so argumentAt(0) is read
    // only from a well-formed answer.
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) {
        // Portals before version 2 have only Read.
        if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod)
            read(QStringLiteral("Read"));
        // Other errors, a timeout among them, and a failed Read end the asking; the subscription
        // to changes stays.
        return;
    }
    if (m_changed)
        return;
    if (const auto scheme = portalColorScheme(reply.argumentAt(0)))
        Q_EMIT colorSchemeChanged(*scheme);
}

void AppearancePortal::settingChanged(const QDBusMessage &message)
{
    // The signal is (group, key, value); other shapes are no change of ours.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != appearanceGroup || arguments[1].toString() != colorSchemeKey)
        return;
    if (const auto scheme = portalColorScheme(arguments[2])) {
        // Set only for a readable value, so a malformed change does not suppress the first answer.
        m_changed = true;
        Q_EMIT colorSchemeChanged(*scheme);
    }
}
