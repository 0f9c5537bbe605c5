// vornish5: renders one DocBook document with an XSL stylesheet of the
// resource tree, optionally validating it with xmllint first, and writes the
// result whole, as one file per chunk, or into a compressed cache file.

#include "docbookxslt.h"
#include "docbookxslt_p.h"
#include "loggingcategory.h"
#include "search_index.h"
#include "vornish_common.h"
#include "vornish_docbook5.h"
#include "vornish_jobs.h"
#include "vornish_outputdir.h"
#include "vornish_progress.h"
#include "vornish_stringparam.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextCodec>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

// Formats the items as the logging stream does: literals bare, texts in
// double quotes, one space between two items.
template<typename... Items>
QString messageText(const Items &...items)
{
    QString text;
    {
        QDebug stream(&text);
        (stream << ... << items);
    }
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A fatal error ends the run at once: callers such as plimble5 and build
// systems rely on status 1 together with one critical message.
template<typename... Items>
Q_NORETURN void fatal(const Items &...items)
{
    qCCritical(QuarnelLog).noquote() << messageText(items...);
    std::exit(1);
}

// Relative to the current directory and cleaned, but symbolic links are
// kept as the user wrote them; an empty value means the current directory.
QString absoluteSourceDir(const QString &value)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(value));
}

void checkInputFile(const QString &checkFilename)
{
    switch (checkFile(checkFilename)) {
    case CheckFileSuccess:
        return;
    case CheckFileDoesNotExist:
        fatal("Error:", "File", checkFilename, "does not exist.");
    case CheckFileIsNotFile:
        fatal("Error:", checkFilename, "is not a file.");
    case CheckFileIsNotReadable:
        fatal("Error:", "File", checkFilename, "is not readable.");
    }
}

// "-" is read from standard input here, once: --check validates the very
// bytes that are rendered.
Quarnel::TransformOptions documentInput(const QString &checkFilename, bool xinclude)
{
    Quarnel::TransformOptions input;
    input.xinclude = xinclude;
    if (progressWanted()) {
        input.pagesToMake = progressPagesToMake;
        input.pageMade = progressPageMade;
    }
    if (checkFilename != QLatin1String("-"))
        return input;
    QString reason;
    if (!readStandardInput(input.content, reason))
        fatal("Error:", "Could not read the document from standard input:", reason);
    input.fromContent = true;
    return input;
}

// A bad value is a command-line error, found before anything is read.
int jobsOption(const QCommandLineParser &parser, const QCommandLineOption &optJobs)
{
    if (!parser.isSet(optJobs))
        return defaultJobs();
    int jobs = 1;
    if (!parseJobs(parser.value(optJobs), jobs))
        fatal("Error:", "The number of jobs", parser.value(optJobs), "is not a whole number of at least 1");
    return jobs;
}

QString xmllintPath()
{
    const QString preferred = QStringLiteral("/usr/bin/xmllint");
    const QFileInfo info(preferred);
    if (info.isFile() && info.isExecutable())
        return preferred;
    return QStandardPaths::findExecutable(QStringLiteral("xmllint"));
}

void validateInputFile(const QString &checkFilename, const Quarnel::TransformOptions &input)
{
    const QStringList lst = getQuarnelCatalogs();
    if (lst.isEmpty())
        fatal("Error:", "Could not find quarnel catalogs");

    const QByteArray catalogs = lst.join(QLatin1Char(' ')).toLocal8Bit();
    const QString exe = xmllintPath();
    qCDebug(QuarnelLog) << "Catalog value for xmllint:" << catalogs;
    qCDebug(QuarnelLog) << "Validating with" << exe;
    switch (check(checkFilename, exe, catalogs, input)) {
    case CheckSuccess:
        return;
    case CheckNoXmllint:
        fatal("Error:", "Could not find xmllint");
    case CheckNoOut:
        fatal("Error:", "`xmllint --noout` outputted text");
    case CheckNoSchema:
        fatal("Error:", checkFilename, "is a DocBook 5 document, and the catalogs map neither",
              docBook5SchemaUris().at(0), "nor", docBook5SchemaUris().at(1),
              "to a readable schema to validate it against: install the DocBook 5.0 RELAX NG schema"
              " (Debian: docbook5-xml) and configure Quarnel again");
    }
}

// A --stringparam value becomes the XPath literal of that string; a
// --param value is an XPath expression already.
QString parameterTuple(const QString &tuple, bool isString)
{
    const int ch = tuple.indexOf(QLatin1Char('='));
    if (ch < 0)
        fatal("Error:", "Key-Value tuple", tuple, "lacks a '='!");
    return isString ? tuple.left(ch + 1) + xpathStringLiteral(tuple.mid(ch + 1)) : tuple;
}

