// The input check and the validation of vornish5.

#include "vornish_common.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>

CheckFileResult checkFile(const QString &checkFilename)
{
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
        std::fwrite(buf, 1, size_t(got), stderr);
        std::fflush(stderr);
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

}

CheckResult check(const QString &checkFilename, const QString &exe, const QByteArray &catalogs)
{
    const QString pwd_buffer = QDir::currentPath();
    const QFileInfo file(checkFilename);

    qputenv("XML_CATALOG_FILES", catalogs);
    if (!isExecutableFile(exe))
        return CheckNoXmllint;

    // The tool is started from the document's directory, so a relative
    // tool path has to be fixed before the directory changes.
    const QString program = QFileInfo(exe).absoluteFilePath();
    QDir::setCurrent(file.absolutePath());

    // A name that begins with "-" would be taken for one of the tool's
    // options ("--shell" even waits for commands), not for the document.
    QString argument = file.fileName();
    if (argument.startsWith(QLatin1Char('-')))
        argument.prepend(QLatin1String("./"));

    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // --nonet: a DTD or entity that the catalogs do not map is an error of
    // the document, not something to fetch (or wait for) from a server.
    tool.start(program,
               QStringList{QStringLiteral("--valid"), QStringLiteral("--noout"), QStringLiteral("--nonet"), argument},
               QIODevice::ReadOnly);
    if (!tool.waitForStarted(-1)) {
        QDir::setCurrent(pwd_buffer);
        return CheckNoXmllint;
    }

    const bool saidSomething = relayOutput(tool);
    tool.waitForFinished(-1);
    QDir::setCurrent(pwd_buffer);
    return saidSomething ? CheckNoOut : CheckSuccess;
}
