/*
 * Assigns files to categories and gives each category its name and colour. classifyFile tries the
 * extension against fixed sets, then the content type the caller passed, then the type known for
 * the extension; both kinds of type go through categoryOfType. Names and tints share one table
 * indexed by the enumerator's value, and parsing a name searches the same table, so the two
 * directions agree. The tables are built on first use and only read afterwards.
 */
#include "Vantrello/library/FileCategory.h"

#include <QSet>

#include <array>

namespace {

struct CategoryInfo
{
    QString name;
    QColor tint; // playful look
};

// Indexed by the category's position in declared order. The tints are the
// platform's standard named colours (macOS system colours, light appearance).
const std::array<CategoryInfo, 8> &categoryInfos()
{
    // The entries must stay in the enum's order. A swapped pair would exchange names as well as
    // colours, and a category name stored earlier, such as a sort rule's `kind`, would then be
    // read as the other category.
    static const std::array<CategoryInfo, 8> infos = {{
        {QStringLiteral("images"), QColor(0xFF, 0x2D, 0x55)},    // pink
        {QStringLiteral("videos"), QColor(0xAF, 0x52, 0xDE)},    // purple
        {QStringLiteral("music"), QColor(0xFF, 0x3B, 0x30)},     // red
        {QStringLiteral("documents"), QColor(0x00, 0x7A, 0xFF)}, // blue
        {QStringLiteral("archives"), QColor(0xA2, 0x84, 0x5E)},  // brown
        {QStringLiteral("apps"), QColor(0x30, 0xB0, 0xC7)},      // teal
        {QStringLiteral("code"), QColor(0x34, 0xC7, 0x59)},      // green
        {QStringLiteral("other"), QColor(0x8E, 0x8E, 0x93)},     // gray
    }};
    return infos;
}

// Entries in this and the next two sets are lower case without a dot, the form lowerExtension
// returns; "ZIP" or ".zip" would never match. No extension is in two of the sets; if one were, the
// set tested first in classifyFile would win.
const QSet<QString> &archiveExtensions()
{
    static const QSet<QString> set = {
        QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"), QStringLiteral("tar"),
        QStringLiteral("gz"), QStringLiteral("tgz"), QStringLiteral("bz2"), QStringLiteral("xz"),
        QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"), QStringLiteral("iso"),
        QStringLiteral("xip"),
    };
    return set;
}

const QSet<QString> &codeExtensions()
{
    static const QSet<QString> set = {
        QStringLiteral("swift"), QStringLiteral("py"),    QStringLiteral("js"),
        QStringLiteral("ts"),    QStringLiteral("tsx"),   QStringLiteral("jsx"),
        QStringLiteral("rb"),    QStringLiteral("go"),    QStringLiteral("rs"),
        QStringLiteral("c"),     QStringLiteral("h"),     QStringLiteral("cpp"),
        QStringLiteral("hpp"),   QStringLiteral("m"),     QStringLiteral("mm"),
        QStringLiteral("java"),  QStringLiteral("kt"),    QStringLiteral("cs"),
        QStringLiteral("php"),   QStringLiteral("sh"),    QStringLiteral("zsh"),
        QStringLiteral("bash"),  QStringLiteral("sql"),   QStringLiteral("html"),
        QStringLiteral("css"),   QStringLiteral("scss"),  QStringLiteral("json"),
        QStringLiteral("yaml"),  QStringLiteral("yml"),   QStringLiteral("toml"),
        QStringLiteral("xml"),   QStringLiteral("ipynb"), QStringLiteral("lua"),
        QStringLiteral("dart"),  QStringLiteral("vue"),   QStringLiteral("svelte"),
    };
    return set;
}

const QSet<QString> &documentExtensions()
{
    static const QSet<QString> set = {
        QStringLiteral("pdf"),   QStringLiteral("doc"),      QStringLiteral("docx"),
        QStringLiteral("pages"), QStringLiteral("key"),      QStringLiteral("numbers"),
        QStringLiteral("xls"),   QStringLiteral("xlsx"),     QStringLiteral("ppt"),
        QStringLiteral("pptx"),  QStringLiteral("txt"),      QStringLiteral("md"),
        QStringLiteral("markdown"), QStringLiteral("rtf"),   QStringLiteral("rtfd"),
        QStringLiteral("csv"),   QStringLiteral("epub"),     QStringLiteral("mobi"),
        QStringLiteral("odt"),   QStringLiteral("ods"),      QStringLiteral("odp"),
        QStringLiteral("tex"),
    };
    return set;
}

// The last dot-separated part of the name, lower case. A name whose only dot
// is its first character (".profile") is a hidden name, not an extension.
QString lowerExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // One test covers both cases: lastIndexOf gives -1 for "Makefile" and 0 for ".profile".
    // "Report.PDF" gives "pdf", "a.tar.gz" gives "gz", and "name." gives an empty extension.
    if (dot <= 0)
        return {};
    return fileName.mid(dot + 1).toLower();
}

