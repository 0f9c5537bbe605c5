// Everything that libxml2 and libxslt load for a run comes from local
// files: the document, its DTD and entities, the stylesheet with its
// imports and includes, and every document() call. A reference to the
// network is resolved through the catalogs or refused, never fetched: a
// build must not wait for, nor depend on, a server somebody else runs.

#include "docbookxslt_p.h"
#include "loggingcategory.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVector>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <libxslt/security.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace
{

xmlExternalEntityLoader s_previousLoader = nullptr;

// While a document is parsed, what could not be loaded for it; a null
// pointer while nobody is recording.
std::unique_ptr<QVector<LoadFailure>> s_loadFailures;

struct XmlString {
    xmlChar *text = nullptr;
    ~XmlString() { xmlFree(text); }
};

bool hasScheme(const char *reference, const char *scheme)
{
    const size_t length = std::strlen(scheme);
    return xmlStrncasecmp(reinterpret_cast<const xmlChar *>(reference), reinterpret_cast<const xmlChar *>(scheme),
                          int(length))
        == 0
        && reference[length] == ':';
}

// A reference with no scheme is a path; "file:" is the only scheme that
// names a local file. A one-letter scheme is no URL either.
bool isLocalReference(const char *reference)
{
    if (hasScheme(reference, "file"))
        return true;
    const char *colon = std::strchr(reference, ':');
    if (!colon || colon - reference < 2)
        return true;
    for (const char *c = reference; c < colon; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '+' && *c != '-' && *c != '.')
            return true;
    }
    return false;
}

// The file that libxml2 opens for a local reference: the path after
// "file://" (or "file:"), as it stands when such a file exists, else
// percent-decoded, as libxml2's own file reader tries it.
QByteArray localPath(const char *reference)
{
    QByteArray path(reference);
    if (hasScheme(reference, "file")) {
        path = path.mid(5);
        if (path.startsWith("//localhost/"))
            path = path.mid(11);
        else if (path.startsWith("///"))
            path = path.mid(2);
    }
    if (access(path.constData(), F_OK) == 0)
        return path;
    return QByteArray::fromPercentEncoding(path);
}

// The name that a message gives for a reference: the local file as the
// user can find it.
QString displayName(const char *reference)
{
    if (!isLocalReference(reference))
        return QString::fromUtf8(reference);
    return QFile::decodeName(localPath(reference));
}

// Why libxml2 could not read a local file, in the system's words.
QString localFailureReason(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (QFileInfo(QFile::decodeName(path)).isDir())
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    return QStringLiteral("libxml2 could not read it");
}

void recordFailure(const QString &resource, const QString &reason, bool partly = false, bool wholeDocument = false)
{
    if (s_loadFailures)
        s_loadFailures->append(LoadFailure{resource, reason, partly, wholeDocument});
}

// libxml2 opens a document's own file before the parser has any input of
// its own; a DTD or a parameter entity is loaded while the document is
// read, and an external entity by a parser that libxml2 makes for it,
// whose inputs it numbers after those of the document's parser.
bool isWholeDocument(xmlParserCtxtPtr ctxt)
{
    return ctxt && ctxt->inputNr == 0 && ctxt->input_id == 1;
}

// The default loader's own catalog lookup, which it makes only for what
// it then opens: public and system identifiers first, the document's own
// catalogs before the global ones, then the reference as a URI.
xmlChar *resolveThroughCatalogs(const char *url, const char *id, xmlParserCtxtPtr ctxt)
{
    const xmlCatalogAllow allow = xmlCatalogGetDefaults();
    if (allow == XML_CATA_ALLOW_NONE)
        return nullptr;
    const bool useDocument = ctxt && ctxt->catalogs && (allow == XML_CATA_ALLOW_ALL || allow == XML_CATA_ALLOW_DOCUMENT);
    const bool useGlobal = allow == XML_CATA_ALLOW_ALL || allow == XML_CATA_ALLOW_GLOBAL;
    const auto *publicId = reinterpret_cast<const xmlChar *>(id);
    const auto *systemId = reinterpret_cast<const xmlChar *>(url);

    xmlChar *resolved = nullptr;
    if (useDocument)
        resolved = xmlCatalogLocalResolve(ctxt->catalogs, publicId, systemId);
    if (!resolved && useGlobal)
        resolved = xmlCatalogResolve(publicId, systemId);
    const xmlChar *reference = resolved ? resolved : systemId;
    if (!reference)
        return nullptr;
    xmlChar *uri = nullptr;
    if (useDocument)
        uri = xmlCatalogLocalResolveURI(ctxt->catalogs, reference);
    if (!uri && useGlobal)
        uri = xmlCatalogResolveURI(reference);
    if (!uri)
        return resolved;
    xmlFree(resolved);
    return uri;
}

void refuseNetwork(const char *reference)
{
    qCWarning(QuarnelLog) << "Refusing to read" << QString::fromUtf8(reference)
                          << "from the network: only local files are read";
}

