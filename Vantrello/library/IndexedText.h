#pragma once

#include "Vantrello/library/GramSignature.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

// A text read from a file, kept once in the form that search reads and with
// what gives back the text as it was read. The form search reads is the
// folded text (fold(): case and diacritic marks removed, UTF-8) with the
// trigram signature of its bytes (GramSignature); both are made when the
// text is made, on the thread that read it, so no search folds anything.
//
// The text as read is not kept beside it a second time in full: a text of
// ASCII characters (most texts) keeps only a bit per character that marks
// its capitals, since its folded form is the text in lower case; any other
// text keeps its characters as UTF-8 (UTF-16 where it holds a lone
// surrogate, which UTF-8 cannot carry). text() puts it together again.
//
// An immutable value, cheap to copy (copies share one store), safe to read
// from any thread.
class IndexedText
{
public:
    IndexedText() = default;
    // Folds `text`: a pass over every character, which belongs on the worker
    // that read it. Implicit, so that a text read or decoded becomes one
    // where a string stood.
    IndexedText(QStringView text);
    IndexedText(const QString &text) : IndexedText(QStringView(text)) {}

    bool isEmpty() const { return !m_data; }
    // The length of the text as read, in UTF-16 code units.
    qsizetype size() const { return m_data ? m_data->size : 0; }
    // The text as read, put together again (a pass over it).
    QString text() const;
    // Whether the text as read is all ASCII: its folded form is then the text
    // in lower case, character for character.
    bool isAscii() const { return m_data && m_data->form == Form::asciiCapitals; }

    QByteArrayView folded() const { return m_data ? QByteArrayView(m_data->folded) : QByteArrayView(); }
    // The bits of the folded text's trigram signature and its mask (see
    // GramSignature); null and 0 for an empty text.
    const std::uint64_t *signatureBits() const { return m_data ? m_data->signature.bits() : nullptr; }
    std::uint32_t signatureMask() const { return m_data ? m_data->signature.mask() : 0; }

    // The text with case and diacritic marks removed (full case folding, then
    // decomposition without the non-spacing marks), as UTF-8: two texts that
    // differ only in case or accents fold to the same bytes, so a byte search
    // in folded texts is a search that ignores both. Pure and thread-safe.
    static QByteArray fold(QStringView text);

    // Equal when the texts as read are.
    friend bool operator==(const IndexedText &a, const IndexedText &b);

private:
    enum class Form : std::uint8_t { asciiCapitals, utf8, utf16 };
    struct Data
    {
        Data(qsizetype size, Form form, QByteArray folded, QByteArray original)
            : size(size), form(form), folded(std::move(folded)), original(std::move(original)), signature(this->folded)
        {
        }
        qsizetype size;
        Form form;
        QByteArray folded;
        // asciiCapitals: a bit per character, set at capitals; utf8: the
        // text in UTF-8; utf16: its code units.
        QByteArray original;
        GramSignature signature;
    };

    std::shared_ptr<const Data> m_data;
};

// File path -> text, as the text index holds the texts it read.
using IndexedTexts = QHash<QString, IndexedText>;
