// The search index of a chunked result, written into the chunk the
// stylesheet reserved for it once the transformation is done, from the
// pages as they will be written.

#include "search_index.h"
#include "search_index_p.h"

#include "docbookxslt_p.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <iterator>

const QLatin1String searchIndexPlaceholder("/*tamsel-search-index*/");

namespace
{

// Each section keeps the start of its text for the snippet of a result:
// a little more than the script shows (180 characters), so that a word a
// little way in still shows with the text around it. The snippets are most
// of the index's size, the more so the shorter a book's sections are.
const int snippetLength = 200;

QString snippetOf(const QString &text)
{
    if (text.size() <= snippetLength)
        return text;
    int end = snippetLength;
    while (end > snippetLength - 40 && !text.at(end).isSpace())
        --end;
    if (text.at(end).isSpace())
        return text.left(end);
    // No blank near the end (a script written without them): cut between
    // two characters, never inside a surrogate pair.
    if (text.at(snippetLength - 1).isHighSurrogate())
        return text.left(snippetLength - 1);
    return text.left(snippetLength);
}

int frequencyBucket(int count)
{
    if (count >= 8)
        return 3;
    if (count >= 4)
        return 2;
    return count >= 2 ? 1 : 0;
}

void addSection(SearchIndexData &index, int page, const SearchSection &section)
{
    const quint32 number = quint32(index.sections.size());
    index.sections.push_back({page, section.id, section.title, snippetOf(section.text)});
    QHash<QString, int> counts;
    const auto count = [&counts](const QString &term) { ++counts[term]; };
    forEachSearchTerm(section.title, count);
    forEachSearchTerm(section.text, count);
    for (auto term = counts.constBegin(); term != counts.constEnd(); ++term)
        index.postings[term.key()].push_back(number * 4 + quint32(frequencyBucket(term.value())));
}

// --- The script --------------------------------------------------------

// ASCII, and no "<": the index's text quotes pages, and a page may quote a
// chunk marker, which the writer would take for one.
void appendJsonString(QString &to, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    to.append(QLatin1Char('"'));
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\') {
            to.append(QLatin1Char('\\'));
            to.append(c);
        } else if (u >= 0x20 && u < 0x7F && u != '<' && u != '>' && u != '&') {
            to.append(c);
        } else {
            to.append(QLatin1String("\\u"));
            for (int shift = 12; shift >= 0; shift -= 4)
                to.append(QLatin1Char(hex[(u >> shift) & 0xF]));
        }
    }
    to.append(QLatin1Char('"'));
}

// Postings as the script decodes them: per posting the gap to the previous
// section's number less one, times four, plus the frequency bucket, written
// in digits of five bits, most significant first; the 32 characters below
// are the last digit of a number, the 32 after them the digits before it.
const char postingDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendNumber(QString &to, quint32 value)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = char(value & 31);
        value >>= 5;
    } while (value != 0);
    while (count > 1)
        to.append(QLatin1Char(postingDigits[32 + digits[--count]]));
    to.append(QLatin1Char(postingDigits[int(digits[0])]));
}

QString encodedPostings(const SearchPostings &postings)
{
    QString encoded;
    qint64 previous = -1;
    for (const quint32 posting : postings) {
        const quint32 section = posting >> 2;
        appendNumber(encoded, quint32((section - previous - 1) * 4 + (posting & 3)));
        previous = section;
    }
    return encoded;
}

// The sorted terms as the script reads them, separated by blanks: each
// term as one posting digit for the number of UTF-16 units it shares with
// the term before (at most 63), then the rest of it.
QString encodedTerms(const QStringList &terms)
{
    QString encoded;
    QString previous;
    for (const QString &term : terms) {
        int shared = 0;
        const int most = std::min({int(term.size()), int(previous.size()), 63});
        while (shared < most && term.at(shared) == previous.at(shared))
            ++shared;
        if (!encoded.isEmpty())
            encoded.append(QLatin1Char(' '));
        encoded.append(QLatin1Char(postingDigits[shared]));
        encoded.append(QStringView(term).mid(shared));
        previous = term;
    }
    return encoded;
}

template<typename Each>
void appendArray(QString &to, size_t count, Each each)
{
    to.append(QLatin1Char('['));
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            to.append(QLatin1Char(','));
        each(i);
    }
    to.append(QLatin1Char(']'));
}

// The directory of the chunk name, as a prefix ending in "/", or empty.
QString directoryOf(const QString &name)
{
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : name.left(slash + 1);
}

