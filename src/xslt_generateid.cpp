// Sizing libxslt's table of generated ids before a run.

#include "docbookxslt_p.h"

#include <climits>
#include <cstdio>

#include <libxml/hash.h>
#include <libxml/tree.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/xsltInternals.h>

xmlDocPtr popDocumentArgument(xmlXPathParserContextPtr parser, int nargs)
{
    if (nargs != 1) {
        xmlXPathSetArityError(parser);
        return nullptr;
    }
    xmlXPathObjectPtr nodes = valuePop(parser);
    if (!nodes || nodes->type != XPATH_NODESET) {
        xmlXPathFreeObject(nodes);
        xmlXPathSetTypeError(parser);
        return nullptr;
    }
    xmlDocPtr doc = nullptr;
    if (nodes->nodesetval && nodes->nodesetval->nodeNr > 0) {
        xmlNodePtr node = nodes->nodesetval->nodeTab[0];
        doc = node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(node) : node->doc;
    }
    xmlXPathFreeObject(nodes);
    return doc;
}

#ifdef QUARNEL_HAVE_XSLT_GENERATED_IDS

namespace
{

// Depth first, without recursion: a deeply nested document must not use up
// the stack before the transformation has even started.
long countElements(xmlDocPtr doc)
{
    long count = 0;
    xmlNodePtr node = xmlDocGetRootElement(doc);
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            ++count;
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node && !node->next) {
            node = node->parent;
            if (node == reinterpret_cast<xmlNodePtr>(doc))
                return count;
        }
        if (node)
            node = node->next;
    }
    return count;
}

// A table per document, as generate-id() makes them, but as large as doc
// has elements. Nothing is done where libxslt has a table for doc already:
// it may hold ids given.
void reserveTableFor(xsltTransformContextPtr ctxt, xmlDocPtr doc, long elements)
{
    constexpr long smallTable = 64; // what libxslt would start with
    if (elements <= smallTable)
        return;
    char key[2 + sizeof(void *) * 2 + 1];
    std::snprintf(key, sizeof key, "%p", static_cast<void *>(doc));
    const auto *name = reinterpret_cast<const xmlChar *>(key);
    if (ctxt->generatedIds && xmlHashLookup(ctxt->generatedIds, name))
        return;
    xmlHashTablePtr documents = ctxt->generatedIds ? ctxt->generatedIds : xmlHashCreate(8);
    xmlHashTablePtr perDocument = xmlHashCreate(elements > INT_MAX ? INT_MAX : static_cast<int>(elements));
    if (!perDocument || !documents || xmlHashAddEntry(documents, name, perDocument) < 0) {
        // Nothing is lost: libxslt makes its own small tables.
        xmlHashFree(perDocument, nullptr);
        if (documents != ctxt->generatedIds)
            xmlHashFree(documents, nullptr);
        return;
    }
    ctxt->generatedIds = documents;
}

// The extension function: readies the document of the first node of its
// argument as libxslt readies the source document, and returns true. The
// product's stylesheet calls it on the copy that it makes of a DocBook 5
// document, which comes into being only during the run and is not changed
// after. Without the stamps of document order that libxslt gives the
// source, libxml2 orders two nodes of the copy by walking their siblings,
// and every sort and union of the book's chapters or sections did so.
void prepareDocumentFunction(xmlXPathParserContextPtr parser, int nargs)
{
    xmlDocPtr doc = popDocumentArgument(parser, nargs);
    if (parser->error != XPATH_EXPRESSION_OK)
        return;
    xsltTransformContextPtr ctxt = xsltXPathGetTransformContext(parser);
    // Stamping the order walks every element, so it gives the count too.
    if (ctxt && doc) {
        reserveTableFor(ctxt, doc, xmlXPathOrderDocElems(doc));
        allowKeysOnDemand(ctxt, doc);
    }
    valuePush(parser, xmlXPathNewBoolean(1));
}

} // namespace

// generate-id() remembers the id it gave each node in a hash table per
// document, keyed by the node's address as "%p" prints it. The table starts
// small and libxml2 2.9 stops growing hash tables at 16384 buckets, so on a
// book of some hundred thousand elements (the stock keys call generate-id()
// on every one) each call walked a chain of dozens of entries and the run
// grew with the square of the book. A table as large as the document has
// elements keeps every call short. Only the table's size changes: the ids,
// and the order in which they are given, stay libxslt's own.
void reserveGeneratedIds(xsltTransformContextPtr ctxt, xmlDocPtr doc)
{
    if (!ctxt || !doc)
        return;
    reserveTableFor(ctxt, doc, countElements(doc));
    xsltRegisterExtFunction(ctxt, reinterpret_cast<const xmlChar *>("prepare-document"),
                            reinterpret_cast<const xmlChar *>(QUARNEL_ENGINE_NAMESPACE), prepareDocumentFunction);
}

#else

// This libxslt keeps generated ids elsewhere; there is nothing to size, and
// the extension function stays unavailable.
void reserveGeneratedIds(xsltTransformContextPtr, xmlDocPtr)
{
}

#endif
