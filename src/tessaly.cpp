// tessaly: writes the language index "all-l10n.xml" from the DocBook XSL
// localisation catalogue and the product's own language files.
//
//   tessaly <docbook-xsl dir> <custom l10n dir> <output dir>
//   tessaly --help | --version

#include "loggingcategory.h"
#include "tessaly_catalogue.h"
#include "tessaly_custom.h"
#include "tessaly_langlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Laid out as vornish5's help is, so the three programs read alike.
QString helpText(const QString &program)
{
    QString text;
    QTextStream out(&text);
    out << "Usage: " << program << " [options] xsl-dir custom-dir output-dir\n"
        << "Writes the language index all-l10n.xml of the DocBook XSL localisation files\n"
        << "\n"
        << "Options:\n"
        << "  -h, --help     Displays help on commandline options.\n"
        << "  -v, --version  Displays version information.\n"
        << "\n"
        << "Arguments:\n"
        << "  xsl-dir        The DocBook XSL stylesheets, holding common/l10n.xml\n"
        << "  custom-dir     The product's own per-language files\n"
        << "  output-dir     Where all-l10n.xml is written\n";
    out.flush();
    return text;
}

// A help text lost on a full disk or a closed pipe must not look printed.
int writeStandardOutput(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0)
        return 0;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    qCCritical(QuarnelLog).noquote() << QLatin1String("Could not write to standard output: ") + reason;
    return 1;
}

// Only a lone argument asks for help or the version: with three, each is
// a directory whatever its name. Returns the exit status of the answer,
// or -1 when the arguments ask for none.
int answerInformation(const QStringList &args)
{
    if (args.size() != 2)
        return -1;
    const QString &argument = args.at(1);
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
        return writeStandardOutput(helpText(args.constFirst()));
    if (argument == QLatin1String("-v") || argument == QLatin1String("--version"))
        return writeStandardOutput(QStringLiteral("tessaly 5.0\n"));
    return -1;
}

int runTessaly(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int answered = answerInformation(args);
    if (answered >= 0)
        return answered;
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
