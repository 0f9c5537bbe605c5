#ifndef DOCBOOKXSLT_P_H
#define DOCBOOKXSLT_P_H

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <cstdarg>
#include <cstddef>
#include <functional>

// The core's internal operations, shared between the core and vornish5.

// The catalog files of the resource tree as fully encoded file URLs, in the
// order libxml2 is to consult them.
QStringList getQuarnelCatalogs();

// The process-wide source directory given with --srcdir; empty while the
// installed resource tree is used.
QString &s_dtdDirs();

// Every match of file in the resource tree, in search order.
QStringList locateFilesInDtdResource(const QString &file, const QStandardPaths::LocateOption option);

// The same with the fixed fallback directory (normally "/usr/share/orbel5")
// given by the caller, so that the fallback can be exercised anywhere.
QStringList locateFilesInDtdResource(const QString &file, const QStandardPaths::LocateOption option,
                                     const QString &installDataDir);

// libxml2's output write callback: context is the transformation's result
// sink, which decodes each block of UTF-8 as it comes and keeps a sequence
// split between two blocks for the next one.
int writeToQString(void *context, const char *buffer, int len);

// Sizes the table in which libxslt remembers the ids that generate-id()
// gave the nodes of doc, before ctxt runs; the ids themselves do not change.
// It also offers ctxt's stylesheet the function prepare-document(nodes) in
// QUARNEL_ENGINE_NAMESPACE, which does the same for a document made during
// the run, stamps its elements with their document order, as libxslt does
// for the source, and lets its keys be made on demand (allowKeysOnDemand).
#define QUARNEL_ENGINE_NAMESPACE "urn:x-orbel:quarnel:engine"
void reserveGeneratedIds(struct _xsltTransformContext *ctxt, struct _xmlDoc *doc);

// Gives ctxt a key() that makes the source document's keys as they are
// first asked for, and answers those that hold every element by its
// generated id (match="*" use="generate-id()") without a table; the
// answers, and the ids that generate-id() gives, stay libxslt's own.
// allowKeysOnDemand(ctxt, doc) does the same for a copy of the source made
// during the run, held by a global variable; releaseKeyTables(ctxt)
// forgets what was kept for the run. reserveKeyTables also offers ctxt's
// stylesheet number-elements(nodes) in QUARNEL_ENGINE_NAMESPACE:
// count(descendant::*[generate-id()]) of the nodes' document, without an
// expression evaluated for each element.
void reserveKeyTables(struct _xsltTransformContext *ctxt);
void allowKeysOnDemand(struct _xsltTransformContext *ctxt, const struct _xmlDoc *doc);
void releaseKeyTables(struct _xsltTransformContext *ctxt);

// For an extension function of one node-set argument: pops it and gives the
// document of its first node, or null when it is empty; on a wrong number
// or kind of arguments parser's error is set.
struct _xmlDoc *popDocumentArgument(struct _xmlXPathParserContext *parser, int nargs);

// Offers ctxt's stylesheet, in QUARNEL_ENGINE_NAMESPACE, pages-to-make(n)
// and page-made(), which pass the news on to the callbacks of options and
// give the empty string; nothing is offered while options has neither, so
// that function-available() tells the stylesheet whether to count. options
// must outlive the run.
namespace Quarnel
{
struct TransformOptions;
}
void offerProgressFunctions(struct _xsltTransformContext *ctxt, const Quarnel::TransformOptions &options);

// The content of the chunk whose opening marker starts at index, with the
// chunks nested in it removed. On text that breaks the marker format the
// result is still defined and never reaches outside the text: a chunk
// without its closing marker runs to the end of the text, an opening tag
// without ">" before the chunk's end gives an empty content, a nested
// lead-in without a closing marker after it cuts the content there, and an
// index outside the text gives an empty content.
QString splitOut(const QString &parsed, int index);

// The file name that a chunk marker's filename attribute stands for, from
// its text as written between the quotes: "&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;" and decimal and hexadecimal character references ("&#10;",
// "&#x26;") are decoded, anything else starting with "&" stays as written.
// False, with name empty, when the text cannot name a file: it holds or
// refers to a zero character, or refers to no character at all.
bool decodeChunkName(QStringView written, QString &name);

