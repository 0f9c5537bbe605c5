// The source document's keys, made as they are asked for.

#include "docbookxslt_p.h"
#include "xslt_elementids.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <libxml/globals.h>
#include <libxml/hash.h>
#include <libxml/xmlstring.h>
#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/functions.h>
#include <libxslt/imports.h>
#include <libxslt/keys.h>
#include <libxslt/variables.h>

namespace
{

// The transformation whose keys are made on demand, the documents that may
// have them so (the source, and a copy of it made during the run that
// lives as long as the run), and those that have.
struct OnDemand
{
    const void *ctxt = nullptr;
    std::vector<const xmlDoc *> allowed;
    std::vector<const xmlDoc *> started;
};

thread_local OnDemand t_onDemand;

bool contains(const std::vector<const xmlDoc *> &docs, const xmlDoc *doc)
{
    return std::find(docs.begin(), docs.end(), doc) != docs.end();
}

struct KeyName
{
    xmlChar *local = nullptr;
    const xmlChar *uri = nullptr;
    bool unboundPrefix = false;
};

bool named(const KeyName &name, const xsltKeyDef *key)
{
    return xmlStrEqual(name.local, key->name) && xmlStrEqual(name.uri, key->nameURI);
}

bool mentionsGenerateId(const xsltKeyDef *key)
{
    const auto *call = reinterpret_cast<const xmlChar *>("generate-id");
    return (key->match && xmlStrstr(key->match, call)) || (key->use && xmlStrstr(key->use, call));
}

// libxslt makes a document's keys in this order, which is the order in
// which generate-id() gives its ids.
template <typename Visit>
void forEachKey(xsltTransformContextPtr ctxt, Visit visit)
{
    for (xsltStylesheetPtr style = ctxt->style; style; style = xsltNextImport(style)) {
        for (auto key = static_cast<xsltKeyDefPtr>(style->keys); key; key = key->next) {
            if (!visit(key))
                return;
        }
    }
}

// Every definition of the name holds every element by its id.
bool answeredByIds(xsltTransformContextPtr ctxt, const KeyName &name)
{
    bool any = false;
    bool all = true;
    forEachKey(ctxt, [&](const xsltKeyDef *key) {
        if (named(name, key)) {
            any = true;
            all = all && holdsEveryElementById(key);
        }
        return all;
    });
    return any && all;
}

bool isResultTreeFragment(const xmlDoc *doc)
{
    return doc->name && doc->name[0] == ' ';
}

// The document whose keys the call asks, as libxslt's key() finds it (and
// makes it for a tree fragment), where its keys may be made on demand.
xsltDocumentPtr keyedDocument(xmlXPathParserContextPtr parser, xsltTransformContextPtr ctxt)
{
    const xmlNode *node = parser->context->node;
    if (!node || node->type == XML_NAMESPACE_DECL || !node->doc || t_onDemand.ctxt != ctxt
        || !contains(t_onDemand.allowed, node->doc))
        return nullptr;
    xmlDocPtr doc = node->doc;
    if (!isResultTreeFragment(doc))
        return xsltFindDocument(ctxt, doc);
    if (!doc->_private)
        doc->_private = xsltNewDocument(ctxt, doc);
    return static_cast<xsltDocumentPtr>(doc->_private);
}

bool hasTable(const xsltDocument *document, const KeyName &name)
{
    for (auto table = static_cast<const xsltKeyTable *>(document->keys); table; table = table->next) {
        if (xmlStrEqual(table->name, name.local) && xmlStrEqual(table->nameURI, name.uri))
            return true;
    }
    return false;
}

// An empty table, made as libxslt makes its own and freed with the
// document: libxslt fills it, and it stands for a key made even where the
// key matches nothing.
void addTable(xsltDocumentPtr document, const KeyName &name)
{
    auto table = static_cast<xsltKeyTablePtr>(xmlMalloc(sizeof(xsltKeyTable)));
    if (!table)
        return;
    std::memset(table, 0, sizeof(xsltKeyTable));
    table->name = xmlStrdup(name.local);
    table->nameURI = name.uri ? xmlStrdup(name.uri) : nullptr;
    table->keys = xmlHashCreate(0);
    if (!table->name || (name.uri && !table->nameURI) || !table->keys) {
        xmlFree(table->name);
        xmlFree(table->nameURI);
        xmlHashFree(table->keys, nullptr);
        xmlFree(table);
        return;
    }
    table->next = static_cast<xsltKeyTablePtr>(document->keys);
    document->keys = table;
}

// As libxslt makes a key of the name: every definition, in order.
void makeKey(xsltTransformContextPtr ctxt, xsltDocumentPtr source, const KeyName &name)
{
    if (hasTable(source, name) || ctxt->state == XSLT_STATE_STOPPED)
        return;
    addTable(source, name);
    forEachKey(ctxt, [&](xsltKeyDefPtr key) {
        if (named(name, key))
            xsltInitCtxtKey(ctxt, source, key);
        return true;
    });
    source->nbKeysComputed = ctxt->nbKeys;
}

// At the first key() call on the source, libxslt makes all of its keys, and
// the first of them that asks generate-id() gives every element its id then.
// Where that key is one that holds every element by its id, asking the ids
// alone gives the same ids in the same order; the keys that come after it
// ask only for the ids of elements (the stock ones do), which stay as they
// were given, so each key can be made when it is first asked for, or never.
// A process that renders a part of the book then makes only the keys that
// part needs. Templates with key() in their patterns need every key at
// once, so they get libxslt's own way.
bool startOnDemand(xmlXPathParserContextPtr parser, xsltTransformContextPtr ctxt, xsltDocumentPtr source)
{
    if (source->nbKeysComputed != 0 || ctxt->nbKeys == 0 || ctxt->keyInitLevel != 0 || ctxt->hasTemplKeyPatterns)
        return false;
    const xsltKeyDef *numbering = nullptr;
    forEachKey(ctxt, [&](const xsltKeyDef *key) {
        if (mentionsGenerateId(key))
            numbering = key;
        return numbering == nullptr;
    });
    if (numbering && !holdsEveryElementById(numbering))
        return false;
    // Numbered already (qe:number-elements), every element has its id.
    if (numbering && !elementsNumbered(ctxt, source->doc) && numberAllElements(parser, source->doc, true) < 0)
        return false;
    source->nbKeysComputed = ctxt->nbKeys;
    t_onDemand.started.push_back(source->doc);
    return true;
}

// The key's name as libxslt reads it, from the first of the two arguments on
// the stack, which stay there. libxslt looks a name with an unbound prefix
// up without a namespace, after it has said so.
bool readKeyName(xmlXPathParserContextPtr parser, KeyName &name)
{
    xmlChar *qname = xmlXPathCastToString(parser->valueTab[parser->valueNr - 2]);
    if (!qname)
        return false;
    xmlChar *prefix = nullptr;
    name.local = xmlSplitQName2(qname, &prefix);
    if (!name.local) {
        name.local = qname;
        xmlFree(prefix);
        return true;
    }
    xmlFree(qname);
    if (prefix) {
        name.uri = xmlXPathNsLookup(parser->context, prefix);
        name.unboundPrefix = name.uri == nullptr;
        xmlFree(prefix);
    }
    return true;
}

// key(name, value) for a key that holds every element by its id, as
// libxslt's key() answers: the nodes for each string value of a node-set,
// in the order of its nodes, each node once.
void answerById(xmlXPathParserContextPtr parser, xsltTransformContextPtr ctxt, const xmlDoc *doc)
{
    xmlXPathObjectPtr value = valuePop(parser);
    xmlXPathObjectPtr name = valuePop(parser);
    xmlNodeSetPtr nodes = xmlXPathNodeSetCreate(nullptr);
    if (value->type == XPATH_NODESET || value->type == XPATH_XSLT_TREE) {
        for (int i = 0; value->nodesetval && i < value->nodesetval->nodeNr; ++i) {
            xmlChar *text = xmlXPathCastNodeToString(value->nodesetval->nodeTab[i]);
            addElementWithId(ctxt, doc, text, nodes);
            xmlFree(text);
        }
    } else {
        xmlChar *text = xmlXPathCastToString(value);
        addElementWithId(ctxt, doc, text, nodes);
        xmlFree(text);
    }
    valuePush(parser, xmlXPathWrapNodeSet(nodes));
    xmlXPathFreeObject(value);
    xmlXPathFreeObject(name);
}

// Which of the source's keys the call needs, made if they are not; false
// where libxslt's key() is to do all of the work.
bool answerOnDemand(xmlXPathParserContextPtr parser, xsltTransformContextPtr ctxt)
{
    xsltDocumentPtr source = keyedDocument(parser, ctxt);
    if (!source)
        return false;
    if (!contains(t_onDemand.started, source->doc) && !startOnDemand(parser, ctxt, source))
        return false;
    KeyName name;
    if (!readKeyName(parser, name)) {
        xmlFree(name.local);
        return false;
    }
    bool answered = false;
    if (name.unboundPrefix) {
        makeKey(ctxt, source, name); // libxslt's key() says what is wrong
    } else if (answeredByIds(ctxt, name)) {
        answerById(parser, ctxt, source->doc);
        answered = true;
    } else {
        makeKey(ctxt, source, name);
    }
    xmlFree(name.local);
    return answered;
}

void keyFunction(xmlXPathParserContextPtr parser, int nargs)
{
    xsltTransformContextPtr ctxt = xsltXPathGetTransformContext(parser);
    if (ctxt && nargs == 2 && parser->valueNr >= 2 && answerOnDemand(parser, ctxt))
        return;
    xsltKeyFunction(parser, nargs);
}

// qe:number-elements(nodes): asks generate-id() for the id of every element
// of the document of the first node, in document order, as
// count(descendant::*[generate-id()]) from its root does, and gives their
// number, without an expression evaluated for each element. The ids of the
// source and of its copy are kept for the keys by generated id.
void numberElementsFunction(xmlXPathParserContextPtr parser, int nargs)
{
    xmlDocPtr doc = popDocumentArgument(parser, nargs);
    if (parser->error != XPATH_EXPRESSION_OK)
        return;
    xsltTransformContextPtr ctxt = xsltXPathGetTransformContext(parser);
    long count = 0;
    if (ctxt && doc)
        count = numberAllElements(parser, doc, t_onDemand.ctxt == ctxt && contains(t_onDemand.allowed, doc));
    if (count < 0) {
        // generate-id() has said what went wrong.
        if (parser->error == XPATH_EXPRESSION_OK)
            xmlXPathErr(parser, XPATH_MEMORY_ERROR);
        return;
    }
    valuePush(parser, xmlXPathNewFloat(static_cast<double>(count)));
}

} // namespace

