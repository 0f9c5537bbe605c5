#ifndef VORNISH_DOCBOOK5_H
#define VORNISH_DOCBOOK5_H

// DocBook 5 documents name no DTD: vornish5 --check tells them by the
// namespace of their root element and validates them against the DocBook 5
// RELAX NG schema that the catalogs map.

#include <QByteArray>
#include <QString>
#include <QStringList>

// True when the root element of the document at path is in the DocBook 5
// namespace. Only the prolog and the root's start tag are read, nothing is
// loaded besides the file, and nothing is reported: a document that cannot
// be read that far is no DocBook 5 document here, and the validator then
// says what is wrong with it.
bool isDocBook5Document(const QString &path);

// The same for a document given as content (read from standard input).
bool isDocBook5Content(const QByteArray &content);

// The canonical URIs of the schemas a DocBook 5 document is validated
// against, the preferred one first: the one that also allows xi:include
// elements, so that a document validates whether or not its inclusions
// have been made.
QStringList docBook5SchemaUris();

// The schema file that the catalog files listed in catalogs (the value of
// XML_CATALOG_FILES that xmllint is given) map the first of those URIs to,
// as a reference for libxml2; empty when none of them leads to a readable
// file.
QString docBook5Schema(const QByteArray &catalogs);

#endif
