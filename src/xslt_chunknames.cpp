// The file name that a chunk marker stands for. The stylesheet writes the
// name as an attribute, so the serialiser has escaped it: "a&b.html" comes
// out as filename="a&amp;b.html", a newline as "&#10;" (XML output), and
// the pages link to the name itself. Reading the attribute back therefore
// undoes exactly what a serialiser may do to an attribute value.

#include "docbookxslt_p.h"

namespace
{

struct PredefinedEntity
{
    QLatin1String reference; // without the leading "&"
    char16_t character;
};

const PredefinedEntity predefinedEntities[] = {
    {QLatin1String("amp;"), u'&'},  {QLatin1String("lt;"), u'<'},    {QLatin1String("gt;"), u'>'},
    {QLatin1String("quot;"), u'"'}, {QLatin1String("apos;"), u'\''},
};

constexpr char32_t lastCodePoint = 0x10FFFF;

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// One reference at the "&" of text[at]: how many code units it takes (0
// when it is none of ours and stays as written) and the code point it
// names, or a value beyond the last code point when it names none.
struct Reference
{
    int length = 0;
    char32_t codePoint = 0;
};

Reference numericReference(QStringView text, int at)
{
    // "&#" is at; "&#x" gives a hexadecimal number. XML knows no "&#X".
    int pos = at + 2;
    const int base = pos < text.size() && text.at(pos) == QLatin1Char('x') ? 16 : 10;
    if (base == 16)
        ++pos;
    const int digitsStart = pos;
    char32_t value = 0;
    for (int digit; pos < text.size() && (digit = digitValue(text.at(pos), base)) >= 0; ++pos) {
        // Past the last code point the number only has to stay there.
        if (value <= lastCodePoint)
            value = value * base + char32_t(digit);
    }
    if (pos == digitsStart || pos >= text.size() || text.at(pos) != QLatin1Char(';'))
        return {};
    return {pos + 1 - at, value};
}

Reference referenceAt(QStringView text, int at)
{
    const QStringView rest = text.mid(at + 1);
    if (rest.startsWith(QLatin1Char('#')))
        return numericReference(text, at);
    for (const PredefinedEntity &entity : predefinedEntities) {
        if (rest.startsWith(entity.reference))
            return {1 + int(entity.reference.size()), entity.character};
    }
    return {};
}

// A zero character ends a name at the file system, so the file would get
// another name than the one the pages link to; surrogates and numbers past
// the last code point are no character at all.
bool namesUsableCharacter(char32_t codePoint)
{
    return codePoint != 0 && codePoint <= lastCodePoint && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

void appendCodePoint(QString &name, char32_t codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        name.append(QChar(QChar::highSurrogate(codePoint)));
        name.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
        name.append(QChar(char16_t(codePoint)));
    }
}

} // namespace

bool decodeChunkName(QStringView written, QString &name)
{
    name.clear();
    if (written.indexOf(QChar(0)) >= 0)
        return false;
    int at = int(written.indexOf(QLatin1Char('&')));
    if (at < 0) {
        name = written.toString();
        return true;
    }
    name.reserve(int(written.size()));
    int copied = 0;
    for (; at >= 0; at = int(written.indexOf(QLatin1Char('&'), at + 1))) {
        const Reference reference = referenceAt(written, at);
        if (reference.length == 0)
            continue;
        if (!namesUsableCharacter(reference.codePoint)) {
            name.clear();
            return false;
        }
        name.append(written.data() + copied, at - copied);
        appendCodePoint(name, reference.codePoint);
        copied = at + reference.length;
        at = copied - 1;
    }
    name.append(written.data() + copied, int(written.size()) - copied);
    return true;
}
