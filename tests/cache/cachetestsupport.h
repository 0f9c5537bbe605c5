#ifndef CACHETESTSUPPORT_H
#define CACHETESTSUPPORT_H

#include <tamselcompressiondevice.h>

#include <QByteArray>
#include <QString>

namespace CacheTest
{

// A text of about length code units that compresses poorly, so that its
// compressed form is larger than any of the compressors' buffers. It mixes
// ASCII with two- to four-byte UTF-8 characters, surrogate pairs included.
QString poorlyCompressibleText(int length);

// The command-line tool that tests files of this format ("gzip", ...).
QString toolFor(TamselCompressionDevice::Format format);

// Runs the tool's own test ("-t") on the file; empty when it passed,
// otherwise what went wrong. The tool must exist.
QString toolTestFailure(const QString &toolPath, const QString &fileName);

// The whole decompressed content, read back through the device. ok tells
// whether opening, reading and finishing all succeeded.
QByteArray readBack(const QString &fileName, bool *ok, TamselCompressionDevice::Format *format = nullptr);

QByteArray fileContent(const QString &fileName);
bool writeFile(const QString &fileName, const QByteArray &content);

}

// Runs the format's standard tool on the file, or skips when it is missing.
#define CACHETEST_VERIFY_WITH_TOOL(format, fileName)                                                      \
    do {                                                                                                  \
        const QString toolPath_ = QStandardPaths::findExecutable(CacheTest::toolFor(format));             \
        if (toolPath_.isEmpty())                                                                          \
            QSKIP(qPrintable(CacheTest::toolFor(format) + QStringLiteral(" is not installed")));          \
        const QString failure_ = CacheTest::toolTestFailure(toolPath_, fileName);                          \
        QVERIFY2(failure_.isEmpty(), qPrintable(failure_));                                               \
    } while (false)

#endif
