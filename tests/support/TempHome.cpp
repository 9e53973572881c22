/*
 * Points the home variables into the fixture folder, saving each earlier value first so that the
 * destructor can put it back.
 */
#include "support/TempHome.h"

#include <QFile>

namespace {
// The explicit length keeps the NUL byte, which no environment value can contain, so a variable
// set to empty stays distinct from an unset one.
const QByteArray kUnset("\0", 1);
}

TempHome::TempHome()
{
    const QByteArray home = QFile::encodeName(path());
    setVar("HOME", home);
    setVar("XDG_CONFIG_HOME", home + "/.config");
    setVar("XDG_DATA_HOME", home + "/.local/share");
    setVar("XDG_CACHE_HOME", home + "/.cache");
    setVar("XDG_STATE_HOME", home + "/.local/state");
}

TempHome::~TempHome()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value() == kUnset)
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

void TempHome::setVar(const char *name, const QByteArray &value)
{
    m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset);
    qputenv(name, value);
}
