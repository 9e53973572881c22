/*
 * Turns a file extension into a MIME type, its description and a set of families held as bits in a
 * quint16. contentTypeForExtension answers from a cache under a read lock; on a miss, lookUp asks
 * QMimeDatabase by name alone, and a FamilyResolver that is built once gathers the families. Those
 * come from the type's top-level media type, from a table and from its parents, less what a
 * particular parent link must not pass on. Extensions the database does not know are cached too,
 * as absent answers.
 */
#include "Vantrello/platform/ContentTypes.h"

#include <QHash>
#include <QMimeDatabase>
#include <QReadWriteLock>
#include <QSet>

namespace {

// Gives a family's mask as a plain integer, because an enum class has no | of its own: archive is
// 16, and script with sourceCode is 128 | 64 = 192.
constexpr quint16 bit(TypeFamily family)
{
    return quint16(family);
}

struct FamilyEntry
{
    // May be an alias: the resolver files the entry under the name the database itself gives the
    // type.
    const char *mimeName;
    // May hold several bits, as kScript does.
    quint16 families;
};

// Types whose top-level media type does not already say their family. Names
// are resolved through the database at first use, so an alias or a type that
// this machine's shared-mime-info lacks costs nothing.
constexpr quint16 kScript = bit(TypeFamily::script) | bit(TypeFamily::sourceCode); // a script is source code too
// The order of the rows has no effect, because rows that resolve to the same type are combined. A
// row also reaches the type's descendants, so a type needs one only where neither its media type
// nor a parent supplies the family.
const FamilyEntry kFamilyTable[] = {
    {"application/vnd.appimage", bit(TypeFamily::applicationBundle)},
    {"application/x-iso9660-appimage", bit(TypeFamily::applicationBundle)},
    {"application/x-desktop", bit(TypeFamily::applicationBundle)},

    {"application/vnd.ms-asf", bit(TypeFamily::movie)},
    {"application/vnd.rn-realmedia", bit(TypeFamily::movie)},
    {"application/mxf", bit(TypeFamily::movie)},
    {"application/x-shorten", bit(TypeFamily::audio)},

    {"application/zip", bit(TypeFamily::archive)},
    {"application/x-tar", bit(TypeFamily::archive)},
    {"application/x-ustar", bit(TypeFamily::archive)},
    {"application/gzip", bit(TypeFamily::archive)},
    {"application/x-bzip", bit(TypeFamily::archive)},
    {"application/x-bzip2", bit(TypeFamily::archive)},
    {"application/x-xz", bit(TypeFamily::archive)},
    {"application/x-lzma", bit(TypeFamily::archive)},
    {"application/x-lzip", bit(TypeFamily::archive)},
    {"application/x-lz4", bit(TypeFamily::archive)},
    {"application/x-lzop", bit(TypeFamily::archive)},
    {"application/x-lrzip", bit(TypeFamily::archive)},
    {"application/zstd", bit(TypeFamily::archive)},
    {"application/zlib", bit(TypeFamily::archive)},
    {"application/x-compress", bit(TypeFamily::archive)},
    {"application/x-compressed-tar", bit(TypeFamily::archive)},
    {"application/x-bzip-compressed-tar", bit(TypeFamily::archive)},
    {"application/x-xz-compressed-tar", bit(TypeFamily::archive)},
    {"application/x-zstd-compressed-tar", bit(TypeFamily::archive)},
    {"application/x-7z-compressed", bit(TypeFamily::archive)},
    {"application/vnd.rar", bit(TypeFamily::archive)},
    {"application/x-cpio", bit(TypeFamily::archive)},
    {"application/x-bcpio", bit(TypeFamily::archive)},
    {"application/x-sv4cpio", bit(TypeFamily::archive)},
    {"application/x-archive", bit(TypeFamily::archive)},
    {"application/x-shar", bit(TypeFamily::archive)},
    {"application/x-lha", bit(TypeFamily::archive)},
    {"application/x-arj", bit(TypeFamily::archive)},
    {"application/x-ace", bit(TypeFamily::archive)},
    {"application/x-alz", bit(TypeFamily::archive)},
    {"application/x-zoo", bit(TypeFamily::archive)},
    {"application/x-stuffit", bit(TypeFamily::archive)},
    {"application/x-xar", bit(TypeFamily::archive)},
    {"application/x-dar", bit(TypeFamily::archive)},
    {"application/x-asar", bit(TypeFamily::archive)},
    {"application/vnd.ms-cab-compressed", bit(TypeFamily::archive)},
    {"application/vnd.debian.binary-package", bit(TypeFamily::archive)},
    {"application/x-rpm", bit(TypeFamily::archive)},
    {"application/x-java-archive", bit(TypeFamily::archive)},

    {"application/x-cd-image", bit(TypeFamily::diskImage)},
    {"application/x-compressed-iso", bit(TypeFamily::diskImage)},
    {"application/x-raw-disk-image", bit(TypeFamily::diskImage)},
    {"application/x-raw-disk-image-xz-compressed", bit(TypeFamily::diskImage)},
    {"application/x-apple-diskimage", bit(TypeFamily::diskImage)},
    {"application/x-qemu-disk", bit(TypeFamily::diskImage)},
    {"application/x-qed-disk", bit(TypeFamily::diskImage)},
    {"application/x-vdi-disk", bit(TypeFamily::diskImage)},
    {"application/x-vhd-disk", bit(TypeFamily::diskImage)},
    {"application/x-vhdx-disk", bit(TypeFamily::diskImage)},
    {"application/x-vmdk-disk", bit(TypeFamily::diskImage)},
    {"application/x-ms-wim", bit(TypeFamily::diskImage)},
    {"application/x-discjuggler-cd-image", bit(TypeFamily::diskImage)},
    {"application/x-hfe-floppy-image", bit(TypeFamily::diskImage)},

    // Parents such as text/x-csrc pass source code on to C++, Java, C#,
    // Objective-C and their headers.
    {"text/x-csrc", bit(TypeFamily::sourceCode)},
    {"text/x-kotlin", bit(TypeFamily::sourceCode)},
    {"text/x-go", bit(TypeFamily::sourceCode)},
    {"text/rust", bit(TypeFamily::sourceCode)},
    {"text/x-swift", bit(TypeFamily::sourceCode)},
    {"text/x-scala", bit(TypeFamily::sourceCode)},
    {"text/x-dart", bit(TypeFamily::sourceCode)},
    {"text/x-pascal", bit(TypeFamily::sourceCode)},
    {"text/x-fortran", bit(TypeFamily::sourceCode)},
    {"text/x-cobol", bit(TypeFamily::sourceCode)},
    {"text/x-adasrc", bit(TypeFamily::sourceCode)},
    {"text/x-eiffel", bit(TypeFamily::sourceCode)},
    {"text/x-haskell", bit(TypeFamily::sourceCode)},
    {"text/x-literate-haskell", bit(TypeFamily::sourceCode)},
    {"text/x-ocaml", bit(TypeFamily::sourceCode)},
    {"text/x-erlang", bit(TypeFamily::sourceCode)},
    {"text/x-elixir", bit(TypeFamily::sourceCode)},
    {"text/x-crystal", bit(TypeFamily::sourceCode)},
    {"text/x-common-lisp", bit(TypeFamily::sourceCode)},
    {"text/x-emacs-lisp", bit(TypeFamily::sourceCode)},
    {"text/x-scheme", bit(TypeFamily::sourceCode)},
    {"text/x-matlab", bit(TypeFamily::sourceCode)},
    {"text/x-verilog", bit(TypeFamily::sourceCode)},
    {"text/x-vhdl", bit(TypeFamily::sourceCode)},
    {"text/x-qml", bit(TypeFamily::sourceCode)},
    {"text/x-cmake", bit(TypeFamily::sourceCode)},
    {"text/x-makefile", bit(TypeFamily::sourceCode)},
    {"text/x-meson", bit(TypeFamily::sourceCode)},

    {"application/x-shellscript", kScript},
    {"text/x-python", kScript},
    {"application/x-perl", kScript},
    {"application/x-ruby", kScript},
    {"application/x-php", kScript},
    {"text/x-lua", kScript},
    {"application/ecmascript", kScript},
    {"application/vnd.coffeescript", kScript},
    {"text/tcl", kScript},
    {"application/x-awk", kScript},
    {"text/vbscript", kScript},
    {"application/x-gdscript", kScript},

    {"application/pdf", bit(TypeFamily::pdf)},
    // JSON's only parent is JavaScript, whose programs it does not share
    // (see kBorrowedSyntax); it keeps being text.
    {"application/json", bit(TypeFamily::text)},

    {"application/vnd.oasis.opendocument.presentation", bit(TypeFamily::presentation)},
    {"application/vnd.oasis.opendocument.presentation-template", bit(TypeFamily::presentation)},
    {"application/vnd.oasis.opendocument.presentation-flat-xml", bit(TypeFamily::presentation)},
    {"application/vnd.ms-powerpoint", bit(TypeFamily::presentation)},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", bit(TypeFamily::presentation)},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideshow", bit(TypeFamily::presentation)},
    {"application/vnd.openxmlformats-officedocument.presentationml.template", bit(TypeFamily::presentation)},
    {"application/vnd.apple.keynote", bit(TypeFamily::presentation)},
    {"application/vnd.sun.xml.impress", bit(TypeFamily::presentation)},
    {"application/vnd.sun.xml.impress.template", bit(TypeFamily::presentation)},
    {"application/vnd.stardivision.impress", bit(TypeFamily::presentation)},
    {"application/x-kpresenter", bit(TypeFamily::presentation)},

