#include "Vantrello/platform/Characters.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

QString text(std::u16string_view units)
{
    return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size()));
}

QStringList strings(const QList<QStringView> &views)
{
    QStringList list;
    for (const QStringView view : views)
        list.append(view.toString());
    return list;
}

struct Case
{
    const char *name;
    QStringList characters; // what a reader sees as one character each
};

// Strings whose characters are not their code units or code points.
const QList<Case> &trickyStrings()
{
    static const QList<Case> cases = {
        {"empty", {}},
        {"ascii", {text(u"a"), text(u"b"), text(u" "), text(u".")}},
        {"combining marks", {text(u"e\u0301"), text(u"a\u0308\u0323"), text(u"x")}},
        {"precomposed and decomposed", {text(u"\u00E9"), text(u"e\u0301")}},
        {"crlf", {text(u"a"), text(u"\r\n"), text(u"\n"), text(u"\r"), text(u"b")}},
        {"zwj family", {text(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"), text(u"!")}},
        {"skin tone", {text(u"\U0001F44D\U0001F3FD"), text(u"\U0001F44D")}},
        {"flags", {text(u"\U0001F1EB\U0001F1F7"), text(u"\U0001F1E9\U0001F1EA"), text(u"\U0001F1EF")}},
        {"keycap", {text(u"1\uFE0F\u20E3"), text(u"2")}},
        {"hangul jamo", {text(u"\u1100\u1161\u11A8"), text(u"\uAC00"), text(u"\uAC00\u11A8")}},
        {"supplementary letters", {text(u"\U00020000"), text(u"\U0001D400")}},
        {"devanagari", {text(u"\u0915\u093F"), text(u"\u0928")}},
    };
    return cases;
}

} // namespace

// Count, split, cut and boundaries agree with one another and with what a
// reader sees, from every start.
TEST(Characters, TrickyStringsCountSplitAndCutByWhatAReaderSees)
{
    for (const Case &c : trickyStrings()) {
        SCOPED_TRACE(c.name);
        const QString whole = c.characters.join(QString());
        EXPECT_EQ(Characters::count(whole), c.characters.size());
        EXPECT_EQ(strings(Characters::split(whole)), c.characters);

        QList<qsizetype> boundaries = {0};
        for (const QString &character : c.characters)
            boundaries.append(boundaries.last() + character.size());
        for (qsizetype position = 0; position <= whole.size(); ++position)
            EXPECT_EQ(Characters::isBoundary(whole, position), boundaries.contains(position)) << position;
        for (qsizetype n = 0; n <= c.characters.size() + 1; ++n) {
            const qsizetype expected = boundaries.value(n, whole.size());
            EXPECT_EQ(QStringView(whole).left(Characters::end(whole, n)), QStringView(whole).first(expected)) << n;
            for (qsizetype from = 0; from < boundaries.size(); ++from)
                EXPECT_EQ(Characters::end(whole, n, boundaries[from]), boundaries.value(from + n, whole.size()));
        }
    }
}

// A cut of a long text looks at its start first: a character that goes on
// past that first look, or a surrogate pair across it, is still cut whole.
TEST(Characters, CutsOfLongTextsNeverBreakACharacter)
{
    const QString marks = QString(u'\u0301').repeated(600);
    const QString accented = u'e' + marks;
    for (const qsizetype lead : {0, 100, 250, 255, 256, 257, 300}) {
        SCOPED_TRACE(lead);
        const QString longMark = QString(u'a').repeated(lead) + accented + u'z';
        EXPECT_EQ(Characters::end(longMark, lead + 1), lead + accented.size());
        EXPECT_EQ(Characters::count(longMark), lead + 2);

        const QString flags = QString(u'a').repeated(lead) + text(u"\U0001F1EB\U0001F1F7").repeated(200);
        EXPECT_EQ(Characters::end(flags, lead + 1), lead + 4);
        EXPECT_EQ(Characters::end(flags, lead + 150), lead + 4 * 150);
        EXPECT_EQ(flags.left(Characters::end(flags, lead + 1000)), flags);
    }
}

// Whether a place is a boundary depends on the whole run of flag letters
// before it, however long: pairs are counted from the run's start.
TEST(Characters, BoundariesInLongRunsOfFlagsFollowTheirPairs)
{
    const QString letter = text(u"\U0001F1EB");
    const QString run = QStringLiteral("x") + letter.repeated(301);
    for (qsizetype letters = 1; letters <= 301; ++letters)
        EXPECT_EQ(Characters::isBoundary(run, 1 + 2 * letters), letters % 2 == 0 || letters == 301) << letters;
    // Inside a surrogate pair there is never a boundary.
    EXPECT_FALSE(Characters::isBoundary(run, 2));
}
