#ifndef TESSALY_CATALOGUE_H
#define TESSALY_CATALOGUE_H

#include "tessaly_langlist.h"

#include <QString>

class QIODevice;
class QTextStream;

// The form in which a catalogue lists its languages, fixed by the first
// entry found after its document type line.
enum class CatalogueForm {
    NoEntries,
    EntityForm,
    ElementForm,
};

// No real catalogue line comes near this many characters (they hold one
// entry each, far below a hundred), yet a line of a gigabyte must not be
// held whole: the scan stops at a line longer than this.
constexpr int maxCatalogueLineLength = 1024 * 1024;

struct CatalogueLanguages {
    LangListType langs;
    CatalogueForm form = CatalogueForm::NoEntries;
    // Number, counted from 1, of the line longer than maxCatalogueLineLength
    // at which the scan stopped; 0 when the catalogue was read to its end.
    qint64 overlongLine = 0;
};

// "p" with a "/" at its end; nothing else is cleaned, so "" gives "/".
QString addTrailingSlash(const QString &p);

// Scans a localisation catalogue line by line. Every file reference taken
// is prefixed with referencePrefix, whether it is relative or not. A line
// too long stops the scan, since what follows can't be trusted to be read
// as the catalogue was written.
CatalogueLanguages scanCatalogue(QTextStream &in, const QString &referencePrefix);

// The same for raw bytes: decoded in the locale's encoding unless a Unicode
// byte-order mark says otherwise.
CatalogueLanguages scanCatalogue(QIODevice *device, const QString &referencePrefix);

#endif
