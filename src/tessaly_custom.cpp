#include "tessaly_custom.h"

#include <QDir>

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
