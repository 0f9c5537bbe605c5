#ifndef SEARCH_INDEX_H
#define SEARCH_INDEX_H

#include <QString>

// The chunking stylesheet asks for a search index by writing a chunk whose
// whole content is this text; vornish5 replaces it by the index of the
// result's pages before anything is written, so that every output (files,
// -o, --stdout, a cache) carries the same index.
extern const QLatin1String searchIndexPlaceholder;

// Fills the placeholder chunk of result, when it has one, with the index of
// every page chunk of result, and gives whether it did. A result without
// the placeholder stays as it is, byte for byte. The pages are read on up to
// threads threads (the run's --jobs: one keeps the whole run on one
// processor); the index does not depend on their number.
bool fillSearchIndex(QString &result, int threads);

#endif
