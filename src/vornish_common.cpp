// The input check and the validation of vornish5.

#include "vornish_common.h"

#include "vornish_docbook5.h"
#include "vornish_progress.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>

CheckFileResult checkFile(const QString &checkFilename)
{
    if (checkFilename == QLatin1String("-"))
        return CheckFileSuccess;
    const QFileInfo info(checkFilename);
    if (!info.exists())
        return CheckFileDoesNotExist;
    if (!info.isFile())
        return CheckFileIsNotFile;
    if (!info.isReadable())
        return CheckFileIsNotReadable;
    return CheckFileSuccess;
}

namespace
{

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Copies what the tool has sent so far to our standard error, one block of
// at most 511 bytes at a time; true when at least one byte was copied.
bool copyAvailable(QProcess &tool)
{
    char buf[512];
    bool copied = false;
    qint64 got;
    while ((got = tool.read(buf, sizeof(buf) - 1)) > 0) {
        writeToStandardError(buf, size_t(got));
        copied = true;
    }
    return copied;
}

// Streams the tool's merged output as it arrives; true when it said anything.
bool relayOutput(QProcess &tool)
{
    bool noout = true;
    for (;;) {
        if (copyAvailable(tool))
            noout = false;
        // When the tool ends, what was still in the pipe is buffered before
        // waitForReadyRead reports the end: copy that last part too.
        if (!tool.waitForReadyRead(-1))
            break;
    }
    if (copyAvailable(tool))
        noout = false;
    return !noout;
}

// The inclusions as they leave the document, without the nodes that mark
// where each began and ended: an element declared to hold text alone
// would not validate with them.
const QStringList inclusionArguments{QStringLiteral("--xinclude"), QStringLiteral("--noxincludenode")};

// --valid validates while the tool parses, before any inclusion is made;
// --postvalid validates the document as its inclusions leave it. A DocBook
// 5 document is validated against its schema, after the inclusions when
// they are made; --quiet keeps back the one line that says it validates.
QStringList validationArguments(const Quarnel::TransformOptions &input, const QString &docBook5Schema)
{
    if (!docBook5Schema.isEmpty()) {
        QStringList arguments;
        if (input.xinclude)
            arguments << inclusionArguments;
        return arguments << QStringLiteral("--quiet") << QStringLiteral("--relaxng") << docBook5Schema;
    }
    if (input.xinclude)
        return inclusionArguments + QStringList{QStringLiteral("--postvalid")};
    return QStringList{QStringLiteral("--valid")};
}

// The document's name for the tool, in its own directory. A name that
// begins with "-" would be taken for one of the tool's options ("--shell"
// even waits for commands), not for the document; standard input is "-"
// itself.
QString documentArgument(const QFileInfo &file, const Quarnel::TransformOptions &input)
{
    if (input.fromContent)
        return QStringLiteral("-");
    QString argument = file.fileName();
    if (argument.startsWith(QLatin1Char('-')))
        argument.prepend(QLatin1String("./"));
    return argument;
}

}

CheckResult check(const QString &checkFilename, const QString &exe, const QByteArray &catalogs,
                  const Quarnel::TransformOptions &input)
{
    const QString pwd_buffer = QDir::currentPath();
    const QFileInfo file(checkFilename);

    qputenv("XML_CATALOG_FILES", catalogs);
    if (!isExecutableFile(exe))
        return CheckNoXmllint;

    // A DocBook 5 document names no DTD: without a schema there is nothing
    // to validate it against, which must not pass for a success.
    const bool docBook5 =
        input.fromContent ? isDocBook5Content(input.content) : isDocBook5Document(file.absoluteFilePath());
    const QString schema = docBook5 ? docBook5Schema(catalogs) : QString();
    if (docBook5 && schema.isEmpty())
        return CheckNoSchema;

    // The tool is started from the document's directory, so a relative
    // tool path has to be fixed before the directory changes. Standard
    // input has no directory: its references are relative to the current one.
    const QString program = QFileInfo(exe).absoluteFilePath();
    if (!input.fromContent)
        QDir::setCurrent(file.absolutePath());

    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // --nonet: a DTD or entity that the catalogs do not map is an error of
    // the document, not something to fetch (or wait for) from a server.
    tool.start(program,
               validationArguments(input, schema)
                   + QStringList{QStringLiteral("--noout"), QStringLiteral("--nonet"), documentArgument(file, input)},
               input.fromContent ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!tool.waitForStarted(-1)) {
        QDir::setCurrent(pwd_buffer);
        return CheckNoXmllint;
    }
    // Qt hands the bytes on as the pipe takes them, also while the tool's
    // output is relayed; closing lets the tool see their end.
    if (input.fromContent) {
        tool.write(input.content);
        tool.closeWriteChannel();
    }

    const bool saidSomething = relayOutput(tool);
    tool.waitForFinished(-1);
    QDir::setCurrent(pwd_buffer);
    return saidSomething ? CheckNoOut : CheckSuccess;
}
