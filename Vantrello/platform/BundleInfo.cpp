/*
 * Looks a key up first in the process environment, then in a table of strings fixed at build time,
 * keeping no state between calls.
 */
#include "Vantrello/platform/BundleInfo.h"

#include "Vantrello/platform/BuildConfig.h"

#include <QtGlobal>

namespace {

struct BuildDefault
{
    const char *key;
    const char *value;
};

// The lookup reads the first character of a value, so each macro must expand to a string, empty
// where there is no default.
constexpr BuildDefault kBuildDefaults[] = {
    {"VantrelloAppGroup", VANTRELLO_DEFAULT_APP_GROUP},
    {"VantrelloUpdateURL", VANTRELLO_DEFAULT_UPDATE_URL},
    {"CFBundleShortVersionString", VANTRELLO_VERSION},
    {"CFBundleVersion", VANTRELLO_BUILD_NUMBER},
};

} // namespace

std::optional<QString> bundleInfoValue(const QString &key)
{
    // getenv() matches "A=B" against a variable named "A", so such names are
    // no variable's name.
    const bool isVariableName = !key.isEmpty() && !key.contains(QLatin1Char('='))
                                && !key.contains(QChar(u'\0'));
    if (isVariableName) {
        const QByteArray name = key.toUtf8();
        // Asked first because an unset variable would also read as an empty string, which would
        // hide the build's default.
        if (qEnvironmentVariableIsSet(name.constData()))
            return qEnvironmentVariable(name.constData());
    }
    for (const BuildDefault &entry : kBuildDefaults) {
        if (key == QLatin1String(entry.key)) {
            if (*entry.value == '\0')
                return std::nullopt;
            return QString::fromUtf8(entry.value);
        }
    }
    return std::nullopt;
}
