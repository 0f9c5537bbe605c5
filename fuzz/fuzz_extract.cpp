// Quarnel::extractFileToBuffer by the name of a chunk of the input, by
// "index.html" and by a name of the fuzzer's choice, in two locale codecs.

#include "docbookxslt.h"
#include "docbookxslt_p.h"
#include "fuzzsupport.h"

namespace
{

// The name of the marker at index, as the chunk writer reads it.
QString nameAt(const QString &text, int index)
{
    const int start = index + 20;
    if (start > text.size())
        return QString();
    const int end = text.indexOf(QLatin1Char('"'), start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QByteArray expectedBytes(const QString &content, const QString &filename)
{
    const int index = content.indexOf(QLatin1String("<FILENAME filename=\"") + filename + QLatin1Char('"'));
    if (index < 0)
        return filename == QLatin1String("index.html") ? fromUnicode(content) : QByteArray();
    QString chunk = splitOut(content, index);
    replaceCharsetHeader(chunk);
    return fromUnicode(chunk);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    return 0;
}

// Input: one byte choosing codec and name, for a name of our own its
// length and bytes, then the result text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    fuzz::useLocaleCodec(choice & 1 ? "ISO-8859-1" : "UTF-8");
    ++data;
    --size;

    QString filename;
    if ((choice >> 1) % 4 == 3) {
        const size_t length = qMin(size_t(data[0]) % 32, size - 1);
        filename = fuzz::utf8Text(data + 1, length);
        data += length + 1;
        size -= length + 1;
    }
    const QString content = fuzz::utf8Text(data, size);
    switch ((choice >> 1) % 4) {
    case 0:
        filename = QStringLiteral("index.html");
        break;
    case 1:
    case 2: {
        const QVector<int> leadIns = fuzz::leadIns(content);
        if (!leadIns.isEmpty())
            filename = nameAt(content, leadIns[(choice >> 3) % leadIns.size()]);
        break;
    }
    default:
        break;
    }

    const QByteArray bytes = Quarnel::extractFileToBuffer(content, filename);
    fuzz::require(bytes == expectedBytes(content, filename), "extracted bytes differ");
    return 0;
}
