// The ids that generate-id() gives the source document's elements, kept in
// one sorted list instead of a key table per key.

#include "xslt_elementids.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <libxml/xmlstring.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/functions.h>
#include <libxslt/xsltutils.h>

namespace
{

using ElementId = std::pair<std::string, xmlNodePtr>;

// One transformation runs on a thread at a time; the lists belong to it,
// one for each document whose elements it numbered (the source, and the
// copy of a DocBook 5 source, which live as long as the run).
struct ElementIds
{
    // Compared by address and not dereferenced here; null means that no transformation has lists
    // kept.
    const void *owner = nullptr;
    std::vector<std::pair<const xmlDoc *, std::vector<ElementId>>> sortedByDocument;
};

thread_local ElementIds t_elementIds;

bool isExactly(const xmlChar *text, const char *expected)
{
    return text && xmlStrEqual(text, reinterpret_cast<const xmlChar *>(expected));
}

bool byId(const ElementId &a, const ElementId &b)
{
    return a.first < b.first;
}

// Sorts its own copy of the list, which the binary search in addElementWithId depends on. The
// first list kept for another ctxt drops those of the previous one.
void keep(xsltTransformContextPtr ctxt, const xmlDoc *doc, std::vector<ElementId> ids)
{
    std::sort(ids.begin(), ids.end(), byId);
    if (t_elementIds.owner != ctxt)
        t_elementIds = ElementIds{ctxt, {}};
    t_elementIds.sortedByDocument.emplace_back(doc, std::move(ids));
}

// generate-id(node) through libxslt's own function, on the stack of the
// expression that is being evaluated, without an expression to evaluate for
// each node.
bool askGeneratedId(xmlXPathParserContextPtr parser, xmlNodePtr node, std::vector<ElementId> &ids)
{
    // The call must leave exactly one value above this depth: at depth 2, pushing the node makes
    // 3, and the function swaps it for its result, again 3.
    const int depth = parser->valueNr;
    valuePush(parser, xmlXPathNewNodeSet(node));
    xsltGenerateIdFunction(parser, 1);
    if (parser->error != XPATH_EXPRESSION_OK || parser->valueNr != depth + 1)
        return false;
    xmlXPathObjectPtr result = valuePop(parser);
    const bool answered = result && result->type == XPATH_STRING && result->stringval;
    if (answered)
        ids.emplace_back(reinterpret_cast<const char *>(result->stringval), node);
    // The id was copied into a std::string above, so the result can go.
    xmlXPathFreeObject(result);
    return answered;
}

bool askAllIds(xmlXPathParserContextPtr parser, xmlDocPtr doc, std::vector<ElementId> &ids)
{
    // The nested evaluation shares the context of the expression under way, so the node, document,
    // size and position are put back before anything else runs, even if it failed.
    xmlXPathContextPtr xpath = parser->context;
    xmlNodePtr savedNode = xpath->node;
    xmlDocPtr savedDoc = xpath->doc;
    const int savedSize = xpath->contextSize;
    const int savedPosition = xpath->proximityPosition;
    xpath->node = reinterpret_cast<xmlNodePtr>(doc);
    xpath->doc = doc;
    xmlXPathObjectPtr elements = xmlXPathEval(reinterpret_cast<const xmlChar *>("descendant::*"), xpath);
    xpath->node = savedNode;
    xpath->doc = savedDoc;
    xpath->contextSize = savedSize;
    xpath->proximityPosition = savedPosition;
    bool answered = elements && elements->type == XPATH_NODESET;
    const xmlNodeSet *nodes = answered ? elements->nodesetval : nullptr;
    ids.reserve(nodes ? static_cast<std::size_t>(nodes->nodeNr) : 0);
    for (int i = 0; answered && nodes && i < nodes->nodeNr; ++i)
        answered = askGeneratedId(parser, nodes->nodeTab[i], ids);
    // Frees the set but not the nodes in it, so the pointers in ids stay good.
    xmlXPathFreeObject(elements);
    return answered;
}

} // namespace

bool holdsEveryElementById(const xsltKeyDef *key)
{
    // The text is compared literally, so use="generate-id(.)" does not qualify; both compiled
    // expressions must exist too.
    return isExactly(key->match, "*") && isExactly(key->use, "generate-id()") && key->comp && key->usecomp;
}

long numberAllElements(xmlXPathParserContextPtr parser, xmlDocPtr doc, bool keepIds)
{
    xsltTransformContextPtr ctxt = xsltXPathGetTransformContext(parser);
    std::vector<ElementId> ids;
    // On failure the partial list is dropped and nothing is kept. A document without elements is
    // no failure and gives 0.
    if (!ctxt || !askAllIds(parser, doc, ids))
        return -1;
    // Counted first, because keep may take the contents of ids.
    const long count = static_cast<long>(ids.size());
    if (keepIds && !elementsNumbered(ctxt, doc))
        keep(ctxt, doc, std::move(ids));
    return count;
}

bool elementsNumbered(xsltTransformContextPtr ctxt, const xmlDoc *doc)
{
    if (t_elementIds.owner != ctxt)
        return false;
    for (const auto &numbered : t_elementIds.sortedByDocument) {
        if (numbered.first == doc)
            return true;
    }
    return false;
}

void addElementWithId(xsltTransformContextPtr ctxt, const xmlDoc *doc, const xmlChar *value, xmlNodeSetPtr nodes)
{
    if (t_elementIds.owner != ctxt || !value)
        return;
    // The node may be null, as byId compares ids only.
    const ElementId wanted{reinterpret_cast<const char *>(value), nullptr};
    for (const auto &[numbered, sorted] : t_elementIds.sortedByDocument) {
        if (numbered != doc)
            continue;
        // lower_bound finds the first id not less than the wanted one, hence the equality test:
        // among "a1" and "a3", "a2" lands on "a3" and adds nothing.
        const auto found = std::lower_bound(sorted.begin(), sorted.end(), wanted, byId);
        if (found != sorted.end() && found->first == wanted.first)
            xmlXPathNodeSetAdd(nodes, found->second);
        return;
    }
}

void forgetElementIds(xsltTransformContextPtr ctxt)
{
    // A call for another transformation leaves the current lists alone.
    if (t_elementIds.owner != ctxt)
        return;
    // Clearing the owner too keeps a later context at the same address from matching old lists.
    t_elementIds = ElementIds();
}
