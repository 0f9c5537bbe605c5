// Sizing libxslt's table of generated ids before a run.

#include "docbookxslt_p.h"

#include <climits>
#include <cstdio>

#include <libxml/hash.h>
#include <libxml/tree.h>
#include <libxslt/xsltInternals.h>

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
    if (!ctxt || !doc || ctxt->generatedIds)
        return;
    const long elements = countElements(doc);
    constexpr long smallTable = 64; // what libxslt would start with
    if (elements <= smallTable)
        return;
    xmlHashTablePtr perDocument = xmlHashCreate(elements > INT_MAX ? INT_MAX : static_cast<int>(elements));
    xmlHashTablePtr documents = xmlHashCreate(8);
    char key[2 + sizeof(void *) * 2 + 1];
    std::snprintf(key, sizeof key, "%p", static_cast<void *>(doc));
    if (!perDocument || !documents || xmlHashAddEntry(documents, reinterpret_cast<const xmlChar *>(key), perDocument) < 0) {
        // Nothing is lost: libxslt makes its own small tables.
        xmlHashFree(perDocument, nullptr);
        xmlHashFree(documents, nullptr);
        return;
    }
    ctxt->generatedIds = documents;
}

#else

// This libxslt keeps generated ids elsewhere; there is nothing to size.
void reserveGeneratedIds(xsltTransformContextPtr, xmlDocPtr)
{
}

#endif
