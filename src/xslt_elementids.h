#ifndef XSLT_ELEMENTIDS_H
#define XSLT_ELEMENTIDS_H

// The ids that generate-id() gives the elements of the source document,
// for the keys that hold an entry per element (match="*"
// use="generate-id()"): key(name, id) is the element whose id it is, so
// such a key needs no table of its own.

#include <libxml/xpath.h>
#include <libxslt/xsltInternals.h>

// Whether key is of that kind.
bool holdsEveryElementById(const xsltKeyDef *key);

// Asks generate-id() for the id of every element of doc, in document order
// (what a key of that kind asks when libxslt makes it), on the stack of
// parser, the expression being evaluated, and, with keep, keeps the answers
// for its transformation (doc must then live as long as the run). Returns
// the number of elements, or -1 if an answer could not be had; the
// elements asked before keep their ids, as libxslt's own run would.
long numberAllElements(xmlXPathParserContextPtr parser, xmlDocPtr doc, bool keep);

// Whether the ids of doc's elements are kept for ctxt.
bool elementsNumbered(xsltTransformContextPtr ctxt, const xmlDoc *doc);

// Adds to nodes the element of doc, numbered before, whose id is value, if
// any.
void addElementWithId(xsltTransformContextPtr ctxt, const xmlDoc *doc, const xmlChar *value, xmlNodeSetPtr nodes);

// Forgets what numberAllElements kept for ctxt.
void forgetElementIds(xsltTransformContextPtr ctxt);

#endif
