#ifndef SEARCH_INDEX_P_H
#define SEARCH_INDEX_P_H

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// The parts of the search index: what a page's HTML holds for the search,
// the terms of a text, and the index text the browser script reads.

// A stretch of a page that a result can open: the page's own text, or a
// section with an id of its own, without the sections nested in it.
struct SearchSection
{
    QString id; // empty for the page's own text
    QString title;
    QString text; // blanks collapsed
};

struct SearchPage
{
    QString href; // relative to the index's directory, percent-encoded
    QString title;
    std::vector<SearchSection> sections;
};

// The title and the sections of one page, from the HTML the stylesheet
// wrote: the navigation, tables of contents, the search box and scripts are
// not the page's text.
SearchPage readSearchPage(QStringView html);

// Calls visit for every term of text as the browser script finds them in a
// query: words of letters, digits and marks, folded (lower case,
// compatibility decomposition, marks dropped), of two characters or more;
// in scripts written without blanks (Han, kana, Thai, ...) every pair of
// neighbouring characters, and a run's last character alone.
void forEachSearchTerm(QStringView text, const std::function<void(const QString &term)> &visit);

// The folding the script applies to queries: lower case, NFKD, no marks,
// NFC, and "ß", "æ", "œ" and the letters with a stroke ("ø", "ł", ...) as
// the letters they are made of.
QString foldSearchText(const QString &text);


// One posting: the section's number in the index times four, plus the
// term's frequency there as a bucket of 0 (once), 1 (2-3), 2 (4-7) or 3.
using SearchPostings = std::vector<quint32>;

// What the index holds while it is built: every section of every page, in
// page order, and the postings of every term.
struct SearchIndexData
{
    struct Entry
    {
        int page;
        QString id;
        QString title;
        QString snippet;
    };
    std::vector<QString> pageHrefs;
    std::vector<QString> pageTitles;
    std::vector<Entry> sections;
    QHash<QString, SearchPostings> postings;
};

// Adds a page's sections, their terms and the start of their text.
void addSearchPage(SearchIndexData &index, const SearchPage &page);

// Appends part, the index of pages that come after those of index.
void appendSearchIndex(SearchIndexData &index, SearchIndexData &&part);

// A page as the result holds it: its chunk name and its HTML.
struct SearchPageChunk
{
    QString name;
    QString content;
};
using SearchPageSink = std::function<void(SearchPageChunk &&page)>;

// The index of the pages that produce hands to its sink, in the order it
// hands them. Up to mostThreadsOfRun threads read the pages in batches while
// produce goes on; the index is the same as one thread would make.
SearchIndexData indexSearchPages(const std::function<void(const SearchPageSink &sink)> &produce, int mostThreadsOfRun);

// The index as the browser script reads it: ASCII only, whatever the
// locale the file is written in.
QString searchIndexScript(const SearchIndexData &index);

#endif
