// XInclude: the xi:include elements (of the 2001 and the 2003 namespace)
// with which a book is split into files instead of with external entities.

#include "docbookxslt_p.h"
#include "loggingcategory.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QVector>
#include <QString>

#include <libxml/tree.h>
#include <libxml/xinclude.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{

bool isInclusion(xmlNodePtr node)
{
    if (node->type != XML_ELEMENT_NODE || !node->ns || !xmlStrEqual(node->name, XINCLUDE_NODE))
        return false;
    return xmlStrEqual(node->ns->href, XINCLUDE_NS) || xmlStrEqual(node->ns->href, XINCLUDE_OLD_NS);
}

// The file that holds node, as the user named it: the document, or the
// included file that node was copied from.
QString fileOf(xmlDocPtr doc, xmlNodePtr node)
{
    xmlChar *base = xmlNodeGetBase(doc, node);
    const QString name = base ? QFile::decodeName(QByteArray::fromPercentEncoding(reinterpret_cast<const char *>(base)))
                              : QString();
    xmlFree(base);
    return name;
}

QString attribute(xmlNodePtr node, const xmlChar *name)
{
    xmlChar *value = xmlGetNoNsProp(node, name);
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
    xmlFree(value);
    return text;
}

void reportFailedInclusion(xmlDocPtr doc, xmlNodePtr node)
{
    const QString href = attribute(node, XINCLUDE_HREF);
    const QString xpointer = attribute(node, XINCLUDE_PARSE_XPOINTER);
    QString pointer;
    if (!xpointer.isEmpty())
        QDebug(&pointer).nospace() << " (xpointer " << xpointer << ")";
    qCWarning(QuarnelLog).nospace() << "Could not include " << href << qUtf8Printable(pointer) << " at line "
                                    << xmlGetLineNo(node) << " of " << fileOf(doc, node);
}

// libxml2 leaves each inclusion that failed without a fallback in place,
// also where the failure lies in an included file, which its result does
// not count. Walked without recursion: a document may be nested deeper
// than the stack could follow.
QVector<xmlNodePtr> failedInclusions(xmlDocPtr doc)
{
    QVector<xmlNodePtr> failed;
    xmlNodePtr node = xmlDocGetRootElement(doc);
    while (node) {
        if (isInclusion(node)) {
            failed.append(node);
        } else if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && !node->next && node->parent != reinterpret_cast<xmlNodePtr>(doc))
            node = node->parent;
        node = node ? node->next : nullptr;
    }
    return failed;
}

// A missing file that an inclusion names is no fault of the document as
// long as the inclusion falls back to other content; where it does not,
// the inclusion is left in place.
void dropIncludedDocuments(QVector<LoadFailure> &failures)
{
    failures.erase(std::remove_if(failures.begin(), failures.end(),
                                  [](const LoadFailure &failure) { return failure.wholeDocument; }),
                   failures.end());
}

// An included file with a DTD of its own that refers to an entity nothing
// declares is still well-formed, and libxml2 includes it without that
// entity's text (it reports it, and clears a validity flag that XInclude
// does not look at). Watched through the error function that is in place
// while loads are recorded, which is called on.
xmlGenericErrorFunc s_reportingBefore = nullptr;
void *s_reportingContextBefore = nullptr;
bool s_entityDropped = false;

void reportAndWatchEntities(void *context, const char *message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, message, measuring);
    va_end(measuring);
    QByteArray text(qMax(length, 0), Qt::Uninitialized);
    std::vsnprintf(text.data(), size_t(text.size()) + 1, message, arguments);
    va_end(arguments);
    s_reportingBefore(context, "%s", text.constData());

    const xmlError *error = xmlGetLastError();
    if (error && error->domain == XML_FROM_PARSER && error->code == XML_WAR_UNDECLARED_ENTITY)
        s_entityDropped = true;
}

void startWatchingEntities()
{
    s_entityDropped = false;
    s_reportingBefore = xmlGenericError;
    s_reportingContextBefore = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(s_reportingContextBefore, reportAndWatchEntities);
}

bool stopWatchingEntities()
{
    xmlSetGenericErrorFunc(s_reportingContextBefore, s_reportingBefore);
    return s_entityDropped;
}

} // namespace

bool processXIncludes(xmlDocPtr doc, int parseOptions)
{
    startRecordingLoadFailures();
    startWatchingEntities();
    const int substitutions = xmlXIncludeProcessFlags(doc, parseOptions);
    const bool entityDropped = stopWatchingEntities();
    QVector<LoadFailure> failures = stopRecordingLoadFailures();
    const QVector<xmlNodePtr> failed = failedInclusions(doc);
    const bool included = failed.isEmpty() && substitutions >= 0;
    if (included)
        dropIncludedDocuments(failures);
    const bool complete = loadedCompletely(failures, true);
    for (xmlNodePtr node : failed)
        reportFailedInclusion(doc, node);
    return included && complete && !entityDropped;
}
