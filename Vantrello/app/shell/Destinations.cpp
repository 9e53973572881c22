/*
 * Maps file categories and smart collections to the fixed titles, symbol names and tints shown for
 * them. Each lookup is a switch without a default label, so a compiler that warns about unhandled
 * enum values points at the switches to extend when a value is added. In each switch one value
 * breaks out to the return below it, which also answers a number outside the enum.
 */
#include "Vantrello/app/shell/Destinations.h"

#include "Vantrello/library/TagColor.h"

// Also the heading of a category's page, through detailRoute, so a new wording here shows there
// too.
QString categoryTitle(FileCategory category)
{
    switch (category) {
    case FileCategory::images:
        return QStringLiteral("Images");
    case FileCategory::videos:
        return QStringLiteral("Videos");
    case FileCategory::music:
        return QStringLiteral("Music");
    case FileCategory::documents:
        return QStringLiteral("Documents");
    case FileCategory::archives:
        return QStringLiteral("Archives");
    case FileCategory::apps:
        return QStringLiteral("Apps");
    case FileCategory::code:
        return QStringLiteral("Code");
    case FileCategory::other:
        break;
    }
    return QStringLiteral("Other");
}

QString categorySymbol(FileCategory category)
{
    switch (category) {
    case FileCategory::images:
        return QStringLiteral("photo.on.rectangle.angled");
    case FileCategory::videos:
        return QStringLiteral("film");
    case FileCategory::music:
        return QStringLiteral("music.note");
    case FileCategory::documents:
        return QStringLiteral("doc.text");
    case FileCategory::archives:
        return QStringLiteral("archivebox");
    case FileCategory::apps:
        return QStringLiteral("app.badge");
    case FileCategory::code:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case FileCategory::other:
        break;
    }
    // Callers must be ready for an empty name; sidebarCategories leaves this category out, so its
    // rows never ask for it.
    return QString();
}

const QList<FileCategory> &sidebarCategories()
{
    // Built on the first call and then handed out by reference. Unlike the switches, this list
    // gives no compiler warning when a category is added: it must be extended by hand, or the new
    // category gets no row.
    static const QList<FileCategory> categories{FileCategory::images,    FileCategory::videos,
                                                FileCategory::music,     FileCategory::documents,
                                                FileCategory::archives,  FileCategory::apps,
                                                FileCategory::code};
    return categories;
}

// Like the subtitle below, this goes into the route of a collection's page, where a changed text
// makes the route differ.
QString collectionTitle(SmartCollection collection)
{
    switch (collection) {
    case SmartCollection::receipts:
        return QStringLiteral("Receipts & Invoices");
    case SmartCollection::ids:
        return QStringLiteral("IDs & Documents");
    case SmartCollection::tickets:
        return QStringLiteral("Tickets & Bookings");
    case SmartCollection::finance:
        return QStringLiteral("Bank & Finance");
    case SmartCollection::codeShots:
        break;
    }
    return QStringLiteral("Code Screenshots");
}

// Shown under the title on a collection's page; the library's own matching does not read it from
// here.
QString collectionSubtitle(SmartCollection collection)
{
    switch (collection) {
    case SmartCollection::receipts:
        return QStringLiteral("Bills, invoices and order receipts");
    case SmartCollection::ids:
        return QStringLiteral("Passports, ID cards, licences and certificates");
    case SmartCollection::tickets:
        return QStringLiteral("Boarding passes, train and event tickets, bookings");
    case SmartCollection::finance:
        return QStringLiteral("Statements, payslips and tax papers");
    case SmartCollection::codeShots:
        break;
    }
    return QStringLiteral("Screenshots and photos of code");
}

QString collectionSymbol(SmartCollection collection)
{
    switch (collection) {
    case SmartCollection::receipts:
        return QStringLiteral("receipt");
    case SmartCollection::ids:
        return QStringLiteral("person.text.rectangle");
    case SmartCollection::tickets:
        return QStringLiteral("airplane.departure");
    case SmartCollection::finance:
        return QStringLiteral("building.columns");
    case SmartCollection::codeShots:
        break;
    }
    return QStringLiteral("curlybraces.square");
}

QColor collectionTint(SmartCollection collection, Look look)
{
    // Tested before the collection, so in the minimal look every collection gets the same colour.
    // The tints below are fixed RGB values that do not follow the palette.
    if (look == Look::minimal)
        return secondaryColor();
    switch (collection) {
    case SmartCollection::receipts:
        return QColor(255, 149, 0); // orange
    case SmartCollection::ids:
        return QColor(88, 86, 214); // indigo
    case SmartCollection::tickets:
        return QColor(50, 173, 230); // cyan
    case SmartCollection::finance:
        return QColor(52, 199, 89); // green
    case SmartCollection::codeShots:
        break;
    }
    // Reached by codeShots through its break above.
    return QColor(0, 199, 190); // mint
}
