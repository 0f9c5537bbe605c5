#ifndef VORNISH_COMMON_H
#define VORNISH_COMMON_H

#include <QByteArray>
#include <QString>

enum CheckFileResult {
    CheckFileSuccess = 0,
    CheckFileDoesNotExist = 1,
    CheckFileIsNotFile = 2,
    CheckFileIsNotReadable = 3,
};

enum CheckResult {
    CheckSuccess = 0,
    CheckNoOut = 1,
    CheckNoXmllint = 2,
};

CheckFileResult checkFile(const QString &checkFilename);

// Validates checkFilename with the xmllint at exe in the document's own
// directory; the tool's text is copied to standard error as it arrives.
CheckResult check(const QString &checkFilename, const QString &exe, const QByteArray &catalogs);

// Writes the result whole or as one file per chunk. False when any file
// could not be written completely; each such file has been warned about.
// The chunk files, or index.html, go below outputDir, which exists; empty
// is the current directory.
bool doOutput(QString output, bool usingStdOut, bool usingOutput, const QString &outputOption, bool replaceCharset,
              const QString &outputDir = QString());

#endif