// Installed for the whole process, so that every load goes through it:
// the document's, libxslt's for the stylesheet and document(), and any a
// caller of the core makes.
xmlParserInputPtr offlineEntityLoader(const char *url, const char *id, xmlParserCtxtPtr ctxt)
{
    XmlString resolved{resolveThroughCatalogs(url, id, ctxt)};
    const char *target = resolved.text ? reinterpret_cast<const char *>(resolved.text) : url;
    if (!target) {
        return s_previousLoader(url, id, ctxt);
    }
    if (!isLocalReference(target)) {
        if (s_loadFailures)
            recordFailure(QString::fromUtf8(target), QStringLiteral("only local files are read, never the network"),
                          false, isWholeDocument(ctxt));
        else
            refuseNetwork(target);
        return nullptr;
    }
    const QByteArray path = localPath(target);
    // Read as a file, a directory gives nothing and no error either.
    if (QFileInfo(QFile::decodeName(path)).isDir()) {
        recordFailure(displayName(target), QString::fromLocal8Bit(std::strerror(EISDIR)), false, isWholeDocument(ctxt));
        return nullptr;
    }
    xmlParserInputPtr input = s_previousLoader(target, id, ctxt);
    if (!input)
        recordFailure(displayName(target), localFailureReason(path), false, isWholeDocument(ctxt));
    return input;
}

// libxml2 reports what it meets through the generic error function, and
// has stored the error that it reports as the last error by then. Out of
// memory is what libxml2 raises when a text node grows over its limit:
// inside an external entity it then drops the rest of the entity and goes
// on as if nothing were lost.
xmlGenericErrorFunc s_reportingBefore = nullptr;
void *s_reportingContextBefore = nullptr;

void reportAndWatch(void *context, const char *message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    writeLibxml2Report(context, message, arguments);
    va_end(arguments);

    const xmlError *error = xmlGetLastError();
    if (!error || error->code != XML_ERR_NO_MEMORY || !s_loadFailures)
        return;
    const QString resource = error->file ? displayName(error->file) : QString();
    const QString reason = QString::fromUtf8(error->message ? error->message : "out of memory").trimmed();
    for (const LoadFailure &failure : qAsConst(*s_loadFailures)) {
        if (failure.resource == resource && failure.reason == reason)
            return;
    }
    recordFailure(resource, reason, true);
}

// A stylesheet may name the network in xsl:import, xsl:include or
// document(). What the catalogs map to a local file is read from there;
// anything else is refused before libxslt opens it. Refused imports make
// the stylesheet unusable; a refused document() is passed on to the
// loader, which refuses it quietly enough for the run to go on.
int checkNetworkRead(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char *value)
{
    XmlString resolved{resolveThroughCatalogs(value, nullptr, nullptr)};
    if (resolved.text && isLocalReference(reinterpret_cast<const char *>(resolved.text)))
        return 1;
    if (ctxt)
        return 1;
    refuseNetwork(value);
    return 0;
}

int forbid(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *)
{
    return 0;
}

void installSecurityPreferences()
{
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, checkNetworkRead);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, forbid);
    // The chunks are written by vornish5 itself, confined to its output
    // directory; a stylesheet that writes files on its own is refused.
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, forbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, forbid);
    xsltSetDefaultSecurityPrefs(prefs);
}

// Characters that a URI path may hold as they are; everything else is
// percent-encoded, so that libxml2 takes the whole path for a path.
bool keepsInReference(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c)))
        return true;
    return std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr && c != '\0';
}

} // namespace

void installOfflineLoading()
{
    if (s_previousLoader)
        return;
    s_previousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(offlineEntityLoader);
    installSecurityPreferences();
}

QByteArray libxmlFileReference(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    QByteArray reference;
    reference.reserve(bytes.size());
    // "a:b/doc.xml" would read as a URL of the scheme "a".
    const int firstSlash = bytes.indexOf('/');
    const QByteArray firstSegment = firstSlash < 0 ? bytes : bytes.left(firstSlash);
    if (!bytes.startsWith('/') && firstSegment.contains(':'))
        reference += "./";
    for (const char c : bytes) {
        if (keepsInReference(c)) {
            reference += c;
        } else {
            reference += '%';
            reference += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return reference;
}

void startRecordingLoadFailures()
{
    s_loadFailures.reset(new QVector<LoadFailure>);
    xmlResetLastError();
    s_reportingBefore = xmlGenericError;
    s_reportingContextBefore = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(s_reportingContextBefore, reportAndWatch);
}

QVector<LoadFailure> stopRecordingLoadFailures()
{
    xmlSetGenericErrorFunc(s_reportingContextBefore, s_reportingBefore);
    QVector<LoadFailure> failures;
    if (s_loadFailures)
        failures.swap(*s_loadFailures);
    s_loadFailures.reset();
    return failures;
}
