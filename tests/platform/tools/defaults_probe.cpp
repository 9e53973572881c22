// Sets one setting in the settings file given first and waits for its
// write; prints, one line each, the error the store reported (empty when
// none) and the value the store holds afterwards. The settings tests run it
// as an unprivileged user, where folder permissions really apply.
//
//   defaults_probe <settings file> <key> <text value>
#include "Vantrello/platform/Defaults.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    Defaults defaults(arguments[1]);
    QString reported;
    QObject::connect(&defaults, &Defaults::writeFailed, [&reported](const QString &message) { reported = message; });
    defaults.setValue(arguments[2], arguments[3]);
    defaults.flush();
    QTextStream(stdout) << reported << '\n' << defaults.stringValue(arguments[2]) << '\n';
    return 0;
}