// A type can belong to several families, so the order of the rows matters: one that is both source
// code and text becomes code because that row comes first, and moving text above it would make it
// a document.
FileCategory categoryOfType(const ContentType &type)
{
    // Tested in this order: the first family the type belongs to decides.
    static constexpr std::pair<TypeFamily, FileCategory> rules[] = {
        {TypeFamily::applicationBundle, FileCategory::apps},
        {TypeFamily::image, FileCategory::images},
        {TypeFamily::movie, FileCategory::videos}, // movie and video are one family here
        {TypeFamily::audio, FileCategory::music},
        {TypeFamily::archive, FileCategory::archives},
        {TypeFamily::diskImage, FileCategory::archives},
        {TypeFamily::sourceCode, FileCategory::code},
        {TypeFamily::script, FileCategory::code},
        {TypeFamily::pdf, FileCategory::documents},
        {TypeFamily::text, FileCategory::documents},
        {TypeFamily::presentation, FileCategory::documents},
        {TypeFamily::spreadsheet, FileCategory::documents},
    };
    for (const auto &[family, category] : rules) {
        if (type.conformsTo(family))
            return category;
    }
    return FileCategory::other;
}

} // namespace

const QList<FileCategory> &allFileCategories()
{
    // fileCategoryFromString walks this list, so a category missing here could not be read back
    // from its name.
    static const QList<FileCategory> all = {
        FileCategory::images, FileCategory::videos, FileCategory::music, FileCategory::documents,
        FileCategory::archives, FileCategory::apps, FileCategory::code, FileCategory::other,
    };
    return all;
}

QString fileCategoryString(FileCategory category)
{
    // `category` must be a declared value, since it indexes the table directly.
    return categoryInfos()[size_t(category)].name;
}

std::optional<FileCategory> fileCategoryFromString(const QString &string)
{
    for (FileCategory category : allFileCategories()) {
        // The match is exact and case-sensitive: "images" gives a category, "Images" gives
        // nothing.
        if (fileCategoryString(category) == string)
            return category;
    }
    return std::nullopt;
}

QString lookString(Look look)
{
    return look == Look::playful ? QStringLiteral("playful") : QStringLiteral("minimal");
}

std::optional<Look> lookFromString(const QString &string)
{
    // Both looks are compared through lookString, so a new look must be added to that function and
    // to this list.
    for (Look look : {Look::playful, Look::minimal}) {
        if (lookString(look) == string)
            return look;
    }
    return std::nullopt;
}

FileCategory classifyFile(const QString &fileName, const std::optional<ContentType> &type)
{
    // The extension sets come before any content type, so that e.g. "ts" is
    // code even where the type database knows it as a video stream.
    const QString ext = lowerExtension(fileName);
    // Decided by name, so "Tool.app" is an app whatever type is passed with it.
    if (ext == QLatin1String("app"))
        return FileCategory::apps;
    if (archiveExtensions().contains(ext))
        return FileCategory::archives;
    if (codeExtensions().contains(ext))
        return FileCategory::code;
    if (documentExtensions().contains(ext))
        return FileCategory::documents;

    // A type that was passed settles the matter even when it fits no family: the result is then
    // `other`, and the type for the extension is not asked for.
    if (type)
        return categoryOfType(*type);
    // Images, videos and music have no extension set above, so without a passed type "photo.png"
    // depends on this lookup.
    if (const std::optional<ContentType> assigned = contentTypeForExtension(ext))
        return categoryOfType(*assigned);
    return FileCategory::other;
}

QColor categoryColor(FileCategory category, Look look)
{
    if (look == Look::playful)
        return categoryInfos()[size_t(category)].tint;
    // The gray grows lighter by 0.08 with each position: images at 0 get 0.15, documents at 3 get
    // 0.39 and other at 7 gets 0.71, so the categories stay distinct and none reaches white.
    const double white = 0.15 + 0.08 * double(category);
    return QColor::fromRgbF(float(white), float(white), float(white), 1.0f);
}
