#ifndef DOCBOOKXSLT_H
#define DOCBOOKXSLT_H

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "quarnel_export.h"

namespace Quarnel
{

// Applies the stylesheet file tss to the document file pat. The result is
// empty when nothing could be transformed, one space when the
// transformation gave no output, and the serialised result otherwise.
// params holds name/value pairs of XPath expressions, optionally followed
// by null entries.
QString transform(const QString &pat, const QString &tss, const std::vector<const char *> &params);

// What transform does beyond parsing the document file and applying the
// stylesheet.
struct TransformOptions {
    // XInclude elements (of the 2001 and the 2003 namespace) are replaced
    // right after parsing, and the included files are read like the
    // document itself: offline, their DTDs through the catalogs. An
    // inclusion that fails without a fallback makes the document unusable.
    bool xinclude = false;
    // The document is content rather than the file pat; pat then only
    // names it, in libxml2's messages and as the base of its relative
    // references: "-" (standard input) resolves them against the current
    // directory.
    bool fromContent = false;
    QByteArray content;
    // The run may be split among this many processes, each making a share
    // of the top-level chunks of a stylesheet that offers it (the product's
    // chunking stylesheet); the result is the same as with one.
    int jobs = 1;
    // With jobs at its default rather than asked for, a document too small
    // to gain from more processes is rendered in one.
    bool jobsAsked = false;
    // For a progress display: told, where the stylesheet says so, how many
    // pages the run is to make, and each time it has made one. While
    // neither is set, the stylesheet is not asked to count.
    std::function<void(int pages)> pagesToMake;
    std::function<void()> pageMade;
};

QString transform(const QString &pat, const QString &tss, const std::vector<const char *> &params,
                  const TransformOptions &options);

// Stores the source directory (absolute, or empty for the installed
// resource tree), points XML_CATALOG_FILES at the product's catalogs and
// has libxml2 load them. Call once, before anything is parsed.
void setupStandardDirs(const QString &srcdir = QString());

// The installed documentation directories ("doc/HTML" in the generic data
// locations), the user's own first.
QStringList documentationDirs();

// The first match of file in the resource tree, or an empty string.
QString locateFileInDtdResource(const QString &file,
                                const QStandardPaths::LocateOption option = QStandardPaths::LocateFile);

// The content of the chunk named filename in a result text, encoded for
// the locale with its charset header adjusted: the first chunk whose
// marker's name, read as the chunk writer reads it ("a&amp;b.html" is the
// file a&b.html), is filename. Empty when there is no such chunk;
// "index.html" falls back to the whole text. Text that breaks the marker
// format gives what splitOut gives for it.
QByteArray extractFileToBuffer(const QString &content, const QString &filename);

// Writes contents as UTF-8 into the compressed cache file filename. False
// when the file could not be opened, written or completed.
QUARNEL_EXPORT bool saveToCache(const QString &contents, const QString &filename);

}

#endif
