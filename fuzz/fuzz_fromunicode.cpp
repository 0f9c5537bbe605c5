// fromUnicode on raw UTF-16 in several locale codecs, checked against the
// encoding written out part by part and character by character.

#include "docbookxslt_p.h"
#include "fuzzsupport.h"

namespace
{

const char *const codecNames[] = {
    "UTF-8", "ISO-8859-1", "ISO-8859-15", "windows-1252", "KOI8-R", "Shift_JIS",
    "EUC-JP", "EUC-KR", "Big5", "GB18030", "ISO-2022-JP", "UTF-16LE",
};

const int partLength = 5000;

QByteArray pieceOf(const QTextCodec *codec, const QString &character)
{
    const QByteArray encoded = codec->fromUnicode(character);
    if (codec->toUnicode(encoded) == character)
        return encoded;
    const uint value = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                             : character[0].unicode();
    return codec->fromUnicode(QStringLiteral("&#%1;").arg(value));
}

bool isPairAt(const QString &text, int i)
{
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

QByteArray expectedBytes(const QString &data)
{
    const QTextCodec *codec = QTextCodec::codecForLocale();
    QByteArray result;
    int start = 0;
    for (int border = partLength; start < data.size(); border += partLength) {
        int end = qMin(border, int(data.size()));
        if (end < data.size() && isPairAt(data, end - 1))
            ++end;
        const QString part = data.mid(start, end - start);
        start = end;

        const QByteArray test = codec->fromUnicode(part);
        if (codec->toUnicode(test) == part) {
            result += test;
            continue;
        }
        for (int i = 0; i < part.size(); ++i) {
            const int length = isPairAt(part, i) ? 2 : 1;
            result += pieceOf(codec, part.mid(i, length));
            i += length - 1;
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    return 0;
}

// Input: one byte choosing the codec, one choosing a run of filler put in
// front so that the fuzzer's own units meet the first part border, then
// UTF-16 code units.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t codecCount = sizeof(codecNames) / sizeof(codecNames[0]);
    fuzz::useLocaleCodec(codecNames[data[0] % codecCount]);
    QString text;
    if ((data[1] & 0xE0) == 0xE0)
        text = QString(partLength - 10 + (data[1] & 0x0F) % 11, data[1] & 0x10 ? QChar(0xE9) : QChar(u'a'));
    text += fuzz::utf16Text(data + 2, size - 2);

    const QByteArray bytes = fromUnicode(text);
    fuzz::require(bytes == expectedBytes(text), "encoded bytes differ");
    if (QTextCodec::codecForLocale()->mibEnum() == 106)
        fuzz::require(QString::fromUtf8(bytes.constData(), bytes.size()).toUtf8() == bytes, "not valid UTF-8");
    return 0;
}
