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

struct CatalogueLanguages {
    LangListType langs;
    CatalogueForm form = CatalogueForm::NoEntries;
};

// "p" with a "/" at its end; nothing else is cleaned, so "" gives "/".
QString addTrailingSlash(const QString &p);

// Scans a localisation catalogue line by line. Every file reference taken
// is prefixed with referencePrefix, whether it is relative or not.
CatalogueLanguages scanCatalogue(QTextStream &in, const QString &referencePrefix);

// The same for raw bytes: decoded in the locale's encoding unless a Unicode
// byte-order mark says otherwise.
CatalogueLanguages scanCatalogue(QIODevice *device, const QString &referencePrefix);

#endif
