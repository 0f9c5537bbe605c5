// Writing the transformation result of vornish5: the whole document, or one
// file per chunk marker below the output directory: the one --output-dir
// named, or else the directory the program was started in.

#include "confinedwrite.h"
#include "docbookxslt_p.h"
#include "loggingcategory.h"
#include "openwithoutwaiting.h"
#include "vornish_common.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace
{

const QLatin1String chunkLeadIn("<FILENAME ");

bool reportUnwritten(const QString &name)
{
    qCWarning(QuarnelLog) << "Could not write" << name;
    return false;
}

// True only when every byte reached the file and it was closed cleanly: a
// full disk may show up in the write, the flush or the close.
bool writeAndClose(QFile &file, const QByteArray &data)
{
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// Only a regular file, or a name not taken yet, can be replaced by renaming
// a finished copy over it; a device such as /dev/stdout is written in place.
bool canReplaceAtomically(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

// The bytes go to a temporary file beside the target, which takes its place
// only when committed complete: a run that fails while writing leaves the
// earlier file as it was. The earlier file's permissions carry over. Null
// if the bytes could not be written.
std::unique_ptr<QSaveFile> writeReplacement(const QString &path, const QByteArray &data)
{
    auto file = std::make_unique<QSaveFile>(path);
    // In a directory we may not create files in, a writable target can
    // still be written, only not atomically.
    file->setDirectWriteFallback(true);
    // Unbuffered: a file waiting for its commit holds no copy of its bytes.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file->write(data) != data.size())
        return nullptr;
    return file;
}

bool replaceFile(const QString &path, const QByteArray &data)
{
    const std::unique_ptr<QSaveFile> file = writeReplacement(path, data);
    return file && file->commit();
}

bool writeInPlace(const QString &path, const QByteArray &data)
{
    QFile file;
    return openWithoutWaiting(file, path) && writeAndClose(file, data);
}

bool writeFile(const QString &path, const QString &name, const QByteArray &data)
{
    const bool written = canReplaceAtomically(path) ? replaceFile(path, data) : writeInPlace(path, data);
    return written || reportUnwritten(name);
}

bool writeStandardOutput(const QByteArray &data)
{
    QFile out;
    // The caller's standard output stays open for whatever runs after us.
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
        || !writeAndClose(out, data))
        return reportUnwritten(QStringLiteral("stdout"));
    return true;
}

// --output names its file itself, relative to the current directory; the
// default index.html goes into the output directory.
QString wholeDocumentName(bool usingOutput, const QString &outputOption, const QString &outputDir)
{
    if (usingOutput)
        return outputOption;
    const QString name = QStringLiteral("index.html");
    return outputDir.isEmpty() ? name : QDir(outputDir).filePath(name);
}

bool writeWholeDocument(QString output, bool usingStdOut, bool usingOutput, const QString &outputOption,
                        bool replaceCharset, const QString &outputDir)
{
    if (replaceCharset)
        replaceCharsetHeader(output);
    // The same encoder as the chunk files: what the locale's encoding cannot
    // hold becomes a character reference instead of a substitute character.
    const QByteArray data = fromUnicode(output);
    if (usingStdOut)
        return writeStandardOutput(data);
    const QString name = wholeDocumentName(usingOutput, outputOption, outputDir);
    return writeFile(name, name, data);
}

bool reportOutside(const QString &name)
{
    qCWarning(QuarnelLog) << "Refusing to write outside the output directory" << name;
    return false;
}

// Syncing every page as soon as it is written costs a journal commit of
// the file system per page. Written in batches and then synced, the first
// sync of a batch commits them all and the others find nothing left to do.
// A batch keeps few enough files open to stay far below the usual limit:
// two descriptors a page, the page and its directory.
constexpr std::size_t pagesPerBatch = 64;

// A page written to its temporary file, not yet synced nor in place.
struct PendingPage {
    ConfinedFile file;
    QString name;
};

bool commitPages(std::vector<PendingPage> &pending)
{
    bool allWritten = true;
    for (PendingPage &page : pending) {
        if (!commitConfinedFile(page.file))
            allWritten = reportUnwritten(page.name);
    }
    pending.clear();
    return allWritten;
}

// Chunk names come from the document: the page is made below outputFd
// however the name is spelt, and whatever else changes the directories
// while we write.
bool writeChunk(int outputFd, const QString &name, const QString &shownName, QString filedata, bool replaceCharset,
                std::vector<PendingPage> &pending)
{
    if (replaceCharset)
        replaceCharsetHeader(filedata);
    PendingPage page{ConfinedFile(), shownName};
    switch (startConfinedFile(outputFd, name, fromUnicode(filedata), page.file)) {
    case ConfinedStart::Outside:
        return reportOutside(shownName);
    case ConfinedStart::Failed:
        return reportUnwritten(shownName);
    case ConfinedStart::Finished:
        return true;
    case ConfinedStart::Pending:
        break;
    }
    pending.push_back(std::move(page));
    return pending.size() < pagesPerBatch || commitPages(pending);
}

// A chunk's name is relative to the output directory; messages give it as
// the user can find it from where the program was started: below the
// directory as it was given, relative or absolute.
QString shownChunkName(const QString &outputDir, const QString &name)
{
    return outputDir == QLatin1String(".") ? name : QDir(outputDir).filePath(name);
}

// Every marker, nested ones included, gives its own file, in the order the
// markers start; a later chunk of the same name replaces an earlier one.
bool writeChunks(const QString &output, const QString &outputDir, bool replaceCharset)
{
    const int outputFd = openOutputDirectory(outputDir);
    if (outputFd < 0) {
        qCWarning(QuarnelLog).nospace() << "Could not open the output directory "
                                        << QFileInfo(outputDir).absoluteFilePath() << ": " << qPrintable(qt_error_string(errno));
        return false;
    }
    bool allWritten = true;
    std::vector<PendingPage> pending;
    forEachChunk(output, [&](int, const QString &name, const QString &content) {
        if (!writeChunk(outputFd, name, shownChunkName(outputDir, name), content, replaceCharset, pending))
            allWritten = false;
    });
    allWritten = commitPages(pending) && allWritten;
    ::close(outputFd);
    return allWritten;
}

}

bool doOutput(QString output, bool usingStdOut, bool usingOutput, const QString &outputOption, bool replaceCharset,
              const QString &outputDir)
{
    if (usingStdOut || usingOutput || !output.contains(chunkLeadIn))
        return writeWholeDocument(std::move(output), usingStdOut, usingOutput, outputOption, replaceCharset, outputDir);
    return writeChunks(output, outputDir.isEmpty() ? QStringLiteral(".") : outputDir, replaceCharset);
}
