#ifndef TESSALY_CUSTOM_H
#define TESSALY_CUSTOM_H

#include "tessaly_langlist.h"

#include <QString>
#include <QStringList>

// Names of the candidate language files in the custom directory: "*.xml"
// in any letter case, regular files or links to them, not hidden, sorted by
// character code, without the index files themselves. A missing or
// unreadable directory gives an empty list.
QStringList customLangFiles(const QString &l10nCustomDir);

// Appends one pair (code, bare file name) per custom file whose code is not
// listed yet; a listed language keeps the reference it already has.
void addCustomLangs(LangListType &allLangs, const QString &l10nCustomDir);

#endif
