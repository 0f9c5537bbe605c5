#ifndef VORNISH_COMMON_H
#define VORNISH_COMMON_H

#include <QByteArray>
#include <QString>

#include "docbookxslt.h"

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
    // A DocBook 5 document, and the catalogs map no schema to validate it.
    CheckNoSchema = 3,
};

// "-" names standard input, which is always there to be read.
CheckFileResult checkFile(const QString &checkFilename);

// Validates checkFilename with the xmllint at exe in the document's own
// directory; the tool's text is copied to standard error as it arrives.
// The document is validated as it is transformed (see input): with its
// inclusions made first, and from content when it came on standard input
// ("-"), which the tool then reads in the current directory.
CheckResult check(const QString &checkFilename, const QString &exe, const QByteArray &catalogs,
                  const Quarnel::TransformOptions &input = Quarnel::TransformOptions());

// Reads all of standard input into content; false, with the system's
// reason, when it cannot be read.
bool readStandardInput(QByteArray &content, QString &reason);

// Writes the result whole or as one file per chunk. False when any file
// could not be written completely; each such file has been warned about.
// The chunk files, or index.html, go below outputDir, which exists; empty
// is the current directory.
bool doOutput(QString output, bool usingStdOut, bool usingOutput, const QString &outputOption, bool replaceCharset,
              const QString &outputDir = QString());

#endif
