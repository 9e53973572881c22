/*
 * Picks the member of a duplicate group to suggest keeping and sorts folder entries. Both choosers
 * walk their list once, carrying the best member so far with its penalty, and replace it only on a
 * strict improvement, so among equals the earlier one stays. The penalty joins a location part
 * with a name part, which comes from the two copy-mark tests. Apart from the two patterns, nothing
 * is kept between calls.
 */
#include "Vantrello/cleanup/KeeperChoice.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/Characters.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// \d and \s as the Unicode properties define them, not only their ASCII
// members: names use any script's digits.
const QRegularExpression &fileCopyPattern()
{
    // Built on the first call and shared by later ones; the language lets only one thread run the
    // initialisation.
    static const QRegularExpression pattern(QStringLiteral("\\(\\d+\\)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &folderCopyPattern()
{
    // The end anchor belongs to the second alternative only: "(2)" counts anywhere, a bare number
    // only last, so "Project 2" matches while "2 Projects" and "Project2" do not.
    static const QRegularExpression pattern(QStringLiteral("\\(\\d+\\)|\\s\\d+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Positive when `a` is the shorter path, negative when `b` is, 0 when equal.
// Lengths are compared in user-perceived characters, so a name in a
// decomposed form is not "longer" than the same name precomposed.
int shorterPath(const QString &a, const QString &b)
{
    const qsizetype lengthA = Characters::count(a);
    const qsizetype lengthB = Characters::count(b);
    return lengthA < lengthB ? 1 : (lengthA > lengthB ? -1 : 0);
}

QString lastComponent(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so the whole string is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool fileNameLooksLikeCopy(const QString &name)
{
    const QString lower = name.toLower();
    // The leading space keeps "photocopy.pdf" from counting as a copy.
    return lower.contains(QLatin1String(" copy")) || fileCopyPattern().match(lower).hasMatch();
}

bool folderNameLooksLikeCopy(const QString &name)
{
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("copy")) || folderCopyPattern().match(lower).hasMatch();
}

QString suggestedKeeper(const QList<FileItem> &items)
{
    const auto penalty = [](const FileItem &item) {
        // The weights rank location above name: "Report copy.pdf" elsewhere (1) beats "Report.pdf"
        // in Downloads (2).
        return (item.isInDownloads() ? 2 : 0) + (fileNameLooksLikeCopy(item.name()) ? 1 : 0);
    };
    const FileItem *best = &items.first();
    int bestPenalty = penalty(*best);
    for (qsizetype i = 1; i < items.size(); ++i) {
        const FileItem &item = items.at(i);
        const int itemPenalty = penalty(item);
        bool better;
        // Age is consulted only between equal penalties, so an older file in Downloads still loses
        // to a newer one elsewhere.
        if (itemPenalty != bestPenalty)
            better = itemPenalty < bestPenalty;
        else if (item.created() != best->created())
            better = item.created() < best->created();
        else
            better = shorterPath(item.path(), best->path()) > 0;
        if (better) {
            best = &item;
            bestPenalty = itemPenalty;
        }
    }
    return best->path();
}

QString suggestedFolderKeeper(const QList<FolderInfo> &folders)
{
    // Only folders below Downloads count, not the Downloads folder itself.
    const QString downloads = downloadsPrefix();
    const auto penalty = [&downloads](const FolderInfo &folder) {
        // Every string starts with the empty one, so without the first test an empty prefix would
        // put all folders in Downloads.
        const bool inDownloads = !downloads.isEmpty() && folder.path.startsWith(downloads);
        // Only the folder's own name is tested; a copy mark on a parent folder does not count.
        return (inDownloads ? 2 : 0) + (folderNameLooksLikeCopy(lastComponent(folder.path)) ? 1 : 0);
    };
    const FolderInfo *best = &folders.first();
    int bestPenalty = penalty(*best);
    for (qsizetype i = 1; i < folders.size(); ++i) {
        const FolderInfo &folder = folders.at(i);
        const int folderPenalty = penalty(folder);
        const bool better = folderPenalty != bestPenalty ? folderPenalty < bestPenalty
                                                         : shorterPath(folder.path, best->path) > 0;
        if (better) {
            best = &folder;
            bestPenalty = folderPenalty;
        }
    }
    return best->path;
}

void sortFolderEntries(QList<FolderEntry> &entries)
{
    // Capitals sort before small letters: "B.txt" comes before "a.txt".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FolderEntry &a, const FolderEntry &b) { return a.first < b.first; });
}