// libxslt makes every key of a document at the first key() call on it. On a
// book of some hundred thousand elements the stock chunker's keys took a
// quarter of the run before the work could be shared out, most of it for
// keys the render never asks for, and the two that hold every element by
// its generated id filled tables of chains dozens of entries long (libxml2
// 2.9 stops growing a hash table at 16384 buckets).
void reserveKeyTables(xsltTransformContextPtr ctxt)
{
    if (!ctxt || !ctxt->xpathCtxt || !ctxt->document)
        return;
    t_onDemand = OnDemand{ctxt, {ctxt->document->doc}, {}};
    const auto *name = reinterpret_cast<const xmlChar *>("key");
    xmlXPathRegisterFunc(ctxt->xpathCtxt, name, nullptr);
    xmlXPathRegisterFunc(ctxt->xpathCtxt, name, keyFunction);
    xsltRegisterExtFunction(ctxt, reinterpret_cast<const xmlChar *>("number-elements"),
                            reinterpret_cast<const xmlChar *>(QUARNEL_ENGINE_NAMESPACE), numberElementsFunction);
}

// A tree fragment is freed when its variable goes out of scope, and another
// one may then take its place in memory: only one of a global variable,
// which lives as long as the run, is taken.
void allowKeysOnDemand(xsltTransformContextPtr ctxt, const xmlDoc *doc)
{
    if (t_onDemand.ctxt != ctxt || !doc || contains(t_onDemand.allowed, doc))
        return;
    if (isResultTreeFragment(doc) && doc->psvi != XSLT_RVT_GLOBAL)
        return;
    t_onDemand.allowed.push_back(doc);
}

void releaseKeyTables(xsltTransformContextPtr ctxt)
{
    forgetElementIds(ctxt);
    if (t_onDemand.ctxt == ctxt)
        t_onDemand = OnDemand();
}
