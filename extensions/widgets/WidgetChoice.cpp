/*
 * Translates command-line words into widget choices by means of one table, which supplies the
 * accepted names, the families of each kind and the defaults. parseWidgetChoices handles the whole
 * list and leaves each argument to parseOne. The usage text is written out by hand, so a change to
 * the table needs the same change there.
 */
#include "WidgetChoice.h"

namespace {

struct KindInfo
{
    WidgetKind kind;
    QLatin1String name;
    // Must not be empty, since first() is called on it for the default.
    QList<std::pair<QLatin1String, WidgetFamily>> families; // first is the default
};

const QList<KindInfo> &kinds()
{
    static const QList<KindInfo> table = {
        {WidgetKind::latestDownloads, QLatin1String("latest-downloads"),
         {{QLatin1String("medium"), WidgetFamily::medium}, {QLatin1String("large"), WidgetFamily::large}}},
        {WidgetKind::cleanup, QLatin1String("cleanup"), {{QLatin1String("small"), WidgetFamily::small}}},
    };
    return table;
}

std::optional<WidgetChoice> parseOne(const QString &argument)
{
    // In "latest-downloads:large" the colon is at 16: the first 16 characters are the name, and
    // the family starts at 17.
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? argument : argument.left(colon);
    for (const KindInfo &info : kinds()) {
        if (name != info.name)
            continue;
        if (colon < 0)
            return WidgetChoice{info.kind, info.families.first().second};
        // "cleanup:" leaves an empty family, which matches no entry and is refused; only a missing
        // colon selects the default.
        const QString family = argument.mid(colon + 1);
        for (const auto &[familyName, value] : info.families) {
            if (family == familyName)
                return WidgetChoice{info.kind, value};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<WidgetChoice>> parseWidgetChoices(const QStringList &arguments)
{
    QList<WidgetChoice> choices;
    if (arguments.isEmpty()) {
        for (const KindInfo &info : kinds())
            choices.append({info.kind, info.families.first().second});
        return choices;
    }
    for (const QString &argument : arguments) {
        const std::optional<WidgetChoice> choice = parseOne(argument);
        // One wrong argument discards the whole list, including the choices already parsed.
        if (!choice)
            return std::nullopt;
        // Order and repeats are kept: naming a widget twice gives two choices.
        choices.append(*choice);
    }
    return choices;
}

QString widgetChoicesUsage()
{
    return QStringLiteral("Usage: vantrello-widgets [WIDGET...]\n"
                          "Shows Vantrello's desktop widgets. WIDGET is one of:\n"
                          "  latest-downloads:medium  (the default size)\n"
                          "  latest-downloads:large\n"
                          "  cleanup:small\n"
                          "Without arguments both widgets are shown.\n");
}

QString widgetDisplayName(WidgetKind kind)
{
    return kind == WidgetKind::latestDownloads ? QStringLiteral("Latest Downloads") : QStringLiteral("Space to Free");
}
