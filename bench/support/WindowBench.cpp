/*
 * Sets process-wide output buffering and environment variables, which has to happen before
 * anything is printed or Qt starts.
 */
#include "WindowBench.h"

#include "SyntheticHome.h"

#include <QtGlobal>

#include <cstdio>

void prepareWindowBench(const QString &home)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useHomeFolder(home);
}