// Calls visit for every chunk marker of parsed, in the order the markers
// start, reading the text once: index is the marker's position, name the
// file name that the marker's filename attribute stands for (see
// decodeChunkName), content what splitOut(parsed, index) gives. The name is
// written from index + 20 up to the next double quote (or the end), or up
// to the next single quote where the attribute opens with one, as the HTML
// serialiser writes a name that holds a double quote. A name that cannot
// name a file is given as an empty one, which names no file to write, after
// a warning that says why. For writers of every chunk.
void forEachChunk(const QString &parsed,
                  const std::function<void(int index, const QString &name, const QString &content)> &visit);

// Text in the locale's encoding, with numeric character references for
// what that encoding cannot hold.
QByteArray fromUnicode(const QString &data);

// Rewrites the UTF-8 content-type meta element to name the locale's codec.
void replaceCharsetHeader(QString &output);

// Makes every load of libxml2 and libxslt in this process offline: a
// reference that the catalogs do not map to a local file is refused with a
// warning, and stylesheets may neither write files nor create directories
// themselves. Call before anything is parsed; calling again does nothing.
void installOfflineLoading();

// A path as libxml2 is to be given it: percent-encoded where a URI would
// read a blank, "#", "%", "?", a quote or a non-ASCII byte otherwise, so
// that references in the document resolve against its real location.
// A plain path comes back unchanged.
QByteArray libxmlFileReference(const QString &path);

// Writes one piece of a libxml2 report to context (a FILE, or standard
// error when null) from a generic error function of our own, laid out as
// libxml2's own function would have it.
void writeLibxml2Report(void *context, const char *message, va_list arguments);

// What the core writes to standard error (writeLibxml2Report's reports,
// the messages of a split run) goes through writer once one is set: a
// program that keeps a line of its own there (the progress line of
// vornish5) takes it away first. Null writes directly again.
using ReportWriter = void (*)(const char *text, std::size_t length);
void setReportWriter(ReportWriter writer);
void writeReport(const char *text, std::size_t length);

// What could not be loaded for a document, and why: a missing, unreadable
// or refused file, or one that libxml2 did not read to its end.
struct LoadFailure {
    QString resource;
    QString reason;
    // Opened, but not read to its end (libxml2 has said why).
    bool partly = false;
    // The file of a document itself rather than a DTD or an entity that a
    // document refers to: the caller that asked for it reports it (an
    // XInclude may fall back to other content).
    bool wholeDocument = false;
};

// Between these two calls every load that fails is recorded; the document
// parsed meanwhile is not to be used when any did.
void startRecordingLoadFailures();
QVector<LoadFailure> stopRecordingLoadFailures();

// Warns about each failure (those of a document that was not parsed only
// where libxml2 has not said why); true when there are none.
bool loadedCompletely(const QVector<LoadFailure> &failures, bool parsed);

// Replaces the XInclude elements of doc by what they include, reading the
// included files with parseOptions. False, with each failure warned
// about, when an inclusion failed without a fallback or an included file
// could not be loaded completely; doc is then not to be used.
bool processXIncludes(struct _xmlDoc *doc, int parseOptions);

// Splitting one run of a chunking stylesheet among up to jobs processes;
// a small document only when smallToo.
// offerChunkSplit offers ctxt's stylesheet the functions chunk-slot() and
// chunk-slot-mark() in QUARNEL_ENGINE_NAMESPACE, with which it marks the
// top-level chunks; at the first one the run forks its workers, when the
// document has chunks enough. Once the stylesheet has been applied, a
// worker hands its result over and ends (endChunkSplitWorker), and the
// process that started the run collects the whole result text, written
// as one process would have written it, with every process's messages
// replayed in document order (collectChunkSplit): empty when any process
// failed, one space when the result is empty.
void offerChunkSplit(struct _xsltTransformContext *ctxt, int jobs, bool smallToo);
bool chunkSplitStarted();
bool isChunkSplitWorker();
// Whether a page made now is this process's to count as made: every page
// of the process that started the run, and in a worker only those inside
// a slot it makes. The pages outside the slots (a book's, a part's) every
// process makes, and only those of the starting process are kept.
bool pageMadeHereCounts();
[[noreturn]] void endChunkSplitWorker(struct _xmlDoc *res, struct _xsltStylesheet *style);
QString collectChunkSplit(struct _xmlDoc *res, struct _xsltStylesheet *style);

// Writes all size bytes of data to fd, going on after short writes and
// interrupted calls; false when a write fails. Safe in a signal handler.
bool writeAll(int fd, const char *data, size_t size);

#endif
