// Quarnel::extractFileToBuffer by the name of a chunk of the input (decoded,
// or as written), by "index.html" and by a name of the fuzzer's choice, in
// two locale codecs.

#include "docbookxslt.h"
#include "docbookxslt_p.h"
#include "fuzzsupport.h"

#include <QHash>
#include <QRegularExpression>

namespace
{

const QLatin1String attributeStart("<FILENAME filename=");

// The marker's name as written: from 20 units after the lead-in up to the
// next quote of the kind that opens it, which must be there. False when the
// marker at index has no such name.
bool writtenNameAt(const QString &text, int index, QString &written)
{
    if (!text.midRef(index).startsWith(attributeStart) || index + 19 >= text.size())
        return false;
    const QChar quote = text.at(index + 19);
    if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
        return false;
    const int end = text.indexOf(quote, index + 20);
    if (end < 0)
        return false;
    written = text.mid(index + 20, end - index - 20);
    return true;
}

// The references decoded one by one, as the format defines them; false for
// a name that holds or refers to a zero character or refers to no
// character.
bool decodedName(const QString &written, QString &name)
{
    static const QRegularExpression reference(
        QStringLiteral("&(?:(amp|lt|gt|quot|apos)|#([0-9]+)|#x([0-9a-fA-F]+));"));
    static const QHash<QString, QString> entities = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
    };
    name.clear();
    if (written.contains(QChar(0)))
        return false;
    int copied = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(written); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        name += written.midRef(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        if (!match.captured(1).isEmpty()) {
            name += entities.value(match.captured(1));
            continue;
        }
        const bool hex = match.captured(2).isEmpty();
        QString digits = hex ? match.captured(3) : match.captured(2);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        bool ok = false;
        const qulonglong value = digits.size() > 8 ? 0 : digits.toULongLong(&ok, hex ? 16 : 10);
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        const uint codePoint = uint(value);
        name += QString::fromUcs4(&codePoint, 1);
    }
    name += written.midRef(copied);
    return true;
}

// The first marker whose decoded name is filename, by the plain walk.
int expectedIndex(const QString &content, const QString &filename)
{
    for (int at = content.indexOf(attributeStart); at >= 0; at = content.indexOf(attributeStart, at + 1)) {
        QString written;
        QString name;
        if (writtenNameAt(content, at, written) && decodedName(written, name) && name == filename)
            return at;
    }
    return -1;
}

QByteArray expectedBytes(const QString &content, const QString &filename)
{
    const int index = expectedIndex(content, filename);
    if (index < 0)
        return filename == QLatin1String("index.html") ? fromUnicode(content) : QByteArray();
    QString chunk = splitOut(content, index);
    replaceCharsetHeader(chunk);
    return fromUnicode(chunk);
}

// The name of a marker of the input, decoded or as written.
QString nameOfMarker(const QString &content, int index, bool decoded)
{
    QString written;
    QString name;
    if (!writtenNameAt(content, index, written))
        return content.mid(index + 20, 8);
    return decoded && decodedName(written, name) ? name : written;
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
            filename = nameOfMarker(content, leadIns[(choice >> 3) % leadIns.size()], (choice >> 1) % 4 == 1);
        break;
    }
    default:
        break;
    }

    const QByteArray bytes = Quarnel::extractFileToBuffer(content, filename);
    fuzz::require(bytes == expectedBytes(content, filename), "extracted bytes differ");
    return 0;
}
