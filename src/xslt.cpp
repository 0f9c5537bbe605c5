// Applying a stylesheet to a document with libxml2 and libxslt.

#include "docbookxslt.h"
#include "docbookxslt_p.h"
#include "loggingcategory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextCodec>
#include <QTextDecoder>

#include <cstring>
#include <memory>

#include <malloc.h>
#ifdef QUARNEL_HAVE_MIMALLOC
#include <mimalloc.h>
// Bound only where the program is linked with mimalloc, as vornish5 is;
// the core itself does not need it.
#pragma weak mi_collect
#pragma weak mi_option_set
#endif

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace
{

// Entities expanded, the external DTD loaded, never the network: the DTDs
// come from the catalogs alone. No validation and no recovery.
constexpr int documentParseOptions = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_NONET;
static_assert(documentParseOptions == 2054, "the parse options are part of the documented behaviour");

// Included files are read as the document is. As with xsltproc --xinclude,
// an inclusion leaves its start and end marked in the tree (nodes that
// XPath and the stylesheets do not see), and xml:base is set on what it
// includes, against which the stock stylesheets resolve the paths of
// images and other files that an included file names.
constexpr int inclusionParseOptions = documentParseOptions | XML_PARSE_XINCLUDE;

// The document's bytes when they come from memory (standard input), handed
// to libxml2 block by block as it asks for them instead of copied whole.
struct ContentCursor {
    const QByteArray &content;
    int position = 0;
};

int readContent(void *context, char *buffer, int len)
{
    auto *cursor = static_cast<ContentCursor *>(context);
    const int count = qMin(len, cursor->content.size() - cursor->position);
    std::memcpy(buffer, cursor->content.constData() + cursor->position, size_t(count));
    cursor->position += count;
    return count;
}

// The parse flags asking for XInclude are recorded in the document, as
// the stock xsltproc --xinclude records them.
xmlDocPtr readDocument(xmlParserCtxtPtr pctxt, const QString &pat, const Quarnel::TransformOptions &options)
{
    const int parseOptions = documentParseOptions | (options.xinclude ? XML_PARSE_XINCLUDE : 0);
    const QByteArray reference = libxmlFileReference(pat);
    if (!options.fromContent)
        return xmlCtxtReadFile(pctxt, reference.constData(), nullptr, parseOptions);
    ContentCursor cursor{options.content};
    return xmlCtxtReadIO(pctxt, readContent, nullptr, &cursor, reference.constData(), nullptr, parseOptions);
}

// libxml2 keeps a parsed document whose validity flag it cleared (an
// entity that nothing declares, say); such a document is of no use.
xmlDocPtr parseDocument(const QString &pat, const Quarnel::TransformOptions &options)
{
    xmlParserCtxtPtr pctxt = xmlNewParserCtxt();
    if (!pctxt) {
        return nullptr;
    }
    startRecordingLoadFailures();
    xmlDocPtr doc = readDocument(pctxt, pat, options);
    const bool complete = loadedCompletely(stopRecordingLoadFailures(), doc != nullptr);
    const bool context_valid = pctxt->valid != 0;
    xmlFreeParserCtxt(pctxt);
    if (doc && (!context_valid || !complete)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    if (doc && options.xinclude && !processXIncludes(doc, inclusionParseOptions)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

// The source tree and the run's fragments, freed by now, are most of what
// the run took, but the result text that serialisation builds is one block
// that none of their small pieces can hold: unless their pages go back to
// the system first, the text comes on top of the transformation's peak.
// mimalloc gives freed pages back only after a delay, which suits the run
// but comes too late here; from now on the program frees more than it
// makes, so it gives them back at once.
void releaseFreedMemory()
{
#ifdef QUARNEL_HAVE_MIMALLOC
    if (mi_collect && mi_option_set) {
        mi_option_set(mi_option_decommit_delay, 0);
        mi_collect(true);
        return;
    }
#endif
    malloc_trim(0);
}

// What the write callback fills: the result grows block by block, so the
// serialised bytes and the text are never held whole side by side (a large
// book's result is tens of megabytes). The decoder keeps a UTF-8 sequence
// that libxml2 splits between two blocks for the next block; IgnoreHeader
// keeps a leading byte order mark as QString::fromUtf8 would.
struct ResultSink {
    QString text;
    std::unique_ptr<QTextDecoder> decoder{QTextCodec::codecForName("UTF-8")->makeDecoder(QTextCodec::IgnoreHeader)};
};

// A null result tells the caller that no output buffer could be made.
QString serialise(xmlDocPtr res, xsltStylesheetPtr style_sheet)
{
    ResultSink sink;
    xmlOutputBufferPtr outp = xmlOutputBufferCreateIO(writeToQString, nullptr, &sink, nullptr);
    if (!outp) {
        return QString();
    }
    xsltSaveResultTo(outp, res, style_sheet);
    xmlOutputBufferClose(outp);
    if (sink.text.isEmpty()) {
        // The transformation ran and gave nothing.
        return QStringLiteral(" ");
    }
    return sink.text;
}

// libxslt gives the run a dictionary of its own on top of the stylesheet's,
// and every name it looks up during the run (each reference to a global
// variable, each attribute made) is looked for in the run's dictionary
// first. libxml2 2.9 stops growing a dictionary at 4608 buckets, and every
// id of the result and of the stylesheet's own tables is a new string in
// it, so each of those lookups walked a chain that grew with the book: a
// hundred thousand strings more made a 4 MB book a third slower. With the
// stylesheet's dictionary itself, the names the stylesheet uses are found
// at the head of their chains. The stylesheet is parsed for this run
// alone, so nothing else reads its dictionary meanwhile. Returns the
// run's own dictionary, for the caller to free after the run: libxslt may
// have put strings in it already.
xmlDictPtr shareStylesheetDictionary(xsltTransformContextPtr ctxt, xsltStylesheetPtr style_sheet)
{
    xmlDictPtr own = ctxt->dict;
    if (!style_sheet->dict || own == style_sheet->dict)
        return nullptr;
    xmlDictReference(style_sheet->dict);
    ctxt->dict = style_sheet->dict;
    if (ctxt->xpathCtxt)
        ctxt->xpathCtxt->dict = style_sheet->dict;
    return own;
}

// What xsltApplyStylesheet does, with a context of our own so that the
// table of generated ids can be sized for the document first and the run
// can use the stylesheet's dictionary and report its progress. With
// options.xinclude, documents that the stylesheet loads with document()
// have their inclusions made too, as xsltproc --xinclude makes them.
xmlDocPtr applyStylesheet(xsltStylesheetPtr style_sheet, xmlDocPtr doc, const char **params,
                          const Quarnel::TransformOptions &options)
{
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style_sheet, doc);
    if (!ctxt) {
        return nullptr;
    }
    ctxt->xinclude = options.xinclude ? 1 : 0;
    xsltSetCtxtSecurityPrefs(xsltGetDefaultSecurityPrefs(), ctxt);
    reserveGeneratedIds(ctxt, doc);
    reserveKeyTables(ctxt);
    offerProgressFunctions(ctxt, options);
    xmlDictPtr ownDict = shareStylesheetDictionary(ctxt, style_sheet);
    offerChunkSplit(ctxt, options.jobs, options.jobsAsked);
    xmlDocPtr res = xsltApplyStylesheetUser(style_sheet, doc, params, nullptr, nullptr, ctxt);
    if (isChunkSplitWorker())
        endChunkSplitWorker(res, style_sheet);
    releaseKeyTables(ctxt);
    xsltFreeTransformContext(ctxt);
    xmlDictFree(ownDict);
    return res;
}

} // namespace

// libxml2 only warns about an entity or DTD that it could not load, and
// leaves its text out of the document: a chapter would be missing from
// the pages of a run that reports success.
// A document that libxml2 refused has been reported by libxml2 already,
// except for the files it could not open.
bool loadedCompletely(const QVector<LoadFailure> &failures, bool parsed)
{
    for (const LoadFailure &failure : failures) {
        if (parsed || !failure.partly)
            qCWarning(QuarnelLog).nospace() << "Could not load " << failure.resource << ": " << qPrintable(failure.reason);
    }
    return failures.isEmpty();
}

int writeToQString(void *context, const char *buffer, int len)
{
    auto *sink = static_cast<ResultSink *>(context);
    sink->text.append(sink->decoder->toUnicode(buffer, len));
    return len;
}

QString Quarnel::transform(const QString &pat, const QString &tss, const std::vector<const char *> &params)
{
    return transform(pat, tss, params, TransformOptions());
}

QString Quarnel::transform(const QString &pat, const QString &tss, const std::vector<const char *> &params,
                           const TransformOptions &options)
{
    // Phase timings for the debug log; the timer itself costs next to nothing.
    QElapsedTimer timer;
    timer.start();
    installOfflineLoading();
    xsltStylesheetPtr style_sheet =
        xsltParseStylesheetFile(reinterpret_cast<const xmlChar *>(libxmlFileReference(tss).constData()));
    qCDebug(QuarnelLog) << "Stylesheet parsing took" << timer.restart() << "ms";
    if (!style_sheet) {
        return QString();
    }

    // A global libxml2 setting, written on every call so that an earlier
    // indenting stylesheet does not leak into this one.
    xmlIndentTreeOutput = style_sheet->indent == 1 ? 1 : 0;

    xmlDocPtr doc = parseDocument(pat, options);
    qCDebug(QuarnelLog) << "Document parsing took" << timer.restart() << "ms";
    if (!doc) {
        xsltFreeStylesheet(style_sheet);
        return QString();
    }

    // libxslt reads name/value pairs up to the first null name; the caller's
    // vector may or may not end with one already.
    std::vector<const char *> p(params);
    p.push_back(nullptr);
    xmlDocPtr res = applyStylesheet(style_sheet, doc, p.data(), options);
    xmlFreeDoc(doc);
    releaseFreedMemory();

    // No result document means an error, a refused parameter or an
    // xsl:message terminate="yes": nothing usable was produced, and the
    // caller must not report success.
    QString parsed;
    if (chunkSplitStarted()) {
        parsed = collectChunkSplit(res, style_sheet);
        xmlFreeDoc(res);
    } else if (res) {
        parsed = serialise(res, style_sheet);
        xmlFreeDoc(res);
    }
    xsltFreeStylesheet(style_sheet);
    qCDebug(QuarnelLog) << "Transformation took" << timer.elapsed() << "ms";
    return parsed;
}