// Both kinds of parameter in the order of the command line, which is the
// order libxslt gets them in.
QStringList parameterTuples(const QCommandLineParser &parser, const QCommandLineOption &optParam,
                            const QCommandLineOption &optStringParam)
{
    const QString paramName = optParam.names().constFirst();
    const QString stringParamName = optStringParam.names().constFirst();
    const QStringList params = parser.values(optParam);
    const QStringList stringParams = parser.values(optStringParam);
    int nextParam = 0;
    int nextStringParam = 0;
    QStringList tuples;
    const QStringList found = parser.optionNames();
    for (const QString &name : found) {
        if (name == paramName)
            tuples << parameterTuple(params.at(nextParam++), false);
        else if (name == stringParamName)
            tuples << parameterTuple(stringParams.at(nextStringParam++), true);
    }
    return tuples;
}

// Splits each "name=value" at its first "=". The byte arrays in storage
// own the strings that params points to, for as long as the run lasts.
std::vector<const char *> stylesheetParams(const QStringList &paramList, std::vector<QByteArray> &storage)
{
    storage.reserve(2 * paramList.size());
    std::vector<const char *> params;
    for (const QString &tuple : paramList) {
        const int ch = tuple.indexOf(QLatin1Char('='));
        if (ch < 0)
            fatal("Error:", "Key-Value tuple", tuple, "lacks a '='!");
        storage.push_back(tuple.left(ch).toUtf8());
        params.push_back(storage.back().constData());
        storage.push_back(tuple.mid(ch + 1).toUtf8());
        params.push_back(storage.back().constData());
    }
    params.push_back(nullptr);
    return params;
}

// Where --output-dir sends the files: nowhere unless the result is written
// as chunk files or as index.html, so it is made only then. Empty for the
// current directory.
QString outputDirectory(const QCommandLineParser &parser, const QCommandLineOption &optOutputDir,
                        bool writesElsewhere)
{
    if (!parser.isSet(optOutputDir) || writesElsewhere)
        return QString();
    const QString dir = parser.value(optOutputDir);
    if (const int error = makeOutputDirectory(dir))
        fatal("Error:", "The output directory", dir, "cannot be used:", std::strerror(error));
    return dir;
}

// A cache, when one is asked for, takes the place of every other output.
// False when anything could not be written; that has been warned about.
// The result is taken over, not copied: the charset rewrite of a whole
// document then works on the one text there is.
bool writeResult(QString output, const QString &cache, bool usingStdOut, bool usingOutput,
                 const QString &outputOption, const QString &outputDir)
{
    qCDebug(QuarnelLog) << "Locale codec:" << QTextCodec::codecForLocale()->name();
    QElapsedTimer outputTimer;
    outputTimer.start();
    bool written = true;
    if (!cache.isEmpty()) {
        written = Quarnel::saveToCache(output, cache);
        if (!written)
            qCWarning(QuarnelLog) << QCoreApplication::translate("main", "Could not write to cache file %1.").arg(cache);
    } else {
        written = doOutput(std::move(output), usingStdOut, usingOutput, outputOption, true, outputDir);
    }
    qCDebug(QuarnelLog) << "Output took" << outputTimer.elapsed() << "ms";
    return written;
}

