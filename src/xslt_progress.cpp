// The functions through which a stylesheet tells the caller of transform
// how far the run has come: how many pages it is to make, and each page as
// it is made.

#include "docbookxslt.h"
#include "docbookxslt_p.h"

#include <cmath>
#include <climits>

#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/xsltInternals.h>

namespace
{

const Quarnel::TransformOptions *optionsOf(xmlXPathParserContextPtr parser)
{
    xsltTransformContextPtr ctxt = xsltXPathGetTransformContext(parser);
    return ctxt ? static_cast<const Quarnel::TransformOptions *>(ctxt->_private) : nullptr;
}

// Both functions give the empty string: xsl:value-of of it adds nothing to
// the result, so that a page is the same whether anyone listens or not.
void returnNothing(xmlXPathParserContextPtr parser)
{
    valuePush(parser, xmlXPathNewCString(""));
}

// pages-to-make(number): the pages the run is to make.
void pagesToMakeFunction(xmlXPathParserContextPtr parser, int nargs)
{
    if (nargs != 1) {
        xmlXPathSetArityError(parser);
        return;
    }
    const double pages = xmlXPathPopNumber(parser);
    if (xmlXPathCheckError(parser))
        return;
    const Quarnel::TransformOptions *options = optionsOf(parser);
    if (options && options->pagesToMake && std::isfinite(pages) && pages >= 0)
        options->pagesToMake(pages > INT_MAX ? INT_MAX : static_cast<int>(pages));
    returnNothing(parser);
}

// page-made(): one more page is complete.
void pageMadeFunction(xmlXPathParserContextPtr parser, int nargs)
{
    if (nargs != 0) {
        xmlXPathSetArityError(parser);
        return;
    }
    const Quarnel::TransformOptions *options = optionsOf(parser);
    if (options && options->pageMade && pageMadeHereCounts())
        options->pageMade();
    returnNothing(parser);
}

} // namespace

void offerProgressFunctions(xsltTransformContextPtr ctxt, const Quarnel::TransformOptions &options)
{
    if (!ctxt || (!options.pagesToMake && !options.pageMade))
        return;
    ctxt->_private = const_cast<Quarnel::TransformOptions *>(&options);
    const auto *ns = reinterpret_cast<const xmlChar *>(QUARNEL_ENGINE_NAMESPACE);
    xsltRegisterExtFunction(ctxt, reinterpret_cast<const xmlChar *>("pages-to-make"), ns, pagesToMakeFunction);
    xsltRegisterExtFunction(ctxt, reinterpret_cast<const xmlChar *>("page-made"), ns, pageMadeFunction);
}
