#include "docbookxslt_p.h"

#include <QHash>
#include <QStringView>
#include <QTextCodec>

#include <string>

namespace
{

// The text goes to the codec in parts of this many code units, so one
// character the locale cannot hold sends only its own part down the slow
// unit-by-unit path.
const int partLength = 5000;

// What one character contributes on the unit-by-unit path, by key: a code
// unit on its own (0 to 0xFFFF) or the code point of a surrogate pair.
// The codec has no call that does not allocate, and a character always
// gives the same piece, so each distinct one is put to the codec once per
// call.
using PieceCache = QHash<char32_t, QByteArray>;

bool roundTrips(const QTextCodec *codec, QStringView text, const QByteArray &encoded)
{
    return QStringView(codec->toUnicode(encoded)) == text;
}

// A codec that passes ASCII through writes a reference as its ASCII bytes,
// so only other codecs are asked to encode it.
QByteArray referenceTo(const QTextCodec *codec, bool asciiPassesThrough, char32_t value)
{
    if (asciiPassesThrough)
        return "&#" + QByteArray::number(uint(value)) + ';';
    return codec->fromUnicode(QStringLiteral("&#%1;").arg(uint(value)));
}

QByteArray pieceFor(const QTextCodec *codec, bool asciiPassesThrough, QStringView character, char32_t value)
{
    const QByteArray encoded = codec->fromUnicode(character.data(), int(character.size()));
    if (roundTrips(codec, character, encoded))
        return encoded;
    return referenceTo(codec, asciiPassesThrough, value);
}

// Whether every ASCII character encodes as its own byte and back, so the
// unit-by-unit path can copy ASCII units without asking the codec.
bool passesAsciiThrough(const QTextCodec *codec)
{
    QString ascii(128, Qt::Uninitialized);
    for (int unit = 0; unit < 128; ++unit)
        ascii[unit] = QChar(unit);
    const QByteArray encoded = codec->fromUnicode(ascii);
    if (encoded.size() != 128 || !roundTrips(codec, ascii, encoded))
        return false;
    for (int unit = 0; unit < 128; ++unit) {
        if (encoded[unit] != char(unit))
            return false;
    }
    return true;
}

struct UnitEncoder
{
    const QTextCodec *codec;
    bool asciiPassesThrough;
    PieceCache pieces;
    std::string buffer;
};

UnitEncoder unitEncoderFor(const QTextCodec *codec)
{
    return {codec, passesAsciiThrough(codec), PieceCache(), std::string()};
}

// A valid surrogate pair is one character: it is tested and, where the
// codec cannot hold it, referenced as one code point, since a reference to
// a surrogate half would reach the reader as U+FFFD.
void appendUnitByUnit(UnitEncoder &encoder, QStringView part)
{
    const qsizetype len = part.size();
    encoder.buffer.clear();
    encoder.buffer.reserve(size_t(len) * 8);
    for (qsizetype i = 0; i < len; ++i) {
        const QChar unit = part[i];
        if (unit.unicode() < 0x80 && encoder.asciiPassesThrough) {
            encoder.buffer.push_back(char(unit.unicode()));
            continue;
        }
        const bool pair = unit.isHighSurrogate() && i + 1 < len && part[i + 1].isLowSurrogate();
        const QStringView character = part.mid(i, pair ? 2 : 1);
        const char32_t key = pair ? QChar::surrogateToUcs4(unit, part[i + 1]) : unit.unicode();
        auto piece = encoder.pieces.constFind(key);
        if (piece == encoder.pieces.constEnd())
            piece = encoder.pieces.insert(key, pieceFor(encoder.codec, encoder.asciiPassesThrough, character, key));
        encoder.buffer.append(piece->constData(), size_t(piece->size()));
        if (pair)
            ++i;
    }
}

// Parts end every partLength units, except that a part never ends between
// the two halves of a surrogate pair: it then takes the low half along.
int partEnd(QStringView data, int border)
{
    const int size = int(data.size());
    if (border >= size)
        return size;
    if (data[border - 1].isHighSurrogate() && data[border].isLowSurrogate())
        return border + 1;
    return border;
}

} // namespace

QByteArray fromUnicode(const QString &data)
{
    const QTextCodec *locale = QTextCodec::codecForLocale();
    const QStringView text(data);
    QByteArray result;
    UnitEncoder encoder{nullptr, false, PieceCache(), std::string()};

    int start = 0;
    for (int border = partLength; start < text.size(); border += partLength) {
        const int end = partEnd(text, border);
        const QStringView part = text.mid(start, end - start);
        start = end;

        const QByteArray test = locale->fromUnicode(part.data(), int(part.size()));
        if (roundTrips(locale, part, test)) {
            result.append(test);
            continue;
        }
        if (!encoder.codec)
            encoder = unitEncoderFor(locale);
        appendUnitByUnit(encoder, part);
        result.append(encoder.buffer.data(), int(encoder.buffer.size()));
    }
    return result;
}

void replaceCharsetHeader(QString &output)
{
    const QLatin1String sought("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    if (!output.contains(sought))
        return;

    const QByteArray codecName = QTextCodec::codecForLocale()->name();
    QString name = QString::fromLatin1(codecName.constData(), int(qstrnlen(codecName.constData(), uint(codecName.size()))));
    name.replace(QLatin1String("ISO "), QLatin1String("iso-"));
    output.replace(sought, QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">").arg(name));
}
