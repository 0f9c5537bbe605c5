// Telling a DocBook 5 document and finding the schema it is validated
// against.

#include "vornish_docbook5.h"

#include "docbookxslt_p.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

namespace
{

const char docBook5Namespace[] = "http://docbook.org/ns/docbook";

struct XmlString {
    xmlChar *text = nullptr;
    ~XmlString() { xmlFree(text); }
};

// What a catalog entry leads to: a file URL, or a path that libxml2 built
// against the catalog's own location, percent-encoded or not.
QString localFileOf(const QByteArray &reference)
{
    if (reference.startsWith("file:")) {
        const QUrl url = QUrl::fromEncoded(reference);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    if (!reference.startsWith('/'))
        return QString();
    const QString asWritten = QFile::decodeName(reference);
    if (QFileInfo::exists(asWritten))
        return asWritten;
    return QFile::decodeName(QByteArray::fromPercentEncoding(reference));
}

// The first answer of the catalog files in the order libxml2 consults
// them, each with whatever it delegates to.
QByteArray resolveUri(const QByteArray &catalogs, const QString &uri)
{
    const QByteArray name = uri.toUtf8();
    const QList<QByteArray> entries = catalogs.simplified().split(' ');
    for (const QByteArray &entry : entries) {
        const QString catalogFile = localFileOf(entry);
        if (catalogFile.isEmpty())
            continue;
        xmlCatalogPtr catalog = xmlLoadACatalog(QFile::encodeName(catalogFile).constData());
        if (!catalog)
            continue;
        XmlString resolved{xmlACatalogResolveURI(catalog, reinterpret_cast<const xmlChar *>(name.constData()))};
        xmlFreeCatalog(catalog);
        if (resolved.text)
            return QByteArray(reinterpret_cast<const char *>(resolved.text));
    }
    return QByteArray();
}

bool isReadableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

// No DTD is loaded and no entity replaced: the namespace is in the root's
// start tag, and the validator reads the rest.
const int readerOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Reads up to the root element and frees the reader.
bool rootIsDocBook5(xmlTextReaderPtr reader)
{
    if (!reader)
        return false;
    bool docBook5 = false;
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT)
            continue;
        const xmlChar *ns = xmlTextReaderConstNamespaceUri(reader);
        docBook5 = ns && xmlStrEqual(ns, reinterpret_cast<const xmlChar *>(docBook5Namespace));
        break;
    }
    xmlFreeTextReader(reader);
    return docBook5;
}

}

bool isDocBook5Document(const QString &path)
{
    return rootIsDocBook5(xmlReaderForFile(libxmlFileReference(path).constData(), nullptr, readerOptions));
}

bool isDocBook5Content(const QByteArray &content)
{
    return rootIsDocBook5(xmlReaderForMemory(content.constData(), content.size(), nullptr, nullptr, readerOptions));
}

QStringList docBook5SchemaUris()
{
    return QStringList{QStringLiteral("http://docbook.org/xml/5.0/rng/docbookxi.rng"),
                       QStringLiteral("http://docbook.org/xml/5.0/rng/docbook.rng")};
}

QString docBook5Schema(const QByteArray &catalogs)
{
    const QStringList uris = docBook5SchemaUris();
    for (const QString &uri : uris) {
        const QString file = localFileOf(resolveUri(catalogs, uri));
        if (isReadableFile(file))
            return QString::fromLatin1(libxmlFileReference(QFileInfo(file).absoluteFilePath()));
    }
    return QString();
}