    {"application/vnd.oasis.opendocument.spreadsheet", bit(TypeFamily::spreadsheet)},
    {"application/vnd.oasis.opendocument.spreadsheet-template", bit(TypeFamily::spreadsheet)},
    {"application/vnd.oasis.opendocument.spreadsheet-flat-xml", bit(TypeFamily::spreadsheet)},
    {"application/vnd.ms-excel", bit(TypeFamily::spreadsheet)},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", bit(TypeFamily::spreadsheet)},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.template", bit(TypeFamily::spreadsheet)},
    {"application/vnd.apple.numbers", bit(TypeFamily::spreadsheet)},
    {"application/vnd.sun.xml.calc", bit(TypeFamily::spreadsheet)},
    {"application/vnd.sun.xml.calc.template", bit(TypeFamily::spreadsheet)},
    {"application/vnd.stardivision.calc", bit(TypeFamily::spreadsheet)},
    {"application/x-gnumeric", bit(TypeFamily::spreadsheet)},
    {"application/x-kspread", bit(TypeFamily::spreadsheet)},
    {"application/vnd.lotus-1-2-3", bit(TypeFamily::spreadsheet)},
    {"text/spreadsheet", bit(TypeFamily::spreadsheet)},
};

// Parent links along which a child borrows only its parent's syntax, not its
// kind: the listed families are not inherited through them.
struct BorrowedSyntax
{
    const char *child;
    const char *parent;
    // Taken out of all that the parent yields, including what the parent inherited itself. The
    // child's own row in kFamilyTable is not affected.
    quint16 families;
};
// If JavaScript resolves to 704 (text 512, script 128, sourceCode 64), its link to JSON passes on
// 704 & ~192 = 512, which is text alone.
const BorrowedSyntax kBorrowedSyntax[] = {
    {"application/json", "application/javascript", kScript}, // data, not a program
    {"application/x-theme", "application/x-desktop", bit(TypeFamily::applicationBundle)}, // launches nothing
};

