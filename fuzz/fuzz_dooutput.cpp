// The chunk writer of vornish5 on arbitrary result texts, run in a working
// directory of its own that it must never write outside of.
//
// Layout, rebuilt before every input, which runs with work as the current
// directory:
//   base/up1/up2/up3/work   the current directory of the writer
//   base/outside            where the planted links lead; must stay empty
//   work/link     -> base/outside
//   work/filelink -> base/outside/file (dangling)
//   work/uplink   -> ..
// After every input nothing may exist in base but that layout and what lies
// below work, and no file named by a chunk may have appeared beyond base.

#include "docbookxslt_p.h"
#include "fuzzsupport.h"
#include "vornish_common.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace
{

// Memory-backed when the machine has it: every input writes files.
QString sandboxParent()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

struct Sandbox
{
    QTemporaryDir holder{sandboxParent() + QStringLiteral("/quarnel-fuzz-dooutput-XXXXXX")};
    QString base;
    QString work;
    QString outside;
    QStringList layout;
    // libFuzzer reads and writes its own files relative to this one.
    QString fuzzerDir = QDir::currentPath();
};

Sandbox *sandbox = nullptr;

void makeLink(const QString &target, const QString &link)
{
    fuzz::require(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0,
                  "planting a link failed");
}

// Empties the working directory but keeps it, since it is the current one.
void rebuildWork()
{
    QDirIterator it(sandbox->work, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    makeLink(sandbox->outside, sandbox->work + QStringLiteral("/link"));
    makeLink(sandbox->outside + QStringLiteral("/file"), sandbox->work + QStringLiteral("/filelink"));
    makeLink(QStringLiteral(".."), sandbox->work + QStringLiteral("/uplink"));
}

// Where a file of this name relative to dir lies once the kernel has
// followed every link on the way, whether or not it exists.
QString physicalPath(const QString &dir, const QString &name)
{
    QStringList pending = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = name.startsWith(QLatin1Char('/')) ? QString() : dir;
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = current.left(qMax(0, current.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = current + QLatin1Char('/') + part;
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(next).constData(), target, sizeof(target) - 1);
        if (length <= 0 || ++links > 40) {
            current = next;
            continue;
        }
        const QString linkTarget = QFile::decodeName(QByteArray(target, int(length)));
        pending = linkTarget.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        if (linkTarget.startsWith(QLatin1Char('/')))
            current.clear();
    }
    return current.isEmpty() ? QStringLiteral("/") : current;
}

bool isInside(const QString &path, const QString &dir)
{
    return path == dir || path.startsWith(dir + QLatin1Char('/'));
}

// The names the writer is given (decoded from the markers), and, to be
// safe, the markers' text from 20 units after each lead-in up to the next
// double quote as well; a file system name also ends at a zero unit.
QStringList chunkNames(const QString &text)
{
    QStringList names;
    forEachChunk(text, [&names](int, const QString &name, const QString &) { names << name; });
    for (const int index : fuzz::leadIns(text)) {
        const int start = qMin(index + 20, int(text.size()));
        const int end = text.indexOf(QLatin1Char('"'), start);
        names << text.mid(start, end < 0 ? -1 : end - start);
    }
    for (int i = 0, count = names.size(); i < count; ++i) {
        if (names[i].contains(QChar(0)))
            names << names[i].left(names[i].indexOf(QChar(0)));
    }
    return names;
}

void requireOnlyLayout()
{
    QDirIterator it(sandbox->base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isInside(path, sandbox->work) && !sandbox->layout.contains(path)) {
            std::fprintf(stderr, "written outside the working directory: %s\n", qPrintable(path));
            fuzz::fail("write outside the working directory");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    fuzz::useLocaleCodec("UTF-8");
    sandbox = new Sandbox;
    fuzz::require(sandbox->holder.isValid(), "no temporary directory");
    sandbox->base = QDir(sandbox->holder.path()).canonicalPath();
    const QString up = sandbox->base + QStringLiteral("/up1");
    sandbox->layout << up << up + QStringLiteral("/up2") << up + QStringLiteral("/up2/up3");
    sandbox->work = up + QStringLiteral("/up2/up3/work");
    sandbox->outside = sandbox->base + QStringLiteral("/outside");
    sandbox->layout << sandbox->outside;
    fuzz::require(QDir().mkpath(sandbox->outside) && QDir().mkpath(sandbox->work), "layout not created");
    rebuildWork();
    std::atexit([] { delete sandbox; });
    return 0;
}

// Input: one byte of flags (bit 0: rewrite charset headers, bit 1: write
// the whole text to a named file), then the result text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool replaceCharset = data[0] & 1;
    const bool usingOutput = data[0] & 2;
    const QString text = fuzz::utf8Text(data + 1, size - 1);

    // A name reaching beyond the sandbox is checked not to appear there; one
    // that names something already existing out there is not tried at all,
    // so a faulty writer cannot harm the machine that runs the fuzzer.
    QStringList beyond;
    for (const QString &name : chunkNames(text)) {
        const QString path = physicalPath(sandbox->work, name);
        if (isInside(path, sandbox->base))
            continue;
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            return 0;
        beyond << path;
    }

    rebuildWork();
    fuzz::require(QDir::setCurrent(sandbox->work), "cannot enter the working directory");
    doOutput(text, false, usingOutput, QStringLiteral("whole.html"), replaceCharset);
    fuzz::require(QDir::currentPath() == sandbox->work, "working directory changed");
    QDir::setCurrent(sandbox->fuzzerDir);

    requireOnlyLayout();
    for (const QString &path : beyond) {
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            std::fprintf(stderr, "written beyond the sandbox: %s\n", qPrintable(path));
            fuzz::fail("write beyond the sandbox");
        }
    }
    return 0;
}
