#ifndef TESSALY_LANGLIST_H
#define TESSALY_LANGLIST_H

#include <QList>
#include <QPair>
#include <QString>

// The languages of a language index in output order, each as a pair of
// language code and file reference. A code may occur more than once; the
// writers then list it more than once.
class LangListType : public QList<QPair<QString, QString>>
{
public:
    // Position of the first pair with exactly this code, or -1.
    int searchLang(const QString &code) const;
};

// Makes a value safe inside a double-quoted attribute value: "&", "<" and
// the double quote become character references, so the value reads back
// exactly as given.
QString escapeAttributeValue(const QString &value);

// Makes a value safe inside a double-quoted system literal. XML reads no
// references there, so only the double quote, which would end the literal,
// is changed, into "%22" as in a URI reference.
QString escapeSystemLiteral(const QString &value);

// Both writers return 0 once the whole index is on disk, and 1 (after a
// critical message) when the file could not be opened, written or closed.

// Entity form: one external entity per language in the internal subset,
// one entity reference per language in the root element.
int writeLangFile(const QString &fname, const QString &dtdPath, const LangListType &langMap);

// Element form: one l:l10n element per language in the root element.
int writeLangFileNew(const QString &fname, const QString &dtdPath, const LangListType &langMap);

#endif
