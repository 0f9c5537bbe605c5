// libxml2's reports, written as libxml2 writes them, from a generic error
// function of our own.

#include "docbookxslt_p.h"

#include <QByteArray>

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdio>

namespace
{

// libxml2 lays a report out itself only while the generic error function
// is its own default. Through another it hands over some reports (those
// of XInclude, I/O without a parser, catalogs) as the bare message. A
// report begins at the start of a line, and only such a bare one begins
// with its own message.
bool s_atLineStart = true;

ReportWriter s_reportWriter = nullptr;

const char *domainName(int domain)
{
    switch (domain) {
    case XML_FROM_PARSER:
    case XML_FROM_XPOINTER:
        return "parser ";
    case XML_FROM_NAMESPACE:
        return "namespace ";
    case XML_FROM_DTD:
    case XML_FROM_VALID:
        return "validity ";
    case XML_FROM_HTML:
        return "HTML parser ";
    case XML_FROM_MEMORY:
        return "memory ";
    case XML_FROM_OUTPUT:
        return "output ";
    case XML_FROM_IO:
        return "I/O ";
    case XML_FROM_XINCLUDE:
        return "XInclude ";
    case XML_FROM_XPATH:
        return "XPath ";
    case XML_FROM_REGEXP:
        return "regexp ";
    case XML_FROM_MODULE:
        return "module ";
    case XML_FROM_SCHEMASV:
        return "Schemas validity ";
    case XML_FROM_SCHEMASP:
        return "Schemas parser ";
    case XML_FROM_RELAXNGP:
        return "Relax-NG parser ";
    case XML_FROM_RELAXNGV:
        return "Relax-NG validity ";
    case XML_FROM_CATALOG:
        return "Catalog ";
    case XML_FROM_C14N:
        return "C14N ";
    case XML_FROM_XSLT:
        return "XSLT ";
    case XML_FROM_I18N:
        return "encoding ";
    case XML_FROM_SCHEMATRONV:
        return "schematron ";
    case XML_FROM_BUFFER:
        return "internal buffer ";
    case XML_FROM_URI:
        return "URI ";
    default:
        return "";
    }
}

const char *levelName(xmlErrorLevel level)
{
    switch (level) {
    case XML_ERR_NONE:
        return ": ";
    case XML_ERR_WARNING:
        return "warning : ";
    case XML_ERR_ERROR:
    case XML_ERR_FATAL:
        return "error : ";
    }
    return "";
}

bool reportsEntityLine(int domain)
{
    return domain == XML_FROM_PARSER || domain == XML_FROM_SCHEMASV || domain == XML_FROM_SCHEMASP
        || domain == XML_FROM_DTD || domain == XML_FROM_RELAXNGP || domain == XML_FROM_RELAXNGV;
}

// Where, what and how bad, as libxml2 puts it before a message.
QByteArray reportPrefix(const xmlError &error)
{
    QByteArray prefix;
    if (error.file)
        prefix += QByteArray(error.file) + ':' + QByteArray::number(error.line) + ": ";
    else if (error.line != 0 && reportsEntityLine(error.domain))
        prefix += "Entity: line " + QByteArray::number(error.line) + ": ";
    const auto *node = static_cast<const xmlNode *>(error.node);
    if (node && node->type == XML_ELEMENT_NODE && node->name)
        prefix += "element " + QByteArray(reinterpret_cast<const char *>(node->name)) + ": ";
    return prefix + domainName(error.domain) + levelName(error.level);
}

} // namespace

void writeLibxml2Report(void *context, const char *message, va_list arguments)
{
    FILE *out = context ? static_cast<FILE *>(context) : stderr;
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, message, measuring);
    va_end(measuring);
    if (length <= 0)
        return;
    QByteArray piece(length, Qt::Uninitialized);
    std::vsnprintf(piece.data(), size_t(length) + 1, message, arguments);

    const xmlError *error = xmlGetLastError();
    const bool bare = s_atLineStart && error && error->message && piece == error->message;
    if (bare)
        piece.prepend(reportPrefix(*error));
    if (bare && !piece.endsWith('\n'))
        piece += '\n';
    if (out == stderr)
        writeReport(piece.constData(), size_t(piece.size()));
    else
        std::fwrite(piece.constData(), 1, size_t(piece.size()), out);
    s_atLineStart = piece.endsWith('\n');
}

void setReportWriter(ReportWriter writer)
{
    s_reportWriter = writer;
}

void writeReport(const char *text, std::size_t length)
{
    if (s_reportWriter) {
        s_reportWriter(text, length);
        return;
    }
    std::fwrite(text, 1, length, stderr);
    std::fflush(stderr);
}