QString hrefFrom(const QString &indexDirectory, const QString &name)
{
    QString path = name;
    if (!indexDirectory.isEmpty())
        path = QDir(QStringLiteral("/") + indexDirectory).relativeFilePath(QStringLiteral("/") + name);
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

bool isPage(const QString &content)
{
    const QStringView start = QStringView(content).left(64).trimmed();
    return start.startsWith(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
        || start.startsWith(QLatin1String("<html"), Qt::CaseInsensitive);
}

} // namespace

void addSearchPage(SearchIndexData &index, const SearchPage &page)
{
    const int number = int(index.pageHrefs.size());
    index.pageHrefs.push_back(page.href);
    index.pageTitles.push_back(page.title);
    for (const SearchSection &section : page.sections)
        addSection(index, number, section);
}

void appendSearchIndex(SearchIndexData &index, SearchIndexData &&part)
{
    const int pageOffset = int(index.pageHrefs.size());
    const quint32 postingOffset = quint32(index.sections.size()) * 4;
    std::move(part.pageHrefs.begin(), part.pageHrefs.end(), std::back_inserter(index.pageHrefs));
    std::move(part.pageTitles.begin(), part.pageTitles.end(), std::back_inserter(index.pageTitles));
    for (SearchIndexData::Entry &entry : part.sections) {
        entry.page += pageOffset;
        index.sections.push_back(std::move(entry));
    }
    for (auto term = part.postings.cbegin(); term != part.postings.cend(); ++term) {
        SearchPostings &postings = index.postings[term.key()];
        for (const quint32 posting : term.value())
            postings.push_back(posting + postingOffset);
    }
}

QString searchIndexScript(const SearchIndexData &index)
{
    QStringList terms = index.postings.keys();
    // A blank separates the terms in the index; the few compatibility
    // characters that decompose into one make no term a reader types.
    terms.erase(std::remove_if(terms.begin(), terms.end(),
                               [](const QString &term) { return term.contains(QLatin1Char(' ')); }),
                terms.end());
    std::sort(terms.begin(), terms.end());

    QString script = QStringLiteral("window.tamselSearchIndex = {\"version\":2,\n\"pages\":");
    appendArray(script, index.pageHrefs.size(), [&](size_t i) {
        script.append(QLatin1Char('['));
        appendJsonString(script, index.pageHrefs[i]);
        script.append(QLatin1Char(','));
        appendJsonString(script, index.pageTitles[i]);
        script.append(QLatin1Char(']'));
    });
    script.append(QLatin1String(",\n\"sections\":"));
    appendArray(script, index.sections.size(), [&](size_t i) {
        const SearchIndexData::Entry &entry = index.sections[i];
        script.append(QLatin1Char('[') + QString::number(entry.page) + QLatin1Char(','));
        appendJsonString(script, entry.id);
        script.append(QLatin1Char(','));
        // Empty where it is the page's title, which the script takes then.
        const bool pageTitle = entry.title == index.pageTitles[size_t(entry.page)];
        appendJsonString(script, pageTitle ? QString() : entry.title);
        script.append(QLatin1Char(','));
        appendJsonString(script, entry.snippet);
        script.append(QLatin1String("]\n"));
    });
    script.append(QLatin1String(",\n\"terms\":"));
    appendJsonString(script, encodedTerms(terms));
    script.append(QLatin1String(",\n\"postings\":\""));
    for (int i = 0; i < terms.size(); ++i) {
        if (i > 0)
            script.append(QLatin1Char(' '));
        script.append(encodedPostings(index.postings.value(terms[i])));
    }
    script.append(QLatin1String("\"};\n"));
    return script;
}

bool fillSearchIndex(QString &result, int threads)
{
    const QString placeholder = searchIndexPlaceholder + QLatin1String("</FILENAME>");
    const int at = int(result.indexOf(placeholder));
    if (at <= 0 || result.at(at - 1) != QLatin1Char('>'))
        return false;
    const int openedAt = int(result.lastIndexOf(QLatin1String("<FILENAME filename="), at));

    QString indexName;
    SearchIndexData index = indexSearchPages([&](const SearchPageSink &sink) {
        forEachChunk(result, [&](int chunkAt, const QString &name, const QString &content) {
            if (chunkAt == openedAt)
                indexName = name;
            if (!name.isEmpty() && isPage(content))
                sink({name, content});
        });
    }, threads);
    // Links in the index are relative to the index, where the script finds
    // the output's root.
    const QString indexDirectory = directoryOf(indexName);
    for (QString &href : index.pageHrefs)
        href = hrefFrom(indexDirectory, href);
    result.replace(at, searchIndexPlaceholder.size(), searchIndexScript(index));
    return true;
}
