#include "docbookxslt.h"
#include "docbookxslt_p.h"
#include "loggingcategory.h"

#include <QStringView>

#include <vector>

// A chunked result holds every output file in one text:
//   <FILENAME filename="name" ...>content</FILENAME>
// with chunks nested inside chunks. A chunk's content is the text between
// the end of its opening tag and its matching closing marker, less
// everything from its first nested lead-in through the end of its last
// nested closing marker. The name is the attribute's value as the
// serialiser escaped it (in double quotes, or in single ones when it holds a
// double quote); the file it stands for is that value decoded.
//
// Text that breaks the format still gives a result, and nothing is ever read
// outside the text:
// - an index outside the text gives an empty content;
// - a chunk without a matching closing marker runs to the end of the text;
// - an opening tag without a ">" before the chunk's end gives an empty
//   content;
// - a nested lead-in without a closing marker after it in the content cuts
//   the content from that lead-in to its end.
// Any other text, an index that is not a lead-in included, is walked marker
// by marker exactly as a well-formed one.

namespace
{

const QLatin1String leadIn("<FILENAME ");
const QLatin1String closingMarker("</FILENAME>");
// The name attribute follows the lead-in directly: <FILENAME filename="
const int nameOffset = 20;

enum class Marker { None, Opening, Closing };

struct MarkerHit
{
    Marker kind;
    int position;
};

// Neither marker can overlap another (each holds its only "<" in front), so
// resuming right after a marker finds the next one in text order.
int markerLength(Marker kind)
{
    return kind == Marker::Opening ? leadIn.size() : closingMarker.size();
}

Marker markerAt(QStringView text, int position)
{
    const QStringView rest = text.mid(position);
    if (rest.startsWith(leadIn))
        return Marker::Opening;
    if (rest.startsWith(closingMarker))
        return Marker::Closing;
    return Marker::None;
}

// The first marker at or after from, or Marker::None at the end of the text.
MarkerHit nextMarker(QStringView text, int from)
{
    for (int at = from;; ++at) {
        at = int(text.indexOf(QLatin1Char('<'), at));
        if (at < 0)
            return {Marker::None, int(text.size())};
        const Marker kind = markerAt(text, at);
        if (kind != Marker::None)
            return {kind, at};
    }
}

int firstIn(QStringView text, QLatin1Char what, int from, int end)
{
    const int at = int(text.left(end).indexOf(what, from));
    return at < 0 ? end : at;
}

// Where the chunk's content lies in the text, and what of it is cut away.
struct ChunkBounds
{
    int contentStart;
    int contentEnd;
    int nestedStart; // -1 when the content holds no lead-in
    int lastClosing; // the last closing marker before contentEnd, or -1
};

QString contentOf(const QString &parsed, const ChunkBounds &chunk)
{
    if (chunk.contentStart >= chunk.contentEnd)
        return QString();
    if (chunk.nestedStart < 0)
        return parsed.mid(chunk.contentStart, chunk.contentEnd - chunk.contentStart);
    const int cutEnd = chunk.lastClosing > chunk.nestedStart
        ? chunk.lastClosing + closingMarker.size()
        : chunk.contentEnd;
    const QStringView text(parsed);
    const QStringView head = text.mid(chunk.contentStart, chunk.nestedStart - chunk.contentStart);
    const QStringView tail = text.mid(cutEnd, chunk.contentEnd - cutEnd);
    QString content;
    content.reserve(int(head.size() + tail.size()));
    content.append(head.data(), int(head.size()));
    content.append(tail.data(), int(tail.size()));
    return content;
}

int nestedStartIn(QStringView text, int from, int end)
{
    for (MarkerHit hit = nextMarker(text, from); hit.position < end; hit = nextMarker(text, hit.position + 1)) {
        if (hit.kind == Marker::Opening)
            return hit.position;
    }
    return -1;
}

} // namespace

QString splitOut(const QString &parsed, int index)
{
    const QStringView text(parsed);
    if (index < 0 || index > text.size())
        return QString();

    // Count markers from index on until the depth is back at zero; the
    // closing marker that gets it there ends the chunk.
    int depth = 0;
    int lastClosing = -1;
    int firstInner = -1;
    int contentEnd = int(text.size());
    for (MarkerHit hit = nextMarker(text, index); hit.kind != Marker::None;
         hit = nextMarker(text, hit.position + markerLength(hit.kind))) {
        if (hit.kind == Marker::Closing) {
            if (--depth == 0) {
                contentEnd = hit.position;
                break;
            }
            lastClosing = hit.position;
            continue;
        }
        if (firstInner < 0 && hit.position > index)
            firstInner = hit.position;
        if (++depth == 0) {
            // Only reached from an index that is not a lead-in: the walk
            // then ends at the next closing marker.
            MarkerHit closing = nextMarker(text, hit.position + leadIn.size());
            while (closing.kind == Marker::Opening)
                closing = nextMarker(text, closing.position + leadIn.size());
            contentEnd = closing.position;
            break;
        }
    }

    const int tagEnd = firstIn(text, QLatin1Char('>'), index, contentEnd);
    const int contentStart = tagEnd < contentEnd ? tagEnd + 1 : contentEnd;
    // The opening tag normally ends before any inner marker; only a tag whose
    // ">" lies beyond one needs the content searched again.
    int nestedStart = firstInner;
    if (firstInner >= 0 && firstInner < contentStart)
        nestedStart = nestedStartIn(text, contentStart, contentEnd);
    if (nestedStart >= contentEnd)
        nestedStart = -1;
    return contentOf(parsed, {contentStart, contentEnd, nestedStart, lastClosing});
}