int runVornish(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vornish"));
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "Tamsel Translator for XML"));
    parser.addHelpOption();
    parser.addVersionOption();

    QCommandLineOption optStylesheet(QStringList{QStringLiteral("stylesheet")},
                                        QCoreApplication::translate("main", "Stylesheet to use"),
                                        QStringLiteral("xsl"));
    parser.addOption(optStylesheet);
    QCommandLineOption optStdout(QStringList{QStringLiteral("stdout")},
                                    QCoreApplication::translate("main", "Output whole document to stdout"));
    parser.addOption(optStdout);
    QCommandLineOption optOutput(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QCoreApplication::translate("main", "Output whole document to file"),
                                    QStringLiteral("file"));
    parser.addOption(optOutput);
    QCommandLineOption optOutputDir(QStringList{QStringLiteral("d"), QStringLiteral("output-dir")},
                                    QCoreApplication::translate("main", "Write the chunk files, or index.html, into dir"),
                                    QStringLiteral("dir"));
    parser.addOption(optOutputDir);
    QCommandLineOption optCheck(QStringList{QStringLiteral("check")},
                                   QCoreApplication::translate("main", "Check the document for validity"));
    parser.addOption(optCheck);
    QCommandLineOption optXinclude(QStringList{QStringLiteral("xinclude")},
                                   QCoreApplication::translate("main", "Process the document's XIncludes"));
    parser.addOption(optXinclude);
    QCommandLineOption optCache(QStringList{QStringLiteral("cache")},
                                   QCoreApplication::translate("main", "Create a cache file for the document"),
                                   QStringLiteral("file"));
    parser.addOption(optCache);
    QCommandLineOption optSrcdir(QStringList{QStringLiteral("srcdir")},
                                    QCoreApplication::translate("main", "Set the srcdir, for quarnel"),
                                    QStringLiteral("dir"));
    parser.addOption(optSrcdir);
    QCommandLineOption optParam(QStringList{QStringLiteral("param")},
                                   QCoreApplication::translate("main", "Parameters to pass to the stylesheet"),
                                   QStringLiteral("key=value"));
    parser.addOption(optParam);
    QCommandLineOption optStringParam(QStringList{QStringLiteral("stringparam")},
                                      QCoreApplication::translate("main", "String parameters to pass to the stylesheet"),
                                      QStringLiteral("key=value"));
    parser.addOption(optStringParam);
    QCommandLineOption optJobs(QStringList{QStringLiteral("j"), QStringLiteral("jobs")},
                               QCoreApplication::translate("main", "Render with up to n processes (default: the processors available)"),
                               QStringLiteral("n"));
    parser.addOption(optJobs);

    parser.addPositionalArgument(QStringLiteral("xml"), QCoreApplication::translate("main", "The file to transform"));
    parser.process(app);

    const QStringList filesToRead = parser.positionalArguments();
    if (filesToRead.isEmpty())
        parser.showHelp(0);
    // The caller named files that will not be rendered: that is no success.
    if (filesToRead.size() > 1)
        parser.showHelp(1);

    // With --cache nothing reaches standard output.
    startProgress(parser.isSet(optStdout) && parser.value(optCache).isEmpty());

    exsltRegisterAll();

    QString srcdir;
    if (parser.isSet(optSrcdir))
        srcdir = absoluteSourceDir(parser.value(optSrcdir));
    Quarnel::setupStandardDirs(srcdir);
    qCDebug(QuarnelLog) << "Catalog value:" << qgetenv("XML_CATALOG_FILES");

    LIBXML_TEST_VERSION

    const int jobs = jobsOption(parser, optJobs);
    const QString checkFilename = filesToRead.first();
    checkInputFile(checkFilename);
    Quarnel::TransformOptions input = documentInput(checkFilename, parser.isSet(optXinclude));
    input.jobs = jobs;
    input.jobsAsked = parser.isSet(optJobs);
    if (parser.isSet(optCheck))
        validateInputFile(checkFilename, input);

    std::vector<QByteArray> paramStorage;
    const std::vector<const char *> params =
        stylesheetParams(parameterTuples(parser, optParam, optStringParam), paramStorage);

    QString tss = parser.value(optStylesheet);
    if (tss.isEmpty())
        tss = QStringLiteral("customization/tamsel-chunk.xsl");
    const QString tssPath = Quarnel::locateFileInDtdResource(tss, QStandardPaths::LocateFile);
    if (tssPath.isEmpty())
        fatal("Error:", "Unable to find the stylesheet named", tss, "in dtd resources");
    qCDebug(QuarnelLog) << "Stylesheet:" << tssPath;

    const QString cache = parser.value(optCache);
    const bool usingStdOut = parser.isSet(optStdout);
    const bool usingOutput = parser.isSet(optOutput);
    const QString outputOption = parser.value(optOutput);
    const QString outputDir = outputDirectory(parser, optOutputDir, !cache.isEmpty() || usingStdOut || usingOutput);

    QString output = Quarnel::transform(checkFilename, tssPath, params, input);
    if (output.isEmpty())
        fatal("Error:", "Unable to parse", checkFilename);
    QElapsedTimer searchTimer;
    searchTimer.start();
    if (fillSearchIndex(output, jobs))
        qCDebug(QuarnelLog) << "The search index took" << searchTimer.elapsed() << "ms";

    const bool written = writeResult(std::move(output), cache, usingStdOut, usingOutput, outputOption, outputDir);
    endProgress();

    xmlCleanupParser();
    xmlMemoryDump();
    return written ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    return runVornish(argc, argv);
}
