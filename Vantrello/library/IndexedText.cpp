#include "Vantrello/library/IndexedText.h"

#include <cstring>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

bool isAsciiText(QStringView text)
{
    return QtPrivate::isAscii(text);
}

// Whether `text` holds a surrogate without its partner, which no UTF-8
// sequence stands for.
bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

IndexedText::IndexedText(QStringView text)
{
    if (text.isEmpty())
        return;
    if (isAsciiText(text)) {
        // One pass gives both the folded text and the capitals' bits.
        const qsizetype size = text.size();
        QByteArray folded(size, Qt::Uninitialized);
        QByteArray capitals((size + 7) / 8, '\0');
        char *out = folded.data();
        auto *bits = reinterpret_cast<unsigned char *>(capitals.data());
        const char16_t *in = text.utf16();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = in[i];
            const bool capital = c >= u'A' && c <= u'Z';
            out[i] = char(capital ? c + 32 : c);
            bits[i >> 3] |= (capital ? 1u : 0u) << (i & 7);
        }
        m_data = std::make_shared<const Data>(size, Form::asciiCapitals, std::move(folded), std::move(capitals));
        return;
    }
    QByteArray original;
    Form form = Form::utf8;
    if (hasLoneSurrogate(text)) {
        form = Form::utf16;
        original = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else {
        original = text.toUtf8();
        // Made with room for three bytes per unit: kept for the whole run,
        // so cut to what it holds.
        original.squeeze();
    }
    m_data = std::make_shared<const Data>(text.size(), form, fold(text), std::move(original));
}

QString IndexedText::text() const
{
    if (!m_data)
        return {};
    switch (m_data->form) {
    case Form::asciiCapitals: {
        QString text = QString::fromLatin1(m_data->folded);
        char16_t *units = reinterpret_cast<char16_t *>(text.data());
        const auto *bits = reinterpret_cast<const unsigned char *>(m_data->original.constData());
        const qsizetype size = m_data->original.size();
        // Eight characters per byte; most bytes mark no capital.
        for (qsizetype byte = 0; byte < size; ++byte) {
            for (unsigned set = bits[byte]; set != 0; set &= set - 1)
                units[byte * 8 + __builtin_ctz(set)] -= 32;
        }
        return text;
    }
    case Form::utf8:
        return QString::fromUtf8(m_data->original);
    case Form::utf16:
        return QString(reinterpret_cast<const QChar *>(m_data->original.constData()), m_data->original.size() / 2);
    }
    return {};
}

bool operator==(const IndexedText &a, const IndexedText &b)
{
    if (a.m_data == b.m_data)
        return true;
    if (!a.m_data || !b.m_data)
        return false;
    // Each text has one form, decided by its characters alone.
    return a.m_data->form == b.m_data->form && a.m_data->size == b.m_data->size
           && a.m_data->folded == b.m_data->folded && a.m_data->original == b.m_data->original;
}

QByteArray IndexedText::fold(QStringView text)
{
    if (isAsciiText(text)) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char *out = bytes.data();
        const char16_t *in = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(in[i] >= u'A' && in[i] <= u'Z' ? in[i] + 32 : in[i]);
        return bytes;
    }
    icu::UnicodeString source(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    // Folding first: a folded letter may bring its own mark ("İ" folds to "i"
    // and a combining dot), which the decomposition step then removes.
    source.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *decomposition = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString decomposed = decomposition->normalize(source, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    std::string bytes;
    bare.toUTF8String(bytes);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
