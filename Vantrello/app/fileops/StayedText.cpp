/*
 * Words the outcome for files that a move left in place, one sentence for each file. stayedLines
 * calls stayedLine for each entry; that takes the name from the path and asks reason for the
 * cause. reason goes by the StayReason and hands over to refusal where an errno value tells more.
 * The code keeps no state, so calls may come in any order.
 */
#include "Vantrello/app/fileops/StayedText.h"

#include <cerrno>

namespace {

// `error` is an errno value. Each text is a clause without a full stop, as reason may put it in
// brackets and stayedLine ends the sentence.
QString refusal(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("there isn't enough space for it");
    case EROFS:
        return QStringLiteral("the folder is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission was denied");
    case ENOENT:
        return QStringLiteral("its folder is gone");
    case ENAMETOOLONG:
        return QStringLiteral("its name is too long there");
    case EXDEV:
        return QStringLiteral("folders and links aren't moved to another drive");
    default:
        return QStringLiteral("the system refused the move (") + qt_error_string(error) + QLatin1Char(')');
    }
}

// `operation` completes three of the clauses, so it has to be a past participle: "sorted" gives
// "it was changed after it was sorted". file.error is read just for notRecorded and moveFailed.
QString reason(const StayedFile &file, const QString &operation)
{
    switch (file.reason) {
    case StayReason::changedSinceListed:
        return QStringLiteral("it changed or moved before it could be ") + operation;
    case StayReason::noFolder:
        return QStringLiteral("its destination folder couldn't be created");
    case StayReason::attributesNotKept:
        return QStringLiteral("the destination can't keep its tags or comments");
    case StayReason::changedSinceMoved:
        return QStringLiteral("it was changed after it was ") + operation;
    case StayReason::gone:
        return QStringLiteral("it was moved or deleted after it was ") + operation;
    case StayReason::oldPlaceTaken:
        return QStringLiteral("another file now takes its old place");
    case StayReason::notRecorded:
        return QStringLiteral("Vantrello couldn't record the move in its data folder first (") + refusal(file.error)
            + QLatin1Char(')');
    // Goes on to the return after the switch, where the errno alone gives the cause. With no
    // default label, a compiler can warn when a new StayReason has no case here.
    case StayReason::moveFailed:
        break;
    }
    return refusal(file.error);
}

} // namespace

QString stayedLine(const StayedFile &file, const QString &operation)
{
    // In "/a/b.pdf" the last slash is at 2, so the name starts at 3. Without a slash lastIndexOf
    // gives -1, and mid(0) keeps the whole text.
    const QString name = file.path.mid(file.path.lastIndexOf(QLatin1Char('/')) + 1);
    return name + QStringLiteral(" stayed: ") + reason(file, operation) + QLatin1Char('.');
}

QStringList stayedLines(const QList<StayedFile> &files, const QString &operation)
{
    QStringList lines;
    lines.reserve(files.size());
    for (const StayedFile &file : files)
        lines.append(stayedLine(file, operation));
    return lines;
}
