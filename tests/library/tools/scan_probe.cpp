// Runs one scan of the roots given as arguments and prints what it found, one
// line each: "item <path>", "problem <root key> <kind>", then "skipped <count>". The scan tests run
// it as an unprivileged user, where folder permissions really apply.
#include "Vantrello/library/FolderScan.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const ScanResult result = scanRoots(app.arguments().mid(1));
    QTextStream out(stdout);
    for (const FileItem &item : result.items)
        out << "item " << item.path() << '\n';
    for (auto it = result.problems.cbegin(); it != result.problems.cend(); ++it) {
        const char *kind = it->kind == FolderProblem::Kind::noPermission ? "noPermission"
                           : it->kind == FolderProblem::Kind::missing    ? "missing"
                                                                         : "cloudOnly";
        out << "problem " << it.key() << ' ' << kind << '\n';
    }
    out << "skipped " << result.skippedNames << '\n';
    return 0;
}
