// splitOut at every marker of the input, checked against the marker walk
// written out step by step and against the one-pass walk of the writer.

#include "docbookxslt_p.h"
#include "fuzzsupport.h"

namespace
{

// The walk as the chunk format defines it, for a chunk whose text keeps
// the format's rules (false otherwise, where the result is ours to choose
// and the literal walk might never end).
bool literalSplitOut(const QString &parsed, int index, QString *content)
{
    const int tagEnd = parsed.indexOf(QLatin1Char('>'), index);
    if (tagEnd < 0)
        return false;
    const int contentStart = tagEnd + 1;

    int inside = 0;
    int search = index;
    int endindex = -1;
    do {
        endindex = parsed.indexOf(fuzz::closingMarker, search);
        if (endindex < 0)
            return false;
        const int startindex = parsed.indexOf(fuzz::leadIn, search) + 1;
        if (startindex > 0 && startindex < endindex) {
            ++inside;
            search = startindex + 8;
        } else if (startindex > 0) {
            --inside;
            search = endindex + 8;
        } else {
            --inside;
            search = endindex + 1;
        }
    } while (inside != 0);
    if (contentStart > endindex)
        return false;

    QString filedata = parsed.mid(contentStart, endindex - contentStart);
    const int nestedStart = filedata.indexOf(fuzz::leadIn);
    if (nestedStart >= 0) {
        const int lastClosing = filedata.lastIndexOf(fuzz::closingMarker);
        if (lastClosing < nestedStart)
            return false;
        const int cutEnd = filedata.indexOf(QLatin1Char('>'), lastClosing) + 1;
        filedata = filedata.left(nestedStart) + filedata.mid(cutEnd);
    }
    *content = filedata;
    return true;
}

// splitOut at index; where the literal walk is defined, the same result.
QString requireLikeLiteral(const QString &text, int index)
{
    const QString content = splitOut(text, index);
    fuzz::require(content.size() <= text.size(), "content longer than the text");
    QString literal;
    if (literalSplitOut(text, index, &literal))
        fuzz::require(literal == content, "splitOut differs from the literal walk");
    return content;
}

struct Visit
{
    int index;
    QString content;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::utf8Text(data, size);
    const QVector<int> leadIns = fuzz::leadIns(text);

    QVector<Visit> visits;
    forEachChunk(text, [&visits](int index, const QString &, const QString &content) {
        visits.append({index, content});
    });
    fuzz::require(visits.size() == leadIns.size(), "one visit per lead-in");

    for (int i = 0; i < leadIns.size(); ++i) {
        const int index = leadIns[i];
        const QString content = requireLikeLiteral(text, index);
        fuzz::require(visits[i].index == index, "visit at another position");
        fuzz::require(visits[i].content == content, "one-pass walk differs from splitOut");
    }

    // Positions that are no lead-in are outside the contract, yet the walk
    // is defined from any position inside the text.
    for (int at = text.indexOf(fuzz::closingMarker); at >= 0; at = text.indexOf(fuzz::closingMarker, at + 1))
        requireLikeLiteral(text, at);
    for (int at : {0, int(text.size()) / 2, int(text.size())})
        requireLikeLiteral(text, at);
    for (int at : {-1, int(text.size()) + 1})
        fuzz::require(splitOut(text, at).isEmpty(), "content for a position outside the text");
    return 0;
}