// Office and e-book documents are stored as zip files, but they are documents,
// not archives a person would unpack.
const char *const kZipDocumentPrefixes[] = {
    "application/vnd.oasis.opendocument.",
    "application/vnd.openxmlformats-officedocument.",
    "application/vnd.ms-",
    "application/vnd.sun.xml.",
    "application/vnd.apple.",
    "application/epub+zip",
    "application/x-zip-compressed-fb2",
};

// Gives 0 when the part before the slash says nothing about the family, as with "application/"
// names; those depend on the table and on their parents.
quint16 familiesOfMediaType(const QString &name)
{
    if (name.startsWith(QLatin1String("image/")))
        return bit(TypeFamily::image);
    if (name.startsWith(QLatin1String("video/")))
        return bit(TypeFamily::movie);
    if (name.startsWith(QLatin1String("audio/")))
        return bit(TypeFamily::audio);
    if (name.startsWith(QLatin1String("text/")))
        return bit(TypeFamily::text);
    return 0;
}

// Keys its tables by the database's canonical names, so that aliases in the constants match the
// names met while walking up the parents. Nothing in it changes after construction and each query
// has its own `visiting` set, so threads can share one instance.
class FamilyResolver
{
public:
    FamilyResolver()
    {
        for (const FamilyEntry &entry : kFamilyTable) {
            const QMimeType type = m_db.mimeTypeForName(QString::fromLatin1(entry.mimeName));
            // Two listed names can be aliases of one type, so their families are joined; a plain
            // assignment would keep only those of the last row.
            if (type.isValid())
                m_table[type.name()] |= entry.families;
        }
        for (const BorrowedSyntax &link : kBorrowedSyntax) {
            const QString child = canonicalName(link.child);
            const QString parent = canonicalName(link.parent);
            // canonicalName returns an empty string for a type this machine lacks. Such a link can
            // never be met in the walk, so it is dropped.
            if (!child.isEmpty() && !parent.isEmpty())
                m_blocked.insert({child, parent}, link.families);
        }
        // Stays empty when the database has no zip type. The parents compared with it are valid
        // types with a name, so the zip rule then never applies.
        m_zip = canonicalName("application/zip");
    }

