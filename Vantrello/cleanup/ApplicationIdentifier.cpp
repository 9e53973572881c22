#include "Vantrello/cleanup/ApplicationIdentifier.h"

#include "Vantrello/platform/QuietFile.h"

#include <QXmlStreamReader>

namespace {

// Property lists of real applications are a few kilobytes; the cap keeps a
// hostile file from being read whole.
constexpr qint64 kMaxPropertyListBytes = 1 << 20;

// The string value of `key` in the top-level dictionary of an XML property
// list; empty when it is missing, not a string, or the list is malformed.
QString topLevelString(const QByteArray &xml, const QString &key)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist"))
        return {};
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict"))
        return {};
    bool wanted = false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("key")) {
            wanted = reader.readElementText() == key;
            continue;
        }
        if (wanted)
            return reader.name() == QLatin1String("string") ? reader.readElementText() : QString();
        reader.skipCurrentElement();
    }
    return {};
}

} // namespace

QString applicationIdentifier(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QLatin1String launcherSuffix(".desktop");
    if (name.endsWith(launcherSuffix, Qt::CaseInsensitive))
        return name.chopped(launcherSuffix.size());
    if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return {};
    const std::optional<QByteArray> plist =
        readFileQuietly(path + QStringLiteral("/Contents/Info.plist"), kMaxPropertyListBytes);
    return plist ? topLevelString(*plist, QStringLiteral("CFBundleIdentifier")) : QString();
}
