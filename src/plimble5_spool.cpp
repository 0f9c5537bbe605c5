#include "plimble5_spool.h"

#include <cerrno>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that the copy costs little in system calls, small enough
// that it costs nothing in memory.
constexpr qint64 blockSize = 64 * 1024;

int openTmpFile(const QByteArray &directory)
{
    int fd;
    do {
        fd = ::open(directory.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// For file systems without O_TMPFILE: the name exists only between these
// two calls.
int openUnlinkedFile(const QByteArray &directory)
{
    QByteArray name = directory + "/plimble5-spool-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::unlink(name.constData()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

QByteArray errorSpoolDirectory()
{
    const QByteArray directory = qgetenv("TMPDIR");
    return directory.isEmpty() ? QByteArrayLiteral("/tmp") : directory;
}

int openErrorSpool(const QByteArray &directory)
{
    const int fd = openTmpFile(directory);
    if (fd >= 0)
        return fd;
    return openUnlinkedFile(directory);
}

SpoolCopy copyErrorSpool(int spoolFd, int outFd)
{
    // Taken once: whatever a left-over grandchild writes later is not ours.
    struct stat info = {};
    if (::fstat(spoolFd, &info) != 0)
        return SpoolCopy::ReadFailed;
    const qint64 size = info.st_size;
    QByteArray block(static_cast<int>(blockSize), Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < size) {
        const ssize_t got = ::pread(spoolFd, block.data(), static_cast<size_t>(qMin(blockSize, size - offset)),
                                    static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SpoolCopy::ReadFailed;
        if (got == 0) // cut short behind our back: what is there went out
            break;
        if (!writeAll(outFd, block.constData(), got))
            return SpoolCopy::WriteFailed;
        offset += got;
    }
    return SpoolCopy::Copied;
}