    // Families of the type and, through its parent links, of its ancestors.
    quint16 familiesOf(const QMimeType &type) const
    {
        QSet<QString> visiting;
        return resolve(type, visiting);
    }

private:
    QString canonicalName(const char *name) const
    {
        const QMimeType type = m_db.mimeTypeForName(QString::fromLatin1(name));
        return type.isValid() ? type.name() : QString();
    }

    // Collects the families that must not pass over this one link; both names must be canonical. A
    // type further down needs no rule of its own for zip: the document type it descends from has
    // already shed the archive family.
    quint16 blockedAlong(const QString &child, const QString &parent) const
    {
        // A pair without a rule yields 0, which blocks nothing.
        quint16 blocked = m_blocked.value({child, parent});
        // A presentation type stored as zip has 1024 from the table; the 16 for archive that zip
        // would add is masked out here, so it stays 1024.
        if (parent == m_zip) {
            for (const char *prefix : kZipDocumentPrefixes) {
                if (child.startsWith(QLatin1String(prefix)))
                    blocked |= bit(TypeFamily::archive);
            }
        }
        return blocked;
    }

    // Walks the parents depth first and joins their families to the type's own. `visiting` holds
    // the types on the path from the starting type down to this call.
    quint16 resolve(const QMimeType &type, QSet<QString> &visiting) const
    {
        const QString name = type.name();
        // A malformed database could hold a cycle of parents.
        if (visiting.contains(name))
            return 0;
        visiting.insert(name);
        // For text/x-python the name gives 512 (text) and the table 192 (script and source code),
        // so it starts with 704 before its parents are asked.
        quint16 families = familiesOfMediaType(name) | m_table.value(name);
        for (const QString &parentName : type.parentMimeTypes()) {
            const QMimeType parent = m_db.mimeTypeForName(parentName);
            if (parent.isValid())
                families |= resolve(parent, visiting) & ~blockedAlong(name, parent.name());
        }
        // Only the current path is remembered, not every type seen. An ancestor reached by two
        // routes has to be resolved on both, because one route may block a family that the other
        // lets through.
        visiting.remove(name);
        return families;
    }

    const QMimeDatabase m_db;
    QHash<QString, quint16> m_table;
    QHash<QPair<QString, QString>, quint16> m_blocked;
    QString m_zip;
};

// Shared by all threads: lookups hold `lock` together, an insert holds it alone.
struct ContentTypeCache
{
    QReadWriteLock lock;
    // An empty optional is an answer as well and keeps an unknown extension from being looked up
    // again. Entries are not removed, so the map grows by one for each distinct extension asked
    // for.
    QHash<QString, std::optional<ContentType>> byExtension;
};

ContentTypeCache &cache()
{
    // Created on the first call; the language guarantees a single initialization even when several
    // threads arrive here at once.
    static ContentTypeCache instance;
    return instance;
}

std::optional<ContentType> lookUp(const QString &lowerExtension)
{
    // Without an extension only the whole name could match a glob, and the
    // name is not part of the question.
    if (lowerExtension.isEmpty())
        return std::nullopt;
    const QMimeDatabase db;
    // The "x" only gives the extension a name to belong to: "png" is asked as "x.png".
    // MatchExtension goes by the name, so no such file has to exist.
    const QMimeType type = db.mimeTypeForFile(QLatin1String("x.") + lowerExtension,
                                              QMimeDatabase::MatchExtension);
    // The database answers with its default type, application/octet-stream, when no pattern
    // matches, so that type counts as unknown.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;

    // Building it looks up each table row in the database, so it is done once, at the first
    // extension that is known. Later calls only read it.
    static const FamilyResolver resolver;
    ContentType result;
    result.mimeName = type.name();
    // Some types may carry no comment; the MIME name then stands in, which keeps the description
    // from being empty.
    result.description = type.comment().isEmpty() ? type.name() : type.comment();
    result.families = resolver.familiesOf(type);
    return result;
}

} // namespace

// The extension is the cache key exactly as given, so the caller has to lower its case first:
// "PNG" and "png" would take two entries.
std::optional<ContentType> contentTypeForExtension(const QString &lowerExtension)
{
    ContentTypeCache &c = cache();
    {
        QReadLocker locker(&c.lock);
        const auto it = c.byExtension.constFind(lowerExtension);
        // The value is copied out while the read lock is still held, since another thread's insert
        // could invalidate the iterator.
        if (it != c.byExtension.cend())
            return *it;
    }
    // Looked up outside the lock: two threads may both compute a new extension,
    // and both arrive at the same value.
    std::optional<ContentType> result = lookUp(lowerExtension);
    // If another thread stored the same extension meanwhile, this replaces its entry with an equal
    // one, so the map is not checked again.
    QWriteLocker locker(&c.lock);
    c.byExtension.insert(lowerExtension, result);
    return result;
}
