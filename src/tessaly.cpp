// tessaly: writes the language index "all-l10n.xml" from the DocBook XSL
// localisation catalogue and the product's own language files.
//
//   tessaly <docbook-xsl dir> <custom l10n dir> <output dir>

#include "loggingcategory.h"
#include "tessaly_catalogue.h"
#include "tessaly_custom.h"
#include "tessaly_langlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

int runTessaly(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        qCCritical(QuarnelLog) << "wrong argument count";
        return 1;
    }
    const QString l10nDir = addTrailingSlash(args.at(1));
    const QString l10nCustomDir = addTrailingSlash(args.at(2));
    const QString destDir = addTrailingSlash(args.at(3));

    const QString catalogueName = l10nDir + QLatin1String("common/l10n.xml");
    QFile catalogue(catalogueName);
    // Only a regular file (or a link to one) is read: opening a FIFO that
    // nobody writes to would wait for ever.
    if (!QFileInfo(catalogueName).isFile() || !catalogue.open(QIODevice::ReadOnly)) {
        qCCritical(QuarnelLog) << catalogueName << " not found";
        return 1;
    }
    const QString all10nFName = destDir + QLatin1String("all-l10n.xml");
    const CatalogueLanguages found = scanCatalogue(&catalogue, l10nDir + QLatin1String("common/"));
    catalogue.close();
    // An index that silently lacked the languages after such a line would
    // be worse than none: the earlier index stays as it is.
    if (found.overlongLine > 0) {
        qCCritical(QuarnelLog) << catalogueName << "line" << found.overlongLine << "is longer than"
                               << maxCatalogueLineLength << "characters";
        return 1;
    }

    LangListType allLangs = found.langs;
    addCustomLangs(allLangs, l10nCustomDir);

    const QString dtdPath = l10nDir + QLatin1String("common/l10n.dtd");
    if (found.form == CatalogueForm::EntityForm)
        return writeLangFile(all10nFName, dtdPath, allLangs);
    return writeLangFileNew(all10nFName, dtdPath, allLangs);
}

} // namespace

int main(int argc, char *argv[])
{
    return runTessaly(argc, argv);
}
