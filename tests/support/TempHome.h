#pragma once

#include "support/TestDir.h"

#include <QByteArray>
#include <QMap>

// A fixture folder that is also HOME (and the XDG base folders below it) for
// the lifetime of the object, so tests never read or write the real home.
// Restores the previous environment when destroyed.
class TempHome : public TestDir
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    // Creates a folder below the temporary home and returns its absolute path.
    QString mkdir(const QString &relative) { return createDir(relative); }

private:
    void setVar(const char *name, const QByteArray &value);

    QMap<QByteArray, QByteArray> m_saved; // name -> previous value ("\0" when unset)
};
