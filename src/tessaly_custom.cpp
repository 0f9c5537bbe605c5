#include "tessaly_custom.h"

#include "loggingcategory.h"

#include <QDir>

namespace {

// An XML name, close enough for language codes: a letter, "_" or ":" first,
// then letters, digits, marks, ".", "-", "_" or ":".
bool isXmlName(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (!first.isLetter() && first != QLatin1Char('_') && first != QLatin1Char(':'))
        return false;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && !c.isMark() && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('_') && c != QLatin1Char(':'))
            return false;
    }
    return true;
}

} // namespace

QStringList customLangFiles(const QString &l10nCustomDir)
{
    const QDir dir(l10nCustomDir);
    // QDir matches name filters ignoring letter case and, without
    // QDir::LocaleAware, sorts names by character code.
    QStringList names = dir.entryList(QStringList(QStringLiteral("*.xml")), QDir::Files, QDir::Name);
    // The index and its companion may sit in the custom directory; they
    // are no languages.
    names.removeAll(QStringLiteral("all-l10n.xml"));
    names.removeAll(QStringLiteral("tamsel-custom-l10n.xml"));
    return names;
}

void addCustomLangs(LangListType &allLangs, const QString &l10nCustomDir)
{
    const QStringList names = customLangFiles(l10nCustomDir);
    for (const QString &langFile : names) {
        const QString langCode = langFile.left(langFile.size() - 4);
        if (allLangs.searchLang(langCode) >= 0)
            continue;
        allLangs.append(qMakePair(langCode, langFile));
    }
}

void dropCustomLangsWithoutEntityName(LangListType &allLangs, int firstCustom)
{
    LangListType kept;
    for (int i = 0; i < allLangs.size(); ++i) {
        if (i < firstCustom || isXmlName(allLangs.at(i).first))
            kept.append(allLangs.at(i));
        else
            qCWarning(QuarnelLog) << "Skipping" << allLangs.at(i).second << "- its name is no valid entity name";
    }
    allLangs = kept;
}
