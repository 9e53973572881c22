#include "Vantrello/platform/FinderOrder.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator finderCollator(Qt::CaseSensitivity caseSensitivity)
{
    // Qt collates the C locale by code points, ignoring numeric mode; a
    // process started with LANG=C still gets the file manager's order from
    // English.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(caseSensitivity);
    return collator;
}

} // namespace

int finderCompare(const QString &a, const QString &b)
{
    // QCollator is not safe to share between threads, and names are sorted
    // on background tasks too, so each thread keeps its own pair.
    thread_local const QCollator insensitive = finderCollator(Qt::CaseInsensitive);
    thread_local const QCollator sensitive = finderCollator(Qt::CaseSensitive);
    const int order = insensitive.compare(a, b);
    return order != 0 ? order : sensitive.compare(a, b);
}
