// Writing the transformation result of vornish5: the whole document, or one
// file per chunk marker below the directory the program was started in.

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

bool writeWholeDocument(QString output, bool usingStdOut, bool usingOutput, const QString &outputOption,
                        bool replaceCharset)
{
    if (replaceCharset)
        replaceCharsetHeader(output);
    // The same encoder as the chunk files: what the locale's encoding cannot
    // hold becomes a character reference instead of a substitute character.
    const QByteArray data = fromUnicode(output);
    if (usingStdOut)
        return writeStandardOutput(data);
    const QString name = usingOutput ? outputOption : QStringLiteral("index.html");
    return writeFile(name, name, data);
}

bool isBelow(const QString &path, const QString &dir)
{
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    return path.size() > prefix.size() && path.startsWith(prefix);
}

// Chunk names come from the document, so "..", an absolute name or a
// symbolic link on the way must not lead the file out of baseDir.
// realBase is baseDir with its own links resolved.
bool leadsOutside(const QString &name, const QString &path, const QString &baseDir, const QString &realBase)
{
    if (name.startsWith(QLatin1Char('/')))
        return true;
    if (path == baseDir)
        return false;
    if (!isBelow(path, baseDir))
        return true;

    QString existing = QFileInfo(path).path();
    while (!QFileInfo::exists(existing))
        existing = QFileInfo(existing).path();
    const QString realExisting = QFileInfo(existing).canonicalFilePath();
    if (realExisting != realBase && !isBelow(realExisting, realBase))
        return true;

    const QFileInfo target(path);
    if (!target.isSymLink())
        return false;
    return !isBelow(target.canonicalFilePath(), realBase);
}

// "", ".", "sub/.." or "dir/" can only be opened as a directory, never
// written as a page: cleaning such a name would write a file of another name.
bool namesDirectory(const QString &name)
{
    const QString last = name.section(QLatin1Char('/'), -1);
    return last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..");
}

// A page written to its temporary file, not yet synced nor in place.
struct PendingPage {
    std::unique_ptr<QSaveFile> file;
    QString name;
};

// Syncing every page as soon as it is written costs a journal commit of
// the file system per page. Written in batches and then synced, the first
// sync of a batch commits them all and the others find nothing left to do.
// A batch keeps few enough files open to stay far below the usual limit.
constexpr std::size_t pagesPerBatch = 64;

bool commitPages(std::vector<PendingPage> &pending)
{
    bool allWritten = true;
    for (PendingPage &page : pending) {
        if (!page.file->commit())
            allWritten = reportUnwritten(page.name);
    }
    pending.clear();
    return allWritten;
}

// As replaceFile, but the commit is left to commitPages.
bool startReplacing(const QString &path, const QString &name, const QByteArray &data,
                    std::vector<PendingPage> &pending)
{
    std::unique_ptr<QSaveFile> file = writeReplacement(path, data);
    if (!file)
        return reportUnwritten(name);
    pending.push_back(PendingPage{std::move(file), name});
    return pending.size() < pagesPerBatch || commitPages(pending);
}

bool writeChunk(const QString &name, QString filedata, const QString &baseDir, const QString &realBase,
                bool replaceCharset, std::vector<PendingPage> &pending)
{
    const QString path = QDir::cleanPath(baseDir + QLatin1Char('/') + name);
    if (leadsOutside(name, path, baseDir, realBase)) {
        qCWarning(QuarnelLog) << "Refusing to write outside the output directory" << name;
        return false;
    }
    // Pages of a subdirectory need their directory first.
    if (namesDirectory(name) || !QDir().mkpath(QFileInfo(path).path()))
        return reportUnwritten(name);

    if (replaceCharset)
        replaceCharsetHeader(filedata);
    const QByteArray data = fromUnicode(filedata);
    if (!canReplaceAtomically(path))
        return writeInPlace(path, data) || reportUnwritten(name);
    return startReplacing(path, name, data, pending);
}

// Every marker, nested ones included, gives its own file, in the order the
// markers start; a later chunk of the same name replaces an earlier one.
bool writeChunks(const QString &output, bool replaceCharset)
{
    const QString baseDir = QDir::currentPath();
    const QString realBase = QDir(baseDir).canonicalPath();
    bool allWritten = true;
    std::vector<PendingPage> pending;
    forEachChunk(output, [&](int, const QString &name, const QString &content) {
        if (!writeChunk(name, content, baseDir, realBase, replaceCharset, pending))
            allWritten = false;
    });
    return commitPages(pending) && allWritten;
}

}

bool doOutput(QString output, bool usingStdOut, bool usingOutput, const QString &outputOption, bool replaceCharset)
{
    if (usingStdOut || usingOutput || !output.contains(chunkLeadIn))
        return writeWholeDocument(std::move(output), usingStdOut, usingOutput, outputOption, replaceCharset);
    return writeChunks(output, replaceCharset);
}
