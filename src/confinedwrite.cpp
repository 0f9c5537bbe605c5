#include "confinedwrite.h"

#include "docbookxslt_p.h"
#include "openwithoutwaiting.h"

#include <QByteArrayList>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

#if defined(SYS_openat2) && defined(RESOLVE_BENEATH) && defined(RESOLVE_NO_SYMLINKS)
#define QUARNEL_HAVE_OPENAT2 1
#endif

namespace
{

enum class Lookup {
    Found,
    Outside,
    Failed,
};

// O_PATH: a directory we may search but not list can still be written in.
constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Random temporary names meet an existing one only by chance or on
// purpose: a few more tries, then the page is given up.
constexpr int temporaryNameAttempts = 100;

void closeKeepingErrno(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

// "", ".", "sub/.." or "dir/" can only be opened as a directory, never
// written as a page: cleaning such a name would write a file of another name.
bool namesDirectory(const QString &name)
{
    const QString last = name.section(QLatin1Char('/'), -1);
    return last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..");
}

// The components of name with "." dropped and ".." taking back the one
// before it, without asking the file system: "a/../b" is b whatever a is,
// so that a link named a cannot turn it into something else. False when
// the name is absolute or climbs above the output directory.
bool splitName(const QString &name, QByteArrayList &parts)
{
    if (name.startsWith(QLatin1Char('/')))
        return false;
    const QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (component == QLatin1String("."))
            continue;
        if (component != QLatin1String("..")) {
            parts << QFile::encodeName(component);
            continue;
        }
        if (parts.isEmpty())
            return false;
        parts.removeLast();
    }
    return true;
}

bool isLinkAt(int dirFd, const char *name)
{
    struct stat info = {};
    return ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// A link where a directory should be is refused, wherever it points: by
// the time we used it, it might point elsewhere.
Lookup openDirectoryEntry(int dirFd, const char *name, int &fd)
{
    fd = ::openat(dirFd, name, directoryFlags | O_NOFOLLOW);
    if (fd >= 0)
        return Lookup::Found;
    if ((errno == ENOTDIR || errno == ELOOP) && isLinkAt(dirFd, name)) {
        errno = ELOOP;
        return Lookup::Outside;
    }
    return Lookup::Failed;
}

// A missing directory is made, then opened like any other, so that a link
// put in its place between the two is refused as well.
Lookup openOrMakeDirectory(int dirFd, const char *name, int &fd)
{
    const Lookup found = openDirectoryEntry(dirFd, name, fd);
    if (found != Lookup::Failed || errno != ENOENT)
        return found;
    if (::mkdirat(dirFd, name, 0777) != 0 && errno != EEXIST)
        return Lookup::Failed;
    return openDirectoryEntry(dirFd, name, fd);
}

Lookup walkDirectories(int outputFd, const QByteArrayList &dirs, int &fd)
{
    fd = ::fcntl(outputFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return Lookup::Failed;
    for (const QByteArray &dir : dirs) {
        int next = -1;
        const Lookup step = openOrMakeDirectory(fd, dir.constData(), next);
        closeKeepingErrno(fd);
        fd = next;
        if (step != Lookup::Found)
            return step;
    }
    return Lookup::Found;
}

#ifdef QUARNEL_HAVE_OPENAT2
// One call for directories that exist, which is nearly every page. Found
// or Outside are final; Failed leaves the answer to the walk, which makes
// what is missing, names what is in the way, and stands in where the
// kernel lacks openat2 (before 5.6) or a sandbox forbids it.
Lookup openExistingDirectories(int outputFd, const QByteArrayList &dirs, int &fd)
{
    struct open_how how = {};
    how.flags = directoryFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const QByteArray path = dirs.join('/');
    fd = static_cast<int>(::syscall(SYS_openat2, outputFd, path.constData(), &how, sizeof how));
    if (fd >= 0)
        return Lookup::Found;
    return errno == ELOOP || errno == EXDEV ? Lookup::Outside : Lookup::Failed;
}
#endif

// The directory that holds the page, made where it is missing.
Lookup openDirectories(int outputFd, const QByteArrayList &dirs, int &fd)
{
#ifdef QUARNEL_HAVE_OPENAT2
    if (!dirs.isEmpty()) {
        const Lookup found = openExistingDirectories(outputFd, dirs, fd);
        if (found != Lookup::Failed)
            return found;
    }
#endif
    return walkDirectories(outputFd, dirs, fd);
}

// Short whatever the page is called, so that it fits where the page's
// name does; hidden, should a run die between link and rename.
QByteArray temporaryName()
{
    return ".vornish5-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

int openUnnamed(int dirFd)
{
    int fd;
    do {
        fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Older kernels read O_TMPFILE as a directory open; some file systems
// refuse it.
bool unnamedUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR;
}

int openNamed(int dirFd, QByteArray &name)
{
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        name = temporaryName();
        const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A temporary file beside the target; in a directory we may not create
// files in, a writable target is written directly, only not atomically.
bool openReplacement(ConfinedFile &file)
{
    file.kind = ConfinedKind::Unnamed;
    file.fd = openUnnamed(file.dirFd);
    if (file.fd < 0 && unnamedUnsupported(errno)) {
        file.kind = ConfinedKind::Named;
        file.fd = openNamed(file.dirFd, file.tempName);
    }
    if (file.fd < 0 && errno == EACCES) {
        file.kind = ConfinedKind::Direct;
        file.fd = openWithoutWaitingAt(file.dirFd, file.leaf.constData(), O_CREAT | O_NOFOLLOW);
    }
    return file.fd >= 0;
}

void removeTemporary(const ConfinedFile &file)
{
    if (!file.tempName.isEmpty())
        ::unlinkat(file.dirFd, file.tempName.constData(), 0);
}

// The earlier file's permissions carry over, without set-user-ID and the
// like; a new one gets the default.
ConfinedStart writeReplacement(ConfinedFile &file, const QByteArray &data, const struct stat *earlier)
{
    if (!openReplacement(file))
        return ConfinedStart::Failed;
    const bool keepsMode = !earlier || file.kind == ConfinedKind::Direct
        || ::fchmod(file.fd, earlier->st_mode & 0777) == 0;
    if (keepsMode && writeAll(file.fd, data.constData(), size_t(data.size())))
        return ConfinedStart::Pending;
    closeKeepingErrno(file.fd);
    file.fd = -1;
    removeTemporary(file);
    return ConfinedStart::Failed;
}

// A FIFO or a device cannot be replaced by renaming; a link put in its
// place since we looked is refused.
ConfinedStart writeInPlace(const ConfinedFile &file, const QByteArray &data)
{
    const int fd = openWithoutWaitingAt(file.dirFd, file.leaf.constData(), O_NOFOLLOW);
    if (fd < 0)
        return errno == ELOOP ? ConfinedStart::Outside : ConfinedStart::Failed;
    const bool written = writeAll(fd, data.constData(), size_t(data.size()));
    return ::close(fd) == 0 && written ? ConfinedStart::Finished : ConfinedStart::Failed;
}

ConfinedStart writeLeaf(ConfinedFile &file, const QByteArray &data)
{
    struct stat earlier = {};
    if (::fstatat(file.dirFd, file.leaf.constData(), &earlier, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? writeReplacement(file, data, nullptr) : ConfinedStart::Failed;
    if (S_ISLNK(earlier.st_mode))
        return ConfinedStart::Outside;
    if (!S_ISREG(earlier.st_mode))
        return writeInPlace(file, data);
    return writeReplacement(file, data, &earlier);
}

// linkat cannot replace a file: the unnamed file gets a name of its own
// first, which the rename then moves over the target.
bool linkUnnamed(ConfinedFile &file)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(file.fd);
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        file.tempName = temporaryName();
        if (::linkat(AT_FDCWD, procPath.constData(), file.dirFd, file.tempName.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc, only a process allowed to link any open file can.
        if (errno == ENOENT
            && ::linkat(file.fd, "", file.dirFd, file.tempName.constData(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    file.tempName.clear();
    return false;
}

bool putInPlace(ConfinedFile &file)
{
    if (file.kind == ConfinedKind::Direct)
        return true;
    if (::renameat(file.dirFd, file.tempName.constData(), file.dirFd, file.leaf.constData()) == 0)
        return true;
    removeTemporary(file);
    return false;
}

} // namespace

int openOutputDirectory(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), directoryFlags);
}

ConfinedStart startConfinedFile(int outputFd, const QString &name, const QByteArray &data, ConfinedFile &file)
{
    file = ConfinedFile();
    QByteArrayList parts;
    if (!splitName(name, parts))
        return ConfinedStart::Outside;
    // No file system name holds a zero byte: it would cut the name short.
    if (namesDirectory(name) || name.contains(QChar(0)) || parts.isEmpty())
        return ConfinedStart::Failed;
    file.leaf = parts.takeLast();
    const Lookup found = openDirectories(outputFd, parts, file.dirFd);
    if (found != Lookup::Found)
        return found == Lookup::Outside ? ConfinedStart::Outside : ConfinedStart::Failed;
    const ConfinedStart started = writeLeaf(file, data);
    if (started != ConfinedStart::Pending) {
        closeKeepingErrno(file.dirFd);
        file.dirFd = -1;
    }
    return started;
}

bool commitConfinedFile(ConfinedFile &file)
{
    bool ready = ::fdatasync(file.fd) == 0;
    if (ready && file.kind == ConfinedKind::Unnamed)
        ready = linkUnnamed(file);
    ready = ::close(file.fd) == 0 && ready;
    file.fd = -1;
    bool placed = false;
    if (ready)
        placed = putInPlace(file);
    else
        removeTemporary(file);
    ::close(file.dirFd);
    file.dirFd = -1;
    return placed;
}