namespace
{

// Every marker of the text, in text order, with the matching closing marker
// of each lead-in.
struct MarkerTable
{
    std::vector<int> openings;
    std::vector<int> closings;
    // Per opening: index into closings of its match, or -1 without one.
    std::vector<int> matches;
};

MarkerTable scanMarkers(QStringView text)
{
    MarkerTable table;
    std::vector<int> open;
    for (MarkerHit hit = nextMarker(text, 0); hit.kind != Marker::None;
         hit = nextMarker(text, hit.position + markerLength(hit.kind))) {
        if (hit.kind == Marker::Opening) {
            open.push_back(int(table.openings.size()));
            table.openings.push_back(hit.position);
            table.matches.push_back(-1);
            continue;
        }
        if (!open.empty()) {
            table.matches[open.back()] = int(table.closings.size());
            open.pop_back();
        }
        table.closings.push_back(hit.position);
    }
    return table;
}

// The first position at or after from that holds what (the end of the text
// when none does). Callers ask with from never decreasing and keep found
// between calls, so each search resumes where the previous one ended and
// the whole text is read once.
int findForward(QStringView text, QLatin1Char what, int from, int &found)
{
    if (found < from) {
        const int at = int(text.indexOf(what, from));
        found = at < 0 ? int(text.size()) : at;
    }
    return found;
}

// The serialiser quotes an attribute value with single quotes when it holds
// a double quote and no single one (the HTML output method does so).
const QLatin1String singleQuotedName("<FILENAME filename='");

// Where each quote character was last found; searches go forward only.
struct QuoteSearch
{
    int nextDouble = -1;
    int nextSingle = -1;
};

// The name as written in the marker at index, up to its closing quote or
// the end of the text.
QStringView writtenNameAt(QStringView text, int index, QuoteSearch &quotes)
{
    const int nameStart = index + nameOffset;
    if (nameStart > text.size())
        return QStringView();
    const bool singleQuoted = text.mid(index).startsWith(singleQuotedName);
    const int nameEnd = singleQuoted ? findForward(text, QLatin1Char('\''), nameStart, quotes.nextSingle)
                                     : findForward(text, QLatin1Char('"'), nameStart, quotes.nextDouble);
    return text.mid(nameStart, nameEnd - nameStart);
}

QString nameAt(QStringView text, int index, QuoteSearch &quotes)
{
    const QStringView written = writtenNameAt(text, index, quotes);
    QString name;
    if (!decodeChunkName(written, name))
        qCWarning(QuarnelLog) << "The chunk name" << written.toString()
                              << "holds or refers to a zero character, or refers to no character";
    return name;
}

} // namespace

void forEachChunk(const QString &parsed,
                  const std::function<void(int index, const QString &name, const QString &content)> &visit)
{
    const QStringView text(parsed);
    const MarkerTable table = scanMarkers(text);
    const int textEnd = int(text.size());
    int nextTagEnd = -1;
    QuoteSearch quotes;
    size_t nested = 0;

    for (size_t i = 0; i < table.openings.size(); ++i) {
        const int index = table.openings[i];
        const int match = table.matches[i];
        ChunkBounds chunk;
        chunk.contentEnd = match < 0 ? textEnd : table.closings[match];
        const int before = match < 0 ? int(table.closings.size()) : match;
        chunk.lastClosing = before > 0 ? table.closings[before - 1] : -1;

        const int tagEnd = findForward(text, QLatin1Char('>'), index, nextTagEnd);
        chunk.contentStart = tagEnd < chunk.contentEnd ? tagEnd + 1 : chunk.contentEnd;

        // Tag ends only grow from one lead-in to the next, so the first
        // lead-in after the tag is found by moving forward.
        while (nested < table.openings.size() && table.openings[nested] <= tagEnd)
            ++nested;
        const bool hasNested = nested < table.openings.size() && table.openings[nested] < chunk.contentEnd;
        chunk.nestedStart = hasNested ? table.openings[nested] : -1;

        visit(index, nameAt(text, index, quotes), contentOf(parsed, chunk));
    }
}

namespace
{

// Where the first chunk whose name is filename opens, or -1. A marker is
// taken only with its attribute quoted on both sides, so the name a does
// not find the chunk named a.html, nor one whose name runs to the end.
int firstChunkNamed(QStringView text, const QString &filename)
{
    const QLatin1String attributeStart("<FILENAME filename=");
    QuoteSearch quotes;
    QString name;
    for (int at = int(text.indexOf(attributeStart)); at >= 0;
         at = int(text.indexOf(attributeStart, at + attributeStart.size()))) {
        const int quoteAt = at + nameOffset - 1;
        if (quoteAt >= text.size())
            break;
        const QChar quote = text.at(quoteAt);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            continue;
        const QStringView written = writtenNameAt(text, at, quotes);
        // Decoding only ever shortens a name.
        if (quoteAt + 1 + written.size() >= text.size() || written.size() < filename.size())
            continue;
        if (decodeChunkName(written, name) && name == filename)
            return at;
    }
    return -1;
}

} // namespace

QByteArray Quarnel::extractFileToBuffer(const QString &content, const QString &filename)
{
    const int index = firstChunkNamed(content, filename);
    if (index < 0) {
        // A result without chunks is written as index.html, so it reads back
        // under that name, whole and with its header as it stands.
        if (filename == QLatin1String("index.html"))
            return fromUnicode(content);
        return QByteArray();
    }
    QString fileData = splitOut(content, index);
    replaceCharsetHeader(fileData);
    return fromUnicode(fileData);
}
