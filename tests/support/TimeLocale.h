#pragma once

#include <QByteArray>
#include <QMap>
#include <QtGlobal>

// Sets the locale variables that dates are written in (LC_ALL, LC_TIME,
// LANG; empty leaves one unset) for the lifetime of the object, so texts with
// dates compare the same whatever the machine's locale. Restores them when
// destroyed.
class TimeLocale
{
public:
    explicit TimeLocale(const QByteArray &time, const QByteArray &all = {}, const QByteArray &lang = {})
    {
        for (const char *name : {"LC_ALL", "LC_TIME", "LANG"})
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        set(all, time, lang);
    }
    ~TimeLocale()
    {
        set(m_saved.value("LC_ALL"), m_saved.value("LC_TIME"), m_saved.value("LANG"));
    }
    TimeLocale(const TimeLocale &) = delete;
    TimeLocale &operator=(const TimeLocale &) = delete;

    static void set(const QByteArray &all, const QByteArray &time, const QByteArray &lang)
    {
        put("LC_ALL", all);
        put("LC_TIME", time);
        put("LANG", lang);
    }

private:
    static void put(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QMap<QByteArray, QByteArray> m_saved;
};
